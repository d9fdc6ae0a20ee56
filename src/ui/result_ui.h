// The result screen: a success panel with the reward caption or a fail panel, over a mask. Retry
// reloads the same level at once; next advances the stored level 0.3 s later. The first accepted
// press sets isBtnClick and nothing clears it before the scene reloads, so a double tap, or a
// retry and a next in quick succession, loads the scene once.
#pragma once

#include <vector>

#include "platform/core.h"
#include "platform/ui/ui.h"

namespace fuseway {

class ResultUI final : public fw::Component {
  FW_COMPONENT(ResultUI)
 public:
  fw::Ref<fw::GameObject> successPanel;
  fw::Ref<fw::GameObject> failPanel;
  fw::Ref<fw::GameObject> resultMask;
  fw::Ref<fw::Text> rewardText;
  /// Shown together with either panel (the menu the run hid).
  std::vector<fw::Ref<fw::GameObject>> showWithResult;
  /// Shown on success only; no button adds it to the money.
  int reward = 0;
  bool isBtnClick = false;

  static void Reflect(fw::TypeBuilder<ResultUI>& t) {
    t.Field("successPanel", &ResultUI::successPanel)
        .Field("failPanel", &ResultUI::failPanel)
        .Field("resultMask", &ResultUI::resultMask)
        .Field("rewardText", &ResultUI::rewardText)
        .Field("m_objShowWithResult", &ResultUI::showWithResult)
        .Field("m_iReward", &ResultUI::reward)
        .Field("isBtnClick", &ResultUI::isBtnClick)
        .Op("ShowResult", &ResultUI::ShowResult)
        .Op("SuccessShow", &ResultUI::SuccessShow)
        .Op("FailShow", &ResultUI::FailShow)
        .Op("RetryBtnOnClick", &ResultUI::RetryBtnOnClick)
        .Op("NextBtnOnClick", &ResultUI::NextBtnOnClick)
        .Op("NextLevel_", &ResultUI::GoToNextLevel);
  }

  void OnFirstFrame() override { isBtnClick = false; }

  void ShowResult(bool isSuccess);
  void SuccessShow();
  void FailShow();
  void RetryBtnOnClick();
  void NextBtnOnClick();
  void GoToNextLevel();
};

}  // namespace fuseway
