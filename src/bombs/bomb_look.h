// The look bombs share: the orange fever glow that pulses on their emission colour, and the
// random turn a bomb makes as it leaves a hand or the stack.
#pragma once

#include <functional>

#include "platform/core.h"

namespace fuseway::bomb_look {

inline const fw::Color kGlowOff(0, 0, 0, 1);
inline const fw::Color kGlowOn(0.9905f, 0.5964f, 0.1822f, 1);

inline fw::Vector3 RandomTurn(fw::Engine& engine) {
  return engine.random().insideUnitSphere() * 360.0f;
}

/// Pulses black -> orange -> black, 0.4 s each way, while `keepGoing` holds; then black.
inline fw::Routine PulseGlow(fw::Engine& engine, std::function<void(fw::Color)> set,
                             std::function<bool()> keepGoing) {
  constexpr float kHalf = 0.4f;
  while (keepGoing()) {
    for (float timer = 0; timer < kHalf;) {
      timer += engine.time().deltaTime;
      set(fw::Color::Lerp(kGlowOff, kGlowOn, timer / kHalf));
      co_await fw::WaitForEndOfFrame();
    }
    for (float timer = 0; timer < kHalf;) {
      timer += engine.time().deltaTime;
      set(fw::Color::Lerp(kGlowOn, kGlowOff, timer / kHalf));
      co_await fw::WaitForEndOfFrame();
    }
  }
  set(kGlowOff);
}

}  // namespace fuseway::bomb_look
