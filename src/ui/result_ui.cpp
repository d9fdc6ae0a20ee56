/*
 * Switches the result objects on and handles the two presses that leave the screen, both guarded
 * by one flag. ShowResult turns on the mask, the screen and the extra objects before the panel for
 * the outcome.
 */
#include "ui/result_ui.h"

#include <fmt/format.h>

#include "flow/game_manager.h"
#include "ui/audio_manager.h"

namespace fuseway {

void ResultUI::ShowResult(bool isSuccess) {
  if (resultMask) resultMask->SetActive(true);
  gameObject().SetActive(true);
  for (auto& g : showWithResult)
    if (g) g->SetActive(true);
  if (isSuccess)
    SuccessShow();
  else
    FailShow();
}

void ResultUI::SuccessShow() {
  if (successPanel) successPanel->SetActive(true);
  if (rewardText) rewardText->text = fmt::format("+{}", reward);
}

void ResultUI::FailShow() {
  if (failPanel) failPanel->SetActive(true);
}

void ResultUI::RetryBtnOnClick() {
  if (isBtnClick) return;
  isBtnClick = true;
  PlayTapSound();
  if (GameManager::instance) GameManager::instance->ReloadLevel();
}

void ResultUI::NextBtnOnClick() {
  if (isBtnClick) return;
  isBtnClick = true;
  // The tap sound comes with NextLevel, when the delay is over.
  Invoke("NextLevel_", 0.3f);
}

// Reached through the operation name that NextBtnOnClick hands to Invoke, so that name must match
// the one registered in Reflect.
void ResultUI::GoToNextLevel() {
  if (GameManager::instance) GameManager::instance->NextLevel();
}

}  // namespace fuseway
