#include "ui/toast.h"

#include <algorithm>
#include <cstdint>

#include "platform/core/utf8.h"

namespace fuseway {

void Toast::ShowToast(const std::string& text, float duration) {
  gameObject().SetActive(true);
  StartRoutine(showToastCOR(text, duration));
}

namespace {

/// Columns a code point takes: two for the wide CJK ranges, one for the rest.
int Columns(uint32_t c) {
  return (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
                 (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFF60)
             ? 2
             : 1;
}

// Bold glyphs of the canvas font are about 0.6 of the font size wide on average.
constexpr float kColumnWidthPerFontSize = 0.6f;

}  // namespace

std::string BreakToastLines(const std::string& text, int lineWidth) {
  std::string out, line;
  int width = 0;
  size_t lastBreak = std::string::npos;  // in `line`: where it may be cut, after that byte
  int widthAtBreak = 0;
  bool breakIsSpace = false;
  for (size_t i = 0; i < text.size();) {
    const size_t start = i;
    const uint32_t c = fw::NextCodePoint(text, i);  // a stray byte is one column on its own
    const std::string piece = text.substr(start, i - start);
    if (c == '\n') {
      out += line + "\n";
      line.clear();
      width = 0;
      lastBreak = std::string::npos;
      continue;
    }
    if (width + Columns(c) > lineWidth && !line.empty() && c != ' ') {
      if (lastBreak == std::string::npos) {
        lastBreak = line.size();
        widthAtBreak = width;
        breakIsSpace = false;
      }
      std::string head = line.substr(0, lastBreak);
      if (breakIsSpace && !head.empty()) head.pop_back();
      out += head + "\n";
      line.erase(0, lastBreak);
      width -= widthAtBreak;
      lastBreak = std::string::npos;
    }
    if (c == ' ' && line.empty() && !out.empty()) continue;  // no line starts with a space
    line += piece;
    width += Columns(c);
    if (c == ' ' || c == '/' || c == '-' || c == '.') {
      lastBreak = line.size();
      widthAtBreak = width;
      breakIsSpace = c == ' ';
    }
  }
  return out + line;
}

fw::Routine Toast::showToastCOR(std::string text, float duration) {
  if (toastText) {
    // The view as the scene sets it holds one line; a longer message gets more, and room for them.
    auto* box = gameObject().GetComponent<fw::RectTransform>();
    auto* textBox = toastText->gameObject().GetComponent<fw::RectTransform>();
    if (box && !baseHeight_) baseHeight_ = box->sizeDelta.y;
    const float textWidth = box && textBox ? box->sizeDelta.x + textBox->sizeDelta.x : 0;
    if (textWidth > 0 && toastText->fontSize > 0)
      text = BreakToastLines(
          text, std::max(8, static_cast<int>(textWidth /
                                             (toastText->fontSize * kColumnWidthPerFontSize))));
    const auto lines = static_cast<float>(std::count(text.begin(), text.end(), '\n') + 1);
    if (box && baseHeight_)
      box->sizeDelta.y =
          std::max(*baseHeight_, *baseHeight_ + (lines - 1) * toastText->fontSize * 1.2f);
    toastText->text = text;
  }
  co_await fadeInAndOut(true, fadeDuration);
  float counter = 0;
  while (counter < duration) {
    counter += engine().time().deltaTime;
    co_await fw::WaitForNextFrame();
  }
  co_await fadeInAndOut(false, fadeDuration);
  gameObject().SetActive(false);
}

fw::Routine Toast::fadeInAndOut(bool fadeIn, float duration) {
  const float from = fadeIn ? 0.0f : 1.0f;
  const float to = fadeIn ? 1.0f : 0.0f;
  float counter = 0;
  while (counter < duration) {
    counter += engine().time().deltaTime;
    if (cg) cg->alpha = from + (to - from) * fw::Mathf::Clamp01(counter / duration);
    co_await fw::WaitForNextFrame();
  }
}

}  // namespace fuseway
