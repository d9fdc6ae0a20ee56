// SDL events into the engine's pointer state: synthesised events, fed to the pump frame by frame.
#include <gtest/gtest.h>

#include "platform/input/sdl_input.h"
#include "support/test_world.h"

namespace fw {
namespace {

// Builds SDL events by hand and checks what the engine's input reports once a frame has run.
// Events take one of two routes: the first fixture hands them straight to the pump, the second
// pushes them onto SDL's queue and lets the pump poll it. Either way they must arrive before the
// frame that is to see them, because presses and actions last a single frame. Both fixtures share
// a screen of 1000 by 2000 pixels and a scale of 2, so that touch fractions and mouse points,
// which count from the top, turn into easily checked pixels counted from the bottom.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

// SDL_Event is a union, so motion and button events need different members filled in. Passing
// SDL_TOUCH_MOUSEID as which marks the event as one that SDL made up from a touch.
SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x;
    e.motion.y = y;
    e.motion.which = which;
  } else {
    e.button.x = x;
    e.button.y = y;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = which;
  }
  return e;
}

// The zeroed event has no modifier and a repeat count of 0, so it stands for a fresh, plain press.
SDL_Event Key(SDL_Keycode key) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = key;
  return e;
}

class Pump : public ::testing::Test {
 protected:
  Pump() {
    // Touch positions are fractions of this size: (0.25, 0.75) becomes x = 0.25 * 1000 = 250 and y
    // = (1 - 0.75) * 2000 = 500.
    w.engine().screen() = {1000, 2000};
    w.AddScene("Empty", R"({"objects": []})");
    // EXPECT and not ASSERT, because ASSERT returns from the function and so does not compile in a
    // constructor.
    EXPECT_TRUE(w.Load("Empty").ok());
  }
  /// Runs one frame after handing the pump these events.
  void Frame(std::initializer_list<SDL_Event> events) {
    for (const SDL_Event& e : events) pump.Handle(w.engine(), e);
    w.Run(1);
  }
  const Input& in() { return w.engine().input(); }
  test::TestWorld w;
  SdlEventPump pump{[] { return 2.0f; }};  // a high-DPI window: two pixels per point
};

TEST_F(Pump, TouchPhasesOverSeveralFrames) {
  // One row is one frame, and the rows build on each other: the finger put down in the first row
  // stays down through the empty ones.
  struct Step {
    std::vector<SDL_Event> events;
    int count;
    TouchPhase phase;
    Vector2 position;
  };
  // The row with the finger lifted also moves it, to (500, (1 - 0.25) * 2000) = (500, 1500), so an
  // ended touch must report where it was lifted. It still counts for that frame and is gone in the
  // next.
  const Step steps[] = {
      {{Finger(SDL_FINGERDOWN, 77, 0.25f, 0.75f)}, 1, TouchPhase::Began, {250, 500}},
      {{}, 1, TouchPhase::Stationary, {250, 500}},
      {{Finger(SDL_FINGERMOTION, 77, 0.5f, 0.5f)}, 1, TouchPhase::Moved, {500, 1000}},
      {{}, 1, TouchPhase::Stationary, {500, 1000}},
      {{Finger(SDL_FINGERUP, 77, 0.5f, 0.25f)}, 1, TouchPhase::Ended, {500, 1500}},
      {{}, 0, TouchPhase::Ended, {}},
  };
  int frame = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE("frame " + std::to_string(++frame));
    for (const SDL_Event& e : s.events) pump.Handle(w.engine(), e);
    w.Run(1);
    ASSERT_EQ(in().touchCount(), s.count);
    // With no touch left there is nothing to read, so the phase and position in the last row are
    // fillers.
    if (!s.count) continue;
    EXPECT_EQ(in().GetTouch(0).phase, s.phase);
    EXPECT_EQ(in().GetTouch(0).position, s.position);
    EXPECT_EQ(in().GetTouch(0).fingerId, 0) << "SDL's finger id becomes a small one";
  }
}

