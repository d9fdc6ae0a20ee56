// The desktop haptics backend: SDL game-controller rumble. Only the app links it.
#pragma once

#include "platform/haptics/haptics.h"

// SDL's own name for its opaque controller, declared here so the header needs no SDL include.
struct _SDL_GameController;  // NOLINT(bugprone-reserved-identifier)

namespace fw {

/// Desktop: SDL game-controller rumble on the first controller connected, opened on demand.
class ControllerRumble final : public HapticsBackend {
 public:
  ControllerRumble();
  ~ControllerRumble() override;
  ControllerRumble(const ControllerRumble&) = delete;
  ControllerRumble& operator=(const ControllerRumble&) = delete;
  void Pulse(HapticPulse pulse) override;

 private:
  bool Ready();
  bool started_ = false;
  _SDL_GameController* controller_ = nullptr;
};

}  // namespace fw
