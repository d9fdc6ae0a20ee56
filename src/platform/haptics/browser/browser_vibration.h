// The browser build's haptics backend, linked by the page's executable alone.
#pragma once

#include "platform/haptics/haptics.h"

namespace fw {

/// navigator.vibrate where the browser has it (phones' Chrome and Firefox), else nothing.
class BrowserVibration final : public HapticsBackend {
 public:
  void Pulse(HapticPulse pulse) override;
};

}  // namespace fw
