// Frame and physics-step clocks, as the game reads them.
#pragma once

#include <cstdint>

namespace fw {

struct Time {
  /// Seconds of game time this frame covers; reads the step length inside a physics step.
  float deltaTime = 0;
  /// deltaTime without the time scale.
  float unscaledDeltaTime = 0;
  /// The frame's time as the app measured it, before the engine cut it to its longest frame
  /// (0.1 s): more than unscaledDeltaTime only in a frame that long, when the game slows down while
  /// what the player's hand did still took the whole of it.
  float realDeltaTime = 0;
  /// Multiplies the passing of game time; 0 pauses the game (physics steps stop too).
  float timeScale = 1;
  /// Length of one physics step.
  float fixedDeltaTime = 0.02f;
  /// Game seconds since the start, at the current frame (or physics step, inside one).
  double time = 0;
  double unscaledTime = 0;
  /// Game seconds at the current physics step.
  double fixedTime = 0;
  /// Frames run so far; the first frame is frame 1.
  int64_t frameCount = 0;
  /// Physics steps run so far.
  int64_t stepCount = 0;
  bool inPhysicsStep = false;
};

}  // namespace fw
