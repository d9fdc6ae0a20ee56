#include "platform/input/sdl_input.h"

#include <algorithm>

namespace fw {

void SdlEventPump::SampleInput(Engine& engine) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) Handle(engine, e);
}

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

void SdlEventPump::Handle(Engine& engine, const SDL_Event& e) {
  using K = PointerEvent::Kind;
  const Screen& screen = engine.screen();
  const float scale = pixelScale_ ? pixelScale_() : 1.0f;
  const auto mouse = [&](int x, int y) {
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
    case SDL_FINGERUP: {
      const Vector2 p{e.tfinger.x * static_cast<float>(screen.width),
                      (1.0f - e.tfinger.y) * static_cast<float>(screen.height)};
      const int id = FingerFor(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
      if (id < 0) break;
      const K kind = e.type == SDL_FINGERDOWN     ? K::TouchDown
                     : e.type == SDL_FINGERMOTION ? K::TouchMove
                                                  : K::TouchUp;
      engine.input().Queue({kind, p, id});
      if (e.type == SDL_FINGERUP) fingers_.erase(e.tfinger.fingerId);
      break;
    }
    case SDL_KEYDOWN:
      if (e.key.repeat) break;
      if (e.key.keysym.sym == SDLK_ESCAPE) {
        const auto handlers = escapeHandlers_;  // a handler may remove itself
        bool taken = false;
        for (auto it = handlers.rbegin(); it != handlers.rend() && !taken; ++it)
          taken = it->second();
        if (!taken) engine.RequestQuit();
      } else if (e.key.keysym.sym == SDLK_F1 && debugToggle_) {
        debugToggle_();
      }
      break;
    default:
      break;
  }
}

int SdlEventPump::AddEscapeHandler(std::function<bool()> handler) {
  escapeHandlers_.emplace_back(nextHandler_, std::move(handler));
  return nextHandler_++;
}

void SdlEventPump::RemoveEscapeHandler(int id) {
  std::erase_if(escapeHandlers_, [&](const auto& h) { return h.first == id; });
}

}  // namespace fw
