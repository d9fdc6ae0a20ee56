// The hidden test panel of the play scene: choose any level from 1 to twice the number of level
// roots (slider and step buttons) and go there, or switch the camera type at once (the chosen
// type's button tinted red). It works through the game's own keys, "Level" and "CameraType", and
// reads the game state afresh each time it is opened.
#pragma once

#include <vector>

#include "platform/core.h"
#include "platform/ui/ui.h"

namespace fuseway {

class GMPanel final : public fw::Component {
  FW_COMPONENT(GMPanel)
 public:
  fw::Ref<fw::Text> skipLevelText;
  fw::Ref<fw::Slider> currentSlider;
  /// Index 0: the button of camera type 1; index 1: the other type's.
  std::vector<fw::Ref<fw::Image>> cameraChangeBtnsImg;
  int maxLevel = 1;
  int currentLevel = 1;

  static void Reflect(fw::TypeBuilder<GMPanel>& t) {
    t.Field("stipLevelText", &GMPanel::skipLevelText)
        .Field("currentSlider", &GMPanel::currentSlider)
        .Field("cameraChangeBtnsImg", &GMPanel::cameraChangeBtnsImg)
        .Field("MaxLevel", &GMPanel::maxLevel)
        .Field("currentLevel", &GMPanel::currentLevel)
        .Op("ShowPanel", &GMPanel::ShowPanel)
        .Op("HidePanel", &GMPanel::HidePanel)
        .Op("SlierUpdate", &GMPanel::SliderUpdate)
        .Op("AddLevelBtn", &GMPanel::AddLevelBtn)
        .Op("ReduceLevelBtn", &GMPanel::ReduceLevelBtn)
        .Op("StipLevelBtnOnClick", &GMPanel::SkipLevelBtnOnClick)
        .Op("ChangeCamera", &GMPanel::ChangeCamera)
        .Op("UpdateBtns", &GMPanel::UpdateBtns);
  }

  void OnEnable() override;

  void ShowPanel() { gameObject().SetActive(true); }
  void HidePanel() { gameObject().SetActive(false); }
  void SliderUpdate();
  void AddLevelBtn();
  void ReduceLevelBtn();
  void SkipLevelBtnOnClick();
  void ChangeCamera(int tag);
  void UpdateBtns(int tag);

 private:
  void SetSlider();
  void UpdateCaption();
};

}  // namespace fuseway
