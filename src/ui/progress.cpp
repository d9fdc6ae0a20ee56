/*
 * Drives the level bar: its two captions come from the current level, and each reported fraction
 * starts a coroutine that eases the fill from wherever it stands at that moment.
 */
#include "ui/progress.h"

#include "flow/game_manager.h"

namespace fuseway {

void Progress::Init() {
  const int level = GameManager::instance ? GameManager::instance->curLevel : 1;
  if (textLeft) textLeft->text = std::to_string(level);
  if (textRight) textRight->text = std::to_string(level + 1);
}

void Progress::OnFirstFrame() {
  if (playerProgress) playerProgress->fillAmount = 0;
}

// A report made while the bar is inactive is dropped, not kept for the next time it shows.
void Progress::UpdateProgress(float progress) {
  if (!gameObject().activeSelf()) return;
  StartRoutine(ShowProgress(playerProgress, progress));
}

fw::Routine Progress::ShowProgress(fw::Ref<fw::Image> img, float progress) {
  float timer = 0;
  const float duration = 0.3f;
  const float start = img ? img->fillAmount : 0.0f;
  for (;;) {
    // Going from 0.2 to 0.6, a timer of 0.15 s gives 0.2 + 0.4 * 0.15 / 0.3 = 0.4.
    timer += engine().time().unscaledDeltaTime;
    // Not clamped on the way: the last step may pass the target; the image keeps 0..1.
    if (img) img->fillAmount = fw::Mathf::Clamp01(start + (progress - start) * timer / duration);
    co_await fw::WaitForEndOfFrame();
    if (timer >= duration) break;
  }
  if (img) img->fillAmount = fw::Mathf::Clamp01(progress);
}

}  // namespace fuseway
