#include <emscripten.h>

#include "platform/haptics/browser/browser_vibration.h"

// EM_ASM names its arguments $0, $1...
#pragma clang diagnostic ignored "-Wdollar-in-identifier-extension"

namespace fw {

void BrowserVibration::Pulse(HapticPulse pulse) {
  // A phone's motor has one strength: the pulses differ by length, close to a light, medium and
  // heavy impact. Browsers ignore the call until the page has had a tap, and some have no vibrate.
  static constexpr int kMilliseconds[] = {12, 25, 50};
  EM_ASM(
      {
        if (navigator.vibrate) navigator.vibrate($0);
      },
      kMilliseconds[static_cast<int>(pulse)]);
}

}  // namespace fw
