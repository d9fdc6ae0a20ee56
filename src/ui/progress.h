// The level progress bar: a fill that eases to each reported fraction of the road, between the
// current and the next level numbers.
#pragma once

#include "platform/core.h"
#include "platform/ui/ui.h"

namespace fuseway {

class Progress final : public fw::Component {
  FW_COMPONENT(Progress)
 public:
  fw::Ref<fw::Image> playerProgress;
  fw::Ref<fw::Text> textLeft;
  fw::Ref<fw::Text> textRight;

  static void Reflect(fw::TypeBuilder<Progress>& t) {
    t.Field("playerProgress", &Progress::playerProgress)
        .Field("m_textLeft", &Progress::textLeft)
        .Field("m_textRight", &Progress::textRight)
        .Op("Show", &Progress::Show)
        .Op("Hide", &Progress::Hide)
        .Op("UpdateProgress", &Progress::UpdateProgress);
  }

  void OnEnable() override { Init(); }
  void OnFirstFrame() override;

  void Show() { gameObject().SetActive(true); }
  void Hide() { gameObject().SetActive(false); }
  void Init();
  /// Eases the fill toward `progress` over 0.3 s of real time, while the bar is shown.
  void UpdateProgress(float progress);

 private:
  fw::Routine ShowProgress(fw::Ref<fw::Image> img, float progress);
};

}  // namespace fuseway