TEST_F(Pump, MouseDownAndUpWithinOneFrameIsStillAPressAndARelease) {
  // Press and release are both kept for the frame, though the button is already up when it runs.
  // Looking only at the final state would lose a quick click.
  Frame({Mouse(SDL_MOUSEBUTTONDOWN, 100, 100), Mouse(SDL_MOUSEBUTTONUP, 100, 100)});
  EXPECT_TRUE(in().GetMouseButtonDown(0));
  EXPECT_TRUE(in().GetMouseButtonUp(0));
  EXPECT_FALSE(in().GetMouseButton(0));
  // Window points (100, 100) from the top-left are pixels (200, 2000 - 200) from the bottom-left.
  EXPECT_EQ(in().mousePosition(), Vector3(200, 1800, 0));
  // A frame without events must clear both edges.
  Frame({});
  EXPECT_FALSE(in().GetMouseButtonDown(0));
  EXPECT_FALSE(in().GetMouseButtonUp(0));
}

TEST_F(Pump, MouseHeldAcrossFrames) {
  Frame({Mouse(SDL_MOUSEBUTTONDOWN, 10, 10)});
  EXPECT_TRUE(in().GetMouseButtonDown(0) && in().GetMouseButton(0));
  Frame({Mouse(SDL_MOUSEMOTION, 50, 10)});
  EXPECT_FALSE(in().GetMouseButtonDown(0));
  EXPECT_TRUE(in().GetMouseButton(0));
  EXPECT_EQ(in().mousePosition().x, 100);
  Frame({Mouse(SDL_MOUSEBUTTONUP, 50, 10)});
  EXPECT_TRUE(in().GetMouseButtonUp(0));
}

TEST_F(Pump, FirstTouchDrivesThePrimaryPointerAndSdlsMadeUpMouseIsIgnored) {
  // The finger lands at (0.125 * 1000, (1 - 0.875) * 2000) = (125, 250). Had the made-up mouse
  // event counted, the pointer would be at (1998, 2).
  Frame({Finger(SDL_FINGERDOWN, 5, 0.125f, 0.875f),
         Mouse(SDL_MOUSEBUTTONDOWN, 999, 999, SDL_TOUCH_MOUSEID)});
  EXPECT_TRUE(in().GetMouseButtonDown(0));
  EXPECT_EQ(in().mousePosition(), Vector3(125, 250, 0));
  Frame({Finger(SDL_FINGERDOWN, 9, 0.875f, 0.125f)});  // a second finger does not move the pointer
  EXPECT_EQ(in().touchCount(), 2);
  EXPECT_EQ(in().GetTouch(1).fingerId, 1);
  EXPECT_EQ(in().mousePosition(), Vector3(125, 250, 0));
  // Both fingers move in the same frame, and the pointer follows only the first, to x = 0.25 *
  // 1000 = 250.
  Frame({Finger(SDL_FINGERMOTION, 5, 0.25f, 0.875f), Finger(SDL_FINGERMOTION, 9, 0.75f, 0.125f)});
  EXPECT_EQ(in().mousePosition(), Vector3(250, 250, 0));
  // The primary pointer is released although the second finger is still down.
  Frame({Finger(SDL_FINGERUP, 5, 0.25f, 0.875f)});
  EXPECT_TRUE(in().GetMouseButtonUp(0));
  Frame({Finger(SDL_FINGERDOWN, 11, 0.5f, 0.5f)});  // the freed id 0 is given again
  ASSERT_EQ(in().touchCount(), 2);
  // Index and id are different things: finger 9 has moved up to index 0 but keeps id 1, while the
  // new finger comes last in the list with the freed id 0.
  EXPECT_EQ(in().GetTouch(1).fingerId, 0);
}

// Presses and releases use the same member of the union, so changing the type is enough.
SDL_Event KeyUp(SDL_Keycode key) {
  SDL_Event e = Key(key);
  e.type = SDL_KEYUP;
  return e;
}

// Meant for key events only, since it writes to the key member of the union. The event is taken by
// value, so the caller's copy stays as it was.
SDL_Event WithAlt(SDL_Event e) {
  e.key.keysym.mod = KMOD_LALT;
  return e;
}

SDL_Event WindowEvent(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}

SDL_Event Plain(Uint32 type) {
  SDL_Event e{};
  e.type = type;
  return e;
}

