#include "ui/gm_panel.h"

#include <algorithm>
#include <cmath>

#include "camera/camera_manager.h"
#include "data/g.h"
#include "data/prefs.h"
#include "flow/game_manager.h"
#include "flow/level_choice.h"

namespace fuseway {

void GMPanel::OnEnable() {
  currentLevel = GameManager::instance ? GameManager::instance->curLevel : 1;
  const int roots = GameScene::instance ? static_cast<int>(GameScene::instance->levels.size()) : 0;
  // At least 1, so the slider's fraction never divides by zero in a scene without level roots.
  maxLevel = std::max(1, 2 * roots);
  fw::Log::Info("currentLevel " + std::to_string(currentLevel));
  currentLevel = std::min(currentLevel, maxLevel);
  SetSlider();
  UpdateCaption();
  UpdateBtns(Prefs(engine()).GetInt(G::kCameraType, 1));
}

void GMPanel::SliderUpdate() {
  const float value = currentSlider ? currentSlider->value : 0.0f;
  // nearbyint rounds exact halves to the even neighbour.
  currentLevel =
      std::max(1, static_cast<int>(std::nearbyint(value * static_cast<float>(maxLevel))));
  UpdateCaption();
}

void GMPanel::AddLevelBtn() {
  currentLevel = std::min(currentLevel + 1, maxLevel);
  SetSlider();
  UpdateCaption();
}

void GMPanel::ReduceLevelBtn() {
  currentLevel = std::max(currentLevel - 1, 1);
  SetSlider();
  UpdateCaption();
}

void GMPanel::SkipLevelBtnOnClick() {
  StoreLevel(engine(), currentLevel);
  if (GameManager::instance)
    GameManager::instance->ReloadLevel();
  else
    engine().ReloadScene();
}

void GMPanel::ChangeCamera(int tag) {
  if (tag == Prefs(engine()).GetInt(G::kCameraType, 1)) return;
  Prefs(engine()).SetInt(G::kCameraType, tag);
  if (CameraManager::instance) CameraManager::instance->UpdateCameraType();
  UpdateBtns(tag);
}

void GMPanel::UpdateBtns(int tag) {
  const fw::Color red(1, 0, 0, 1);
  const fw::Color white(1, 1, 1, 1);
  if (!cameraChangeBtnsImg.empty() && cameraChangeBtnsImg[0])
    cameraChangeBtnsImg[0]->color = tag == 1 ? red : white;
  if (cameraChangeBtnsImg.size() > 1 && cameraChangeBtnsImg[1])
    cameraChangeBtnsImg[1]->color = tag == 1 ? white : red;
}

void GMPanel::SetSlider() {
  // Through SetValue, so the slider's own change notice fires as it does for a drag; SliderUpdate
  // then recomputes the same level.
  if (currentSlider)
    currentSlider->SetValue(static_cast<float>(currentLevel) / static_cast<float>(maxLevel));
}

void GMPanel::UpdateCaption() {
  if (skipLevelText) skipLevelText->text = "前往Level " + std::to_string(currentLevel);
}

}  // namespace fuseway
