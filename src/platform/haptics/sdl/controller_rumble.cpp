// Rumble strengths and lengths for the three pulses, through SDL's game-controller API.
#include "platform/haptics/sdl/controller_rumble.h"

#include <SDL.h>

namespace fw {

ControllerRumble::ControllerRumble() = default;

ControllerRumble::~ControllerRumble() {
  if (controller_) SDL_GameControllerClose(controller_);
  if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool ControllerRumble::Ready() {
  if (controller_ && SDL_GameControllerGetAttached(controller_)) return true;
  if (controller_) {
    SDL_GameControllerClose(controller_);
    controller_ = nullptr;
  }
  if (!started_) {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return false;
    started_ = true;
  }
  for (int i = 0; i < SDL_NumJoysticks(); ++i)
    if (SDL_IsGameController(i) && (controller_ = SDL_GameControllerOpen(i))) return true;
  return false;
}

void ControllerRumble::Pulse(HapticPulse pulse) {
  if (!Ready()) return;
  // Strengths and lengths close to a phone's light, medium and heavy impacts.
  static constexpr struct {
    Uint16 low, high;
    Uint32 ms;
  } kPulses[] = {{0x2000, 0x6000, 25}, {0x5000, 0x9000, 45}, {0xA000, 0xC000, 90}};
  const auto& p = kPulses[static_cast<int>(pulse)];
  SDL_GameControllerRumble(controller_, p.low, p.high, p.ms);
}

}  // namespace fw