// Shares the device id 3 with PadAxis, so a release matches its press and all hand-made gamepad
// events come from one device.
SDL_Event PadButton(SDL_GameControllerButton button, bool down = true) {
  SDL_Event e{};
  e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
  e.cbutton.which = 3;
  e.cbutton.button = static_cast<Uint8>(button);
  return e;
}

// The raw value runs from -32768 to 32767, and on the vertical axis SDL counts downwards as
// positive.
SDL_Event PadAxis(SDL_GameControllerAxis axis, Sint16 value) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.which = 3;
  e.caxis.axis = static_cast<Uint8>(axis);
  e.caxis.value = value;
  return e;
}

// Through SDL's own queue, as a real window's events arrive: pushed, then polled by the pump in
// the frame's input stage.
class Queue : public Pump {
 protected:
  // The handlers only count their calls, so a test can tell that one ran and also that it did not
  // run twice.
  Queue() {
    pump.SetDebugToggle([this] { ++debugToggles; });
    pump.SetFullscreenToggle([this] { ++fullscreenToggles; });
    pump.SetBackgroundHandler([this] { ++flushes; });
  }
  // Hides the base fixture's Frame, which bypasses SDL's queue. The events are copied because
  // SDL_PushEvent takes a non-const pointer; it returns 1 only if the event was actually queued.
  void Frame(std::initializer_list<SDL_Event> events) {
    for (SDL_Event e : events) ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    pump.SampleInput(w.engine());
    w.Run(1);
  }
  // Lists the actions that are down in a fixed order, each followed by a space, so one string
  // comparison also catches an action that should not be there.
  std::string Actions() {
    std::string s;
    Input& input = w.engine().input();
    if (input.GetActionDown(InputAction::Submit)) s += "submit ";
    if (input.GetActionDown(InputAction::Back)) s += "back ";
    if (input.GetActionDown(InputAction::Pause)) s += "pause ";
    return s;
  }
  int debugToggles = 0, fullscreenToggles = 0, flushes = 0;
};

TEST_F(Queue, KeysGamepadButtonsAndWindowEventsBecomeActions) {
  struct Case {
    const char* what;
    std::vector<SDL_Event> events;
    const char* actions;
    int fullscreen, debug, flush;
  };
  // Losing focus or being minimised only pauses, while being hidden or sent to the background also
  // runs the background handler once. The events for coming back produce no action.
  const Case cases[] = {
      {"Escape", {Key(SDLK_ESCAPE)}, "back ", 0, 0, 0},
      {"Android's Back key", {Key(SDLK_AC_BACK)}, "back ", 0, 0, 0},
      {"Enter", {Key(SDLK_RETURN)}, "submit ", 0, 0, 0},
      {"keypad Enter", {Key(SDLK_KP_ENTER)}, "submit ", 0, 0, 0},
      {"Space", {Key(SDLK_SPACE)}, "submit ", 0, 0, 0},
      {"Alt+Enter is fullscreen, not a press", {WithAlt(Key(SDLK_RETURN))}, "", 1, 0, 0},
      {"F11", {Key(SDLK_F11)}, "", 1, 0, 0},
      {"F1", {Key(SDLK_F1)}, "", 0, 1, 0},
      {"gamepad A", {PadButton(SDL_CONTROLLER_BUTTON_A)}, "submit ", 0, 0, 0},
      {"gamepad B", {PadButton(SDL_CONTROLLER_BUTTON_B)}, "back ", 0, 0, 0},
      {"gamepad Back", {PadButton(SDL_CONTROLLER_BUTTON_BACK)}, "back ", 0, 0, 0},
      {"gamepad Start", {PadButton(SDL_CONTROLLER_BUTTON_START)}, "pause ", 0, 0, 0},
      {"focus lost", {WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST)}, "pause ", 0, 0, 0},
      {"minimised", {WindowEvent(SDL_WINDOWEVENT_MINIMIZED)}, "pause ", 0, 0, 0},
      {"hidden (a page out of sight)", {WindowEvent(SDL_WINDOWEVENT_HIDDEN)}, "pause ", 0, 0, 1},
      {"focus regained resumes nothing", {WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)}, "", 0, 0, 0},
      {"restored resumes nothing", {WindowEvent(SDL_WINDOWEVENT_RESTORED)}, "", 0, 0, 0},
      {"about to go to the background", {Plain(SDL_APP_WILLENTERBACKGROUND)}, "pause ", 0, 0, 1},
      {"gone to the background", {Plain(SDL_APP_DIDENTERBACKGROUND)}, "pause ", 0, 0, 1},
      {"a held key repeating",
       {[] {
         SDL_Event e = Key(SDLK_ESCAPE);
         // SDL marks the presses it repeats for a held key with a non-zero repeat. They must be
         // ignored, or holding Escape would go back again and again.
         e.key.repeat = 1;
         return e;
       }()},
       "",
       0,
       0,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Reset before the event is pushed, because the background handler can run during the push
    // itself, as the next test shows.
    fullscreenToggles = debugToggles = flushes = 0;
    // An empty frame first, so that an action from the previous case has run out.
    Queue::Frame({});
    for (SDL_Event e : c.events) ASSERT_EQ(SDL_PushEvent(&e), 1);
    pump.SampleInput(w.engine());
    w.Run(1);
    EXPECT_EQ(Actions(), c.actions);
    EXPECT_EQ(fullscreenToggles, c.fullscreen);
    EXPECT_EQ(debugToggles, c.debug);
    EXPECT_EQ(flushes, c.flush);
    EXPECT_FALSE(w.engine().quitRequested()) << "no key quits by itself";
    Queue::Frame({});
    EXPECT_EQ(Actions(), "") << "an action is down for one frame";
  }
}

