/*
 * Runs each toast as one routine that awaits the fade in, the hold and the fade out in turn, then
 * switches the object off.
 */
#include "ui/toast.h"

void Toast::ShowToast(const std::string& text, float duration) {
  gameObject().SetActive(true);
  StartRoutine(showToastCOR(text, duration));
}

// Takes the text by value, so the routine owns its copy and does not depend on the caller's
// string.
fw::Routine Toast::showToastCOR(std::string text, float duration) {
  if (toastText) toastText->text = text;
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
