/*
 * Flashes a guide image at a random spot for each accepted press: ClickShow takes the isClicked
 * lock and ShowAnimation places, shows and hides the image, then releases it.
 */
#include "ui/complete_guide.h"

namespace fuseway {

void CompleteGuide::OnCreate() {
  image = GetComponent<fw::Image>();
  if (image) image->SetEnabled(false);
}

void CompleteGuide::Show() {
  gameObject().SetActive(true);
  isStopped = false;
  if (image) image->SetEnabled(true);
}

void CompleteGuide::ClickShow() {
  if (isClicked) return;
  isClicked = true;
  StartRoutine(ShowAnimation());
}

fw::Routine CompleteGuide::ShowAnimation() {
  const int sixth = engine().screen().width / 6;  // the hand's reach, in whole pixels
  const float w = static_cast<float>(sixth);
  const float angle = engine().random().Range(-60.0f, 60.0f);
  // On a 1080-pixel-wide screen w is 180, so y falls between -360 and 0.
  const fw::Vector2 p = engine().random().insideUnitCircle() * w - fw::Vector2(0, w);
  transform().SetLocalPosition({p.x, p.y, 0});
  transform().SetLocalEulerAngles({0, 0, angle});
  if (image) image->SetEnabled(true);
  co_await fw::WaitForSeconds(0.2f);
  if (image) image->SetEnabled(false);
  isClicked = false;
  co_await fw::WaitForSeconds(0.1f);
}

}  // namespace fuseway
