// The fever meter on the play screen: how full it is (carried bombs / 6, at most 1), shown on every
// change and faded out after 1.5 s without one. The first time in a level it is full it switches
// to its fever bar for good and plays a title pop and an overlay flash. Fades and fills that
// overlap are not cancelled: the one that ends last leaves its value.
#pragma once

#include "platform/core.h"
#include "platform/ui/ui.h"

namespace fuseway {

class FeverControl final : public fw::Component {
  FW_COMPONENT(FeverControl)
 public:
  // Set by the level designer.
  fw::Ref<fw::CanvasGroup> feverUI;
  fw::Ref<fw::Image> progressNormal;
  fw::Ref<fw::Image> progressFever;
  fw::Ref<fw::GameObject> title;
  fw::Ref<fw::CanvasGroup> feverMask;

  float hideDuration = 1.5f;
  float hideTimer = 0;
  bool isHidden = true;
  bool isFever = false;

  static void Reflect(fw::TypeBuilder<FeverControl>& t);

  void OnFirstFrame() override;
  void OnFrame() override;

  /// The new fullness, 0 to 1; exactly 1 reaches the fever state.
  void UpdateProgress(float value);
  void ShowTile();
  void ShowMask();

 private:
  fw::Routine FeverUIAlpha(float alpha, float duration);
  fw::Routine ShowProgress(fw::Ref<fw::Image> img, float progress);
  fw::Routine ShowMaskRoutine();
};

}  // namespace fuseway
