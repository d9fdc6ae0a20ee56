/*
 * Loads both settings at the first frame, then flips and stores each one at its own toggle.
 */
#include "ui/settings_ui.h"

#include "data/g.h"
#include "data/prefs.h"

namespace fuseway {

void SettingsUI::OnFirstFrame() {
  fw::Preferences& prefs = Prefs(engine());
  // A key that was never stored reads as 1, so sound starts on.
  audioOn = prefs.GetInt(G::kAudio, 1) == 1;
  if (!audioOn && audioSwitch) audioSwitch->Toggle();
  hapticsOn = prefs.GetInt(G::kHaptics, 1) == 1;
  if (!hapticsOn && hapticsSwitch) hapticsSwitch->Toggle();
}

void SettingsUI::ToggleAudio() {
  audioOn = !audioOn;
  Prefs(engine()).SetInt(G::kAudio, audioOn ? 1 : 0);
}

void SettingsUI::ToggleHaptics() {
  hapticsOn = !hapticsOn;
  Prefs(engine()).SetInt(G::kHaptics, hapticsOn ? 1 : 0);
}

}  // namespace fuseway
