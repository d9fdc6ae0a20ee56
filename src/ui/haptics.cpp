/*
 * Turns a strength into one of three levels and sends the matching pulse to the engine's haptics
 * module. Both Feedback overloads meet at the preference check; a direct call to
 * SetVibratorAndroid does not consult the preference.
 */
#include "ui/haptics.h"

#include <algorithm>
#include <cmath>

#include "data/g.h"
#include "data/prefs.h"
#include "platform/haptics/haptics.h"

namespace fuseway {

bool Haptics::androidInited = false;
int Haptics::HapticFeedbackLight = 0;
int Haptics::HapticFeedbackMedium = 0;
int Haptics::HapticFeedbackHeavy = 0;

// The sign is dropped and the quotient truncated: -0.5 gives 0.5 / 0.33 = 1.5, so level 1, Medium;
// 5.0 gives 15, capped to 2, Heavy.
HapticIntensity Haptics::LevelOf(float intensity) {
  // Without this test std::min would return its first argument for a NaN, and the result would be
  // Heavy.
  if (std::isnan(intensity)) return HapticIntensity::Light;
  // Clamped before the conversion, so a huge strength cannot overflow the int.
  const int level = static_cast<int>(std::min(2.0f, std::trunc(std::abs(intensity) / 0.33f)));
  return static_cast<HapticIntensity>(level);
}

void Haptics::Feedback(fw::Engine& engine, float intensity) {
  Feedback(engine, LevelOf(intensity));
}

void Haptics::Feedback(fw::Engine& engine, HapticIntensity hapticIntensity) {
  if (Prefs(engine).GetInt(G::kHaptics, 1) == 0) return;
  SetVibratorAndroid(engine, static_cast<int>(hapticIntensity));
}

void Haptics::SetVibratorAndroid(fw::Engine& engine, int intensityLevel) {
  // Must come before the choice below, since the three constants are 0 until initialisation fills
  // them.
  if (!androidInited) InitVibratorAndroid();
  const int constant = intensityLevel == 0   ? HapticFeedbackLight
                       : intensityLevel == 1 ? HapticFeedbackMedium
                                             : HapticFeedbackHeavy;
  fw::HapticPulseOn(engine, static_cast<fw::HapticPulse>(constant));
}

void Haptics::InitVibratorAndroid() {
  // Marked first, so a failing initialisation is not retried at every pulse.
  androidInited = true;
  HapticFeedbackLight = static_cast<int>(fw::HapticPulse::Light);
  HapticFeedbackMedium = static_cast<int>(fw::HapticPulse::Medium);
  HapticFeedbackHeavy = static_cast<int>(fw::HapticPulse::Heavy);
  fw::Log::Debug("Haptics::InitVibratorAndroid!");
}

}  // namespace fuseway
