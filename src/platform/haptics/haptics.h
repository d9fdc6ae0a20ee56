// Haptic pulses. Game code asks for a light, medium or heavy pulse; the backend makes it felt:
// the rumble of a connected game controller on desktop (haptics/sdl), the host view's haptic
// feedback on a phone (a backend that build provides; see docs/platforms.md), nothing where
// neither exists. Headless
// runs count pulses and log nothing, so tests can check that a pulse was asked for.
#pragma once

#include <memory>

#include "platform/core.h"

namespace fw {

enum class HapticPulse { Light, Medium, Heavy };

/// What a platform provides to make pulses felt.
class HapticsBackend {
 public:
  virtual ~HapticsBackend() = default;
  virtual void Pulse(HapticPulse pulse) = 0;
};

class HapticsModule final : public EngineModule {
 public:
  void SetBackend(std::unique_ptr<HapticsBackend> backend) { backend_ = std::move(backend); }
  void Pulse(HapticPulse pulse) {
    ++count_[static_cast<int>(pulse)];
    if (backend_) backend_->Pulse(pulse);
  }
  int pulses(HapticPulse pulse) const { return count_[static_cast<int>(pulse)]; }

 private:
  std::unique_ptr<HapticsBackend> backend_;
  int count_[3] = {};
};

/// Adds the haptics module, without a backend: pulses are counted until the app gives it one.
inline HapticsModule& InstallHaptics(Engine& engine) {
  return static_cast<HapticsModule&>(engine.AddModule(std::make_unique<HapticsModule>()));
}

/// Sends a pulse through the engine's haptics module; nothing when it has none.
inline void HapticPulseOn(Engine& engine, HapticPulse pulse) {
  if (auto* h = engine.GetModule<HapticsModule>()) h->Pulse(pulse);
}

}  // namespace fw
