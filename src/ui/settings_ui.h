// The settings panel: sound and haptics on/off, stored as ints 1 and 0 under "Audio" and "Haptics".
// The panel counts exactly 1 as on (a stored 2 shows off and becomes 1 at the next press), unlike
// the audio manager and the haptics class, which count anything but 0 as on.
//
// At its first frame (the first time it is shown) it brings the switch pictures in line with the
// stored values by toggling each switch whose setting is off; a toggle plays the tap sound, so a
// stored "Haptics" 0 with sound on is heard as one tap then.
#pragma once

#include "platform/core.h"
#include "ui/showable.h"
#include "ui/switch.h"

namespace fuseway {

class SettingsUI final : public fw::Component, public Showable<SettingsUI> {
  FW_COMPONENT(SettingsUI)
 public:
  fw::Ref<Switch> audioSwitch;
  fw::Ref<Switch> hapticsSwitch;
  bool audioOn = true;
  bool hapticsOn = true;

  static void Reflect(fw::TypeBuilder<SettingsUI>& t) {
    ReflectShowHide(t);
    t.Field("audioSwitch", &SettingsUI::audioSwitch)
        .Field("hapticsSwitch", &SettingsUI::hapticsSwitch)
        .Field("audioOn", &SettingsUI::audioOn)
        .Field("hapticsOn", &SettingsUI::hapticsOn)
        .Op("ToggleAudio", &SettingsUI::ToggleAudio)
        .Op("ToggleHaptics", &SettingsUI::ToggleHaptics);
  }

  void OnFirstFrame() override;

  void ToggleAudio();
  void ToggleHaptics();
};

}  // namespace fuseway
