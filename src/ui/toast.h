// The toast view: a short message that fades in, stays and fades out, all in game time (with the
// game paused it stays). There is no queue: a second message replaces the text at once and runs
// its own display, and the view goes away when the earlier display ends (deactivating the view
// ends every display running on it). A message longer than the view's width is broken into
// lines, and the view grows to hold them.
#pragma once

#include <optional>
#include <string>

#include "platform/core.h"
#include "platform/ui/ui.h"

namespace fuseway {

/// `text` broken into lines of at most `lineWidth` columns (a CJK character takes two): at spaces,
/// or within a long word (a file's path) after a '/', '-' or '.', or anywhere as a last resort.
std::string BreakToastLines(const std::string& text, int lineWidth);

class Toast final : public fw::Component {
  FW_COMPONENT(Toast)
 public:
  /// Seconds of the fade in, and of the fade out.
  float fadeDuration = 0.2f;
  fw::Ref<fw::CanvasGroup> cg;
  fw::Ref<fw::Text> toastText;

  static void Reflect(fw::TypeBuilder<Toast>& t) {
    t.Field("fadeDuration", &Toast::fadeDuration)
        .Field("cg", &Toast::cg)
        .Field("toastText", &Toast::toastText);
  }

  /// Shows `text` for `duration` seconds between the two fades.
  void ShowToast(const std::string& text, float duration);

 private:
  fw::Routine showToastCOR(std::string text, float duration);
  fw::Routine fadeInAndOut(bool fadeIn, float duration);

  std::optional<float> baseHeight_;  // the view's height as the scene made it: one line
};

}  // namespace fuseway
