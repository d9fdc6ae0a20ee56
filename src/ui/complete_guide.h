// The completion guide: an image of the HUD's completion-guide overlay that flashes for 0.2 s at
// a random place in a disc below its parent's origin (radius a sixth of the screen width, centred
// that far down), tilted up to 60 degrees either way, at each press on the overlay. Presses during
// a flash are ignored. Driven only by the overlay's controls.
#pragma once

#include "platform/core.h"
#include "platform/ui/ui.h"

namespace fuseway {

class CompleteGuide final : public fw::Component {
  FW_COMPONENT(CompleteGuide)
 public:
  fw::Ref<fw::Image> image;
  bool isClicked = false;
  /// Cleared by Show, set by Hide; nothing reads it.
  bool isStopped = false;

  static void Reflect(fw::TypeBuilder<CompleteGuide>& t) {
    t.Field("m_img", &CompleteGuide::image)
        .Field("m_bIsClick", &CompleteGuide::isClicked)
        .Field("m_bIsStop", &CompleteGuide::isStopped)
        .Op("Show", &CompleteGuide::Show)
        .Op("ClickShow", &CompleteGuide::ClickShow)
        .Op("Hide", &CompleteGuide::Hide);
  }

  void OnCreate() override;

  void Show();
  void ClickShow();
  void Hide() { isStopped = true; }

 private:
  fw::Routine ShowAnimation();
};

}  // namespace fuseway
