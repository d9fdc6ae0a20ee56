/*
 * Drains SDL's event queue once per poll and turns it into engine input: pointer events and
 * actions are queued as each event is handled, while steering is worked out once, after the queue
 * is empty, from key, button and axis state that the handlers keep up to date. Held state lasts
 * from one poll to the next; the pressed sets last for one poll. An event watch runs alongside the
 * queue and reacts to a hidden window at once. Pads, fingers and axes are tracked by SDL's ids, so
 * what one device or finger does leaves the others' state alone.
 */
#include "platform/input/sdl_input.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"

namespace fw {

namespace {

constexpr float kStickDeadZone = 0.25f;

}  // namespace

SdlEventPump::SdlEventPump(std::function<float()> pixelScale) : pixelScale_(std::move(pixelScale)) {
  // Gamepads are optional: without the subsystem the keyboard and the pointer still work.
  padsStarted_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  // SDL keeps this raw pointer, so the object must stay at one address until the destructor
  // removes the watch.
  SDL_AddEventWatch(&SdlEventPump::Watch, this);
}

SdlEventPump::~SdlEventPump() {
  // The watch goes first, so SDL can't call into a half-destroyed pump; the pads are closed while
  // their subsystem is still running.
  SDL_DelEventWatch(&SdlEventPump::Watch, this);
  for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
  if (padsStarted_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// Runs while SDL queues the event, ahead of the poll that hands the same event to Handle. Handle
// therefore only pauses for a hidden window and leaves the background handler to this call. SDL
// ignores a watch's return value.
int SdlEventPump::Watch(void* pump, SDL_Event* e) {
  const auto& self = *static_cast<SdlEventPump*>(pump);
  if (e->type == SDL_WINDOWEVENT && e->window.event == SDL_WINDOWEVENT_HIDDEN && self.background_)
    self.background_();
  return 1;
}

void SdlEventPump::SampleInput(Engine& engine) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) Handle(engine, e);
  // Must come after the queue is drained and before the pressed sets are cleared, or short taps
  // would be lost.
  engine.input().SetSteer(Steer());
  // A key that went down and up again inside this poll has steered this frame; it is spent now.
  keysPressed_.clear();
  padButtonsPressed_.clear();
}

// Returns the small id of a known finger, or gives a new one the lowest free id when `begin` is
// set. With ids 0, 1 and 2 down, lifting 1 makes the next finger 1 again. An unknown finger that
// isn't beginning gets -1.
int SdlEventPump::FingerFor(SDL_FingerID id, bool begin) {
  if (auto it = fingers_.find(id); it != fingers_.end()) return it->second;
  if (!begin) return -1;
  int free = 0;
  while (std::any_of(fingers_.begin(), fingers_.end(),
                     [&](const auto& f) { return f.second == free; }))
    ++free;
  fingers_[id] = free;
  return free;
}

Vector2 SdlEventPump::Steer() const {
  const auto down = [&](SDL_Keycode k) {
    return keysHeld_.contains(k) || keysPressed_.contains(k);
  };
  // Two keys for one direction count once, and opposite directions cancel to 0.
  const auto key = [&](SDL_Keycode a, SDL_Keycode b) { return down(a) || down(b) ? 1.0f : 0.0f; };
  Vector2 s{key(SDLK_RIGHT, SDLK_d) - key(SDLK_LEFT, SDLK_a),
            key(SDLK_UP, SDLK_w) - key(SDLK_DOWN, SDLK_s)};
  // A union, so a button that is both held and newly pressed adds 1, not 2.
  std::set<std::pair<SDL_JoystickID, int>> buttons = padButtonsHeld_;
  buttons.insert(padButtonsPressed_.begin(), padButtonsPressed_.end());
  for (const auto& [pad, button] : buttons) {
    if (button == SDL_CONTROLLER_BUTTON_DPAD_RIGHT) s.x += 1;
    if (button == SDL_CONTROLLER_BUTTON_DPAD_LEFT) s.x -= 1;
    if (button == SDL_CONTROLLER_BUTTON_DPAD_UP) s.y += 1;
    if (button == SDL_CONTROLLER_BUTTON_DPAD_DOWN) s.y -= 1;
  }
  for (const auto& [which, value] : padAxes_) {
    // Past the dead zone the stick's travel maps onto the whole 0..1, so a light push steers
    // gently rather than jumping to a quarter.
    const float mag = std::fabs(value);
    if (mag <= kStickDeadZone) continue;
    // A reading of 0.625 gives (0.625 - 0.25) / 0.75 = 0.5, and copysign restores the direction.
    const float v = std::copysign((mag - kStickDeadZone) / (1 - kStickDeadZone), value);
    if (which.second == SDL_CONTROLLER_AXIS_LEFTX) s.x += v;
    if (which.second == SDL_CONTROLLER_AXIS_LEFTY) s.y -= v;  // SDL's y grows downwards
  }
  return s;
}

void SdlEventPump::HandleKey(Engine& engine, const SDL_KeyboardEvent& k) {
  const SDL_Keycode sym = k.keysym.sym;
  if (k.type == SDL_KEYUP) {
    keysHeld_.erase(sym);
    return;
  }
  keysHeld_.insert(sym);
  // Auto-repeat keeps the key held but triggers no further actions or toggles.
  if (k.repeat) return;
  keysPressed_.insert(sym);
  const bool alt = (k.keysym.mod & KMOD_ALT) != 0;
  const bool enter = sym == SDLK_RETURN || sym == SDLK_KP_ENTER;
  // Tested before Submit, so Alt+Enter never submits as well.
  if (sym == SDLK_F11 || (enter && alt)) {
    if (fullscreenToggle_) fullscreenToggle_();
  } else if (sym == SDLK_ESCAPE || sym == SDLK_AC_BACK) {
    engine.input().QueueAction(InputAction::Back);
  } else if (enter || sym == SDLK_SPACE) {
    engine.input().QueueAction(InputAction::Submit);
  } else if (sym == SDLK_F1 && debugToggle_) {
    debugToggle_();
  }
}

void SdlEventPump::HandlePadButton(Engine& engine, const SDL_ControllerButtonEvent& b) {
  const std::pair<SDL_JoystickID, int> key{b.which, b.button};
  if (b.type == SDL_CONTROLLERBUTTONUP) {
    padButtonsHeld_.erase(key);
    return;
  }
  padButtonsHeld_.insert(key);
  padButtonsPressed_.insert(key);
  switch (b.button) {
    case SDL_CONTROLLER_BUTTON_A:
      engine.input().QueueAction(InputAction::Submit);
      break;
    case SDL_CONTROLLER_BUTTON_B:
    case SDL_CONTROLLER_BUTTON_BACK:
      engine.input().QueueAction(InputAction::Back);
      break;
    case SDL_CONTROLLER_BUTTON_START:
      engine.input().QueueAction(InputAction::Pause);
      break;
    default:
      break;
  }
}

void SdlEventPump::HandleFinger(Engine& engine, const SDL_TouchFingerEvent& f) {
  using K = PointerEvent::Kind;
  const Screen& screen = engine.screen();
  // SDL's y runs from the top: 0.25 on a screen 800 high becomes 600.
  const Vector2 p{f.x * static_cast<float>(screen.width),
                  (1.0f - f.y) * static_cast<float>(screen.height)};
  const int id = FingerFor(f.fingerId, f.type == SDL_FINGERDOWN);
  if (id < 0) return;
  const K kind = f.type == SDL_FINGERDOWN     ? K::TouchDown
                 : f.type == SDL_FINGERMOTION ? K::TouchMove
                                              : K::TouchUp;
  engine.input().Queue({kind, p, id});
  // The id is freed only after its TouchUp is queued, so that event still carries the finger's own
  // id.
  if (f.type == SDL_FINGERUP) fingers_.erase(f.fingerId);
}

void SdlEventPump::OpenPad(int deviceIndex) {
  if (SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex)) {
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
    // Opening an open pad again returns the same controller with one more reference; this close
    // drops just the extra one.
    if (!pads_.emplace(id, pad).second) SDL_GameControllerClose(pad);  // already open
    Log::Info(std::string("input: gamepad connected: ") + SDL_GameControllerName(pad));
  }
}

