#include "ui/pause_ui.h"

#include "flow/game_manager.h"
#include "platform/audio/audio.h"
#include "ui/audio_manager.h"
#include "ui/play_ui.h"
#include "ui/result_ui.h"

namespace fuseway {

void QuitUI::Hide() {
  PlayTapSound();
  gameObject().SetActive(false);
}

void QuitUI::Yes() {
  engine().RequestQuit();
}

void PauseUI::OnFrame() {
  if (engine().input().GetActionDown(fw::InputAction::Pause)) {
    engine().input().TakeAction(fw::InputAction::Pause);
    Pause();
  }
  // The pause control belongs to the run: not before it, not over the result, not while paused.
  const GameManager* gm = GameManager::instance.get();
  const bool resultShown = gm && gm->resultUI && gm->resultUI->gameObject().activeSelf();
  const bool show = gm && gm->gp == GamePhase::Play && !resultShown && !isPaused;
  if (fw::GameObject* buttons = runButtons.get(); buttons && buttons->activeSelf() != show)
    buttons->SetActive(show);
}

void PauseUI::OnDestroy() {
  // Game time is the engine's, not the scene's: a scene left while paused must not stay frozen.
  if (isPaused) Unfreeze();
}

bool PauseUI::OnStartScreen() const {
  const GameManager* gm = GameManager::instance.get();
  if (!gm || gm->gp != GamePhase::Prepare) return false;
  // Before the start control is pressed its tip is up; after, the camera glides in.
  const PlayUI* hud = gm->playUI.get();
  return hud && hud->tipText && hud->tipText->gameObject().activeInHierarchy();
}

void PauseUI::Pause() {
  if (isPaused) return;
  isPaused = true;
  fw::Time& time = engine().time();
  timeScaleBefore_ = time.timeScale > 0 ? time.timeScale : 1.0f;
  time.timeScale = 0;
  musicWasPlaying_ = false;
  if (AudioManager* audio = AudioManager::instance.get()) {
    musicWasPlaying_ = audio->srcBgm && audio->srcBgm->isPlaying();
    audio->PauseBgm();
  }
  if (auto* sound = engine().GetModule<fw::AudioModule>()) sound->StopEffects(engine());
  if (quitUI) quitUI->gameObject().SetActive(false);
  if (panel) panel->SetActive(true);
  if (runButtons) runButtons->SetActive(false);
}

void PauseUI::Unfreeze() {
  isPaused = false;
  engine().time().timeScale = timeScaleBefore_;
  if (AudioManager* audio = AudioManager::instance.get();
      audio && musicWasPlaying_ && audio->srcBgm)
    audio->srcBgm->UnPause();
  musicWasPlaying_ = false;
}

void PauseUI::Resume() {
  if (!isPaused) return;
  Unfreeze();
  PlayTapSound();
  if (panel) panel->SetActive(false);
}

void PauseUI::Restart() {
  if (isPaused) Unfreeze();
  if (panel) panel->SetActive(false);
  PlayTapSound();
  if (GameManager::instance) GameManager::instance->ReloadLevel();
}

void PauseUI::ShowSettings() {
  if (GameManager::instance) GameManager::instance->ShowSettings();
}

void PauseUI::Back() {
  if (OnStartScreen()) {
    if (quitUI) {
      PlayTapSound();
      quitUI->Show();
    }
    // Returns even without a quit dialog, so Back never pauses on the start screen.
    return;
  }
  Pause();
}

}  // namespace fuseway
