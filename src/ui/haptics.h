// Haptic feedback as the game asks for it: a strength (a number or one of three levels) becomes a
// pulse of the platform, unless the player turned haptics off. The "Haptics" preference is read at
// every request, so a change in the settings takes effect at the next pulse; any stored value but
// 0 counts as on.
//
// The platform side is the engine's haptics module: its backend is the host view's haptic feedback
// on a phone and controller rumble on desktop (docs/platforms.md). The feedback constants are read
// once, at the first pulse that passes the setting; the host itself is looked up on the engine at
// every pulse, since a handle kept across engines (tests make many) could outlive its engine.
#pragma once

#include "platform/core.h"

namespace fuseway {

enum class HapticIntensity { Light = 0, Medium = 1, Heavy = 2 };

class Haptics {
 public:
  /// Set by the first pulse that passes the setting; initialisation runs once per process.
  static bool androidInited;
  /// The platform's feedback constants for the three strengths, read at initialisation.
  static int HapticFeedbackLight;
  static int HapticFeedbackMedium;
  static int HapticFeedbackHeavy;

  /// |intensity| below 0.33 is Light, below 0.66 Medium, above that Heavy; not a number: Light.
  static void Feedback(fw::Engine& engine, float intensity);
  static void Feedback(fw::Engine& engine, HapticIntensity hapticIntensity);
  /// 0 light, 1 medium, anything else heavy.
  static void SetVibratorAndroid(fw::Engine& engine, int intensityLevel);
  static void InitVibratorAndroid();

  /// The level Feedback(float) turns a strength into.
  static HapticIntensity LevelOf(float intensity);
};

}  // namespace fuseway

FW_ENUM_NAMES(fuseway::HapticIntensity, "Light", "Medium", "Heavy")