TEST_F(Queue, HiddenSavesTheMomentSdlHearsOfItAndShownRunsTheForegroundHandler) {
  int wakes = 0;
  pump.SetForegroundHandler([&wakes] { ++wakes; });
  SDL_Event hidden = WindowEvent(SDL_WINDOWEVENT_HIDDEN);
  // Pushed by hand and not through Frame, so that the count can be checked between the push and
  // the first poll.
  ASSERT_EQ(SDL_PushEvent(&hidden), 1);
  EXPECT_EQ(flushes, 1) << "before any frame: a hidden page gets none until it is shown";
  // Polling the same event now adds the pause but must not run the background handler a second
  // time.
  pump.SampleInput(w.engine());
  w.Run(1);
  EXPECT_EQ(Actions(), "pause ");
  EXPECT_EQ(flushes, 1) << "once per hiding";
  Queue::Frame({WindowEvent(SDL_WINDOWEVENT_SHOWN)});
  EXPECT_EQ(wakes, 1);
  EXPECT_EQ(Actions(), "") << "shown again resumes nothing: the player does";
  // Both the window being shown and the app returning to the foreground run the handler, so the
  // count goes from 1 to 2.
  Queue::Frame({Plain(SDL_APP_DIDENTERFOREGROUND)});
  EXPECT_EQ(wakes, 2);
}

TEST_F(Queue, AnActionIsTakenOnce) {
  Queue::Frame({Key(SDLK_ESCAPE)});
  Input& input = w.engine().input();
  // Taking an action uses it up within the frame: a second taker gets false, and so does a plain
  // query afterwards.
  EXPECT_TRUE(input.TakeAction(InputAction::Back));
  EXPECT_FALSE(input.TakeAction(InputAction::Back));
  EXPECT_FALSE(input.GetActionDown(InputAction::Back));
}

