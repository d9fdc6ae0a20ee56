// The play HUD: money, level caption, tip, start guide, next button, completion-guide overlay and
// the test controls; it hands out the progress bars. Also the flying coin of the coin flight.
#pragma once

#include "platform/anim/anim.h"
#include "platform/core.h"
#include "platform/ui/ui.h"
#include "ui/complete_guide.h"
#include "ui/progress.h"

namespace fuseway {

class FlyCoin final : public fw::Component {
  FW_COMPONENT(FlyCoin)
 public:
  fw::Vector3 startPos;
  /// Half the side of the square (in screen pixels) the flight scatters its start point over.
  float range = 100;

  static void Reflect(fw::TypeBuilder<FlyCoin>& t) {
    t.Field("startPos", &FlyCoin::startPos).Field("range", &FlyCoin::range);
  }
};

class FeverControl;

class PlayUI final : public fw::Component {
  FW_COMPONENT(PlayUI)
 public:
  fw::Ref<fw::Text> tipText;
  fw::Ref<fw::Text> coinText;
  fw::Ref<fw::Text> levelText;
  fw::Ref<fw::Image> moneyIcon;
  fw::Ref<fw::Button> nextButton;
  fw::Ref<fw::Animator> coinTextAnim;
  fw::Ref<fw::GameObject> completeGuideObject;
  fw::Ref<fw::GameObject> guide;
  fw::Ref<Progress> progress;
  fw::Ref<CompleteGuide> completeGuide;
  fw::Ref<Progress> endShootProgress;
  fw::Ref<FeverControl> feverControl;

  static void Reflect(fw::TypeBuilder<PlayUI>& t);

  void UpdateUI(int curLevel);
  fw::Vector3 CollectMoneyPosition() const;
  void ShowTip(const std::string& v);
  void HideTip();
  void ShowNextButton();
  void HideNextButton();
  void ShowGuide();
  void HideGuide();
  void BlowCoinText();
  void ShowCompleteGuide();
  void HideCompleteGuide();
  void TestFlyMoney();
  void TestToast();
  void TestHapticsFeedback(float intensity);
};

}  // namespace fuseway
