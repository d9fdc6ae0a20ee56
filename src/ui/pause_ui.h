// Pausing: the pause panel (Resume, Restart level, Settings), the run's pause control (in the top
// corner, beside settings) and the quit question of the start screen.
//
// The game pauses when the window loses focus or is minimised, at a gamepad's Start, at the
// corner pause control, and at Back (Escape) during a level with no dialog open; Back on the
// start screen asks whether to quit instead. Pausing stops game time (time scale 0, so physics,
// routines, tweens and animators in game time stand still), pauses the music and stops the sound
// effects. Only the player resumes: regaining focus leaves the panel up. Restart reloads the level
// as the result screen's retry does.
#pragma once

#include "platform/core.h"
#include "platform/ui/ui.h"

namespace fuseway {

class QuitUI final : public fw::Component {
  FW_COMPONENT(QuitUI)
 public:
  static void Reflect(fw::TypeBuilder<QuitUI>& t) {
    t.Op("Show", &QuitUI::Show).Op("Hide", &QuitUI::Hide).Op("Yes", &QuitUI::Yes);
  }
  void Show() { gameObject().SetActive(true); }
  void Hide();
  /// Ends the game (the app writes what it must at exit).
  void Yes();
};

class PauseUI final : public fw::Component {
  FW_COMPONENT(PauseUI)
 public:
  fw::Ref<fw::GameObject> panel;
  /// The pause control, shown while the runner runs.
  fw::Ref<fw::GameObject> runButtons;
  fw::Ref<QuitUI> quitUI;
  bool isPaused = false;

  static void Reflect(fw::TypeBuilder<PauseUI>& t) {
    t.Field("panel", &PauseUI::panel)
        .Field("runButtons", &PauseUI::runButtons)
        .Field("quitUI", &PauseUI::quitUI)
        .Field("m_bIsPaused", &PauseUI::isPaused)
        .Op("Pause", &PauseUI::Pause)
        .Op("Resume", &PauseUI::Resume)
        .Op("Restart", &PauseUI::Restart)
        .Op("ShowSettings", &PauseUI::ShowSettings)
        .Op("Back", &PauseUI::Back);
  }

  void OnFrame() override;
  void OnDestroy() override;

  void Pause();
  void Resume();
  void Restart();
  void ShowSettings();
  /// Back with no dialog open: the quit question on the start screen, else the pause panel.
  void Back();

 private:
  bool OnStartScreen() const;
  void Unfreeze();
  float timeScaleBefore_ = 1;
  bool musicWasPlaying_ = false;
};

}  // namespace fuseway