TEST_F(Queue, KeysDpadAndStickSteerWhileHeld) {
  struct Step {
    const char* what;
    std::vector<SDL_Event> events;
    Vector2 steer;
  };
  // The rows run in order and carry state over. With Right held, pressing Left gives 1 - 1 = 0,
  // and letting Right go leaves -1. A stick value of 8000 is about 0.24 of full travel and counts
  // as nothing. Stick down is positive in SDL but steers to -1. In the last row, stick and key
  // would add up to 2 and are held to 1.
  const Step steps[] = {
      {"Right", {Key(SDLK_RIGHT)}, {1, 0}},
      {"held", {}, {1, 0}},
      {"and Left: they cancel", {Key(SDLK_LEFT)}, {0, 0}},
      {"Right let go", {KeyUp(SDLK_RIGHT)}, {-1, 0}},
      {"Left let go", {KeyUp(SDLK_LEFT)}, {0, 0}},
      {"Right pressed and let go within one poll steers its frame",
       {Key(SDLK_RIGHT), KeyUp(SDLK_RIGHT)},
       {1, 0}},
      {"and only that frame", {}, {0, 0}},
      {"A", {Key(SDLK_a)}, {-1, 0}},
      {"A let go, D", {KeyUp(SDLK_a), Key(SDLK_d)}, {1, 0}},
      {"D and W", {Key(SDLK_w)}, {1, 1}},
      {"focus lost: held keys are forgotten", {WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST)}, {0, 0}},
      {"d-pad left", {PadButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT)}, {-1, 0}},
      {"d-pad left let go", {PadButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false)}, {0, 0}},
      {"d-pad up pressed and let go within one poll",
       {PadButton(SDL_CONTROLLER_BUTTON_DPAD_UP), PadButton(SDL_CONTROLLER_BUTTON_DPAD_UP, false)},
       {0, 1}},
      {"then nothing", {}, {0, 0}},
      {"stick inside the dead zone", {PadAxis(SDL_CONTROLLER_AXIS_LEFTX, 8000)}, {0, 0}},
      {"stick right all the way", {PadAxis(SDL_CONTROLLER_AXIS_LEFTX, 32767)}, {1, 0}},
      {"stick pushed down", {PadAxis(SDL_CONTROLLER_AXIS_LEFTY, 32767)}, {1, -1}},
      {"stick back",
       {PadAxis(SDL_CONTROLLER_AXIS_LEFTX, 0), PadAxis(SDL_CONTROLLER_AXIS_LEFTY, 0)},
       {0, 0}},
      {"stick and key together stay within 1",
       {PadAxis(SDL_CONTROLLER_AXIS_LEFTX, 32767), Key(SDLK_RIGHT)},
       {1, 0}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    // This extra empty frame shows that held keys keep steering without new events, and it uses up
    // a press that was let go within one poll.
    Queue::Frame({});
    for (SDL_Event e : s.events) ASSERT_EQ(SDL_PushEvent(&e), 1);
    pump.SampleInput(w.engine());
    w.Run(1);
    EXPECT_EQ(w.engine().input().steer(), s.steer);
  }
}

TEST_F(Queue, AGamepadPluggedInIsOpenedAndItsButtonsArrive) {
  // Attaching a virtual device makes SDL announce it like a real one; the empty frame that follows
  // lets the pump hear of it and open it.
  const int index = SDL_JoystickAttachVirtual(
      SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(index, 0) << SDL_GetError();
  Queue::Frame({});
  ASSERT_EQ(pump.gamepads(), 1u) << "the plugged-in gamepad is opened";
  // The test needs a handle of its own to move the controls. SDL counts how often a joystick is
  // opened, so closing this one later leaves the pump's open.
  SDL_Joystick* stick = SDL_JoystickOpen(index);
  ASSERT_NE(stick, nullptr);
  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_B, 1);
  // -32768 divided by 32767 would land just beyond -1, yet the steering is expected to be exactly
  // -1.
  SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, -32768);
  // Values set on a virtual device take effect at the next joystick update.
  SDL_JoystickUpdate();
  Queue::Frame({});
  EXPECT_EQ(Actions(), "back ");
  EXPECT_EQ(w.engine().input().steer(), Vector2(-1, 0));
  SDL_JoystickClose(stick);
  SDL_JoystickDetachVirtual(index);
  Queue::Frame({});
  EXPECT_EQ(pump.gamepads(), 0u) << "and closed when it goes";
  // The stick was never moved back to the centre, so a zero here means that removing the device
  // cleared its axis.
  EXPECT_EQ(w.engine().input().steer(), Vector2(0, 0)) << "its stick no longer steers";
}

TEST_F(Pump, ClosingTheWindowQuits) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  // Goes straight to the pump's handler, without SDL's queue; the request is then visible on the
  // engine.
  Frame({quit});
  EXPECT_TRUE(w.engine().quitRequested());
}

}  // namespace
}  // namespace fw