void SdlEventPump::ClosePad(SDL_JoystickID which) {
  if (auto it = pads_.find(which); it != pads_.end()) {
    SDL_GameControllerClose(it->second);
    pads_.erase(it);
    // No release events will follow from a pad that is gone, so anything left here would go on
    // steering.
    std::erase_if(padButtonsHeld_, [&](const auto& b) { return b.first == which; });
    std::erase_if(padButtonsPressed_, [&](const auto& b) { return b.first == which; });
    std::erase_if(padAxes_, [&](const auto& a) { return a.first.first == which; });
    Log::Info("input: gamepad disconnected");
  }
}

void SdlEventPump::Handle(Engine& engine, const SDL_Event& e) {
  using K = PointerEvent::Kind;
  const Screen& screen = engine.screen();
  const float scale = pixelScale_ ? pixelScale_() : 1.0f;
  const auto mouse = [&](int x, int y) {
    // With a scale of 2 and a screen 1600 high, a window y of 100 becomes 1600 - 200 = 1400.
    return Vector2(static_cast<float>(x) * scale,
                   static_cast<float>(screen.height) - static_cast<float>(y) * scale);
  };
  switch (e.type) {
    case SDL_QUIT:
      engine.RequestQuit();
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      engine.input().Queue({e.type == SDL_MOUSEBUTTONDOWN ? K::MouseDown : K::MouseUp,
                            mouse(e.button.x, e.button.y), 0});
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      engine.input().Queue({K::MouseMove, mouse(e.motion.x, e.motion.y), 0});
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      HandleFinger(engine, e.tfinger);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      HandleKey(engine, e.key);
      break;
    case SDL_CONTROLLERDEVICEADDED:
      OpenPad(e.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      ClosePad(e.cdevice.which);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      HandlePadButton(engine, e.cbutton);
      break;
    case SDL_CONTROLLERAXISMOTION:
      // SDL reports an axis only when it changes, so the last value is kept for later polls.
      padAxes_[{e.caxis.which, e.caxis.axis}] = static_cast<float>(e.caxis.value) / 32767.0f;
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
          e.window.event == SDL_WINDOWEVENT_MINIMIZED || e.window.event == SDL_WINDOWEVENT_HIDDEN) {
        // Keys released while another window has focus never reach us.
        keysHeld_.clear();
        keysPressed_.clear();
        engine.input().QueueAction(InputAction::Pause);
      } else if (e.window.event == SDL_WINDOWEVENT_SHOWN && foreground_) {
        foreground_();
      }
      break;
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
      keysHeld_.clear();
      keysPressed_.clear();
      engine.input().QueueAction(InputAction::Pause);
      // Both events land here, so the handler can run twice for one trip to the background.
      if (background_) background_();
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      if (foreground_) foreground_();
      break;
    default:
      break;
  }
}

}  // namespace fw
