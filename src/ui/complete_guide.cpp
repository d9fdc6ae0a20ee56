#include "ui/complete_guide.h"

namespace fuseway {

void CompleteGuide::OnCreate() {
  m_img = GetComponent<fw::Image>();
  if (m_img) m_img->SetEnabled(false);
}

void CompleteGuide::Show() {
  gameObject().SetActive(true);
  m_bIsStop = false;
  if (m_img) m_img->SetEnabled(true);
}

void CompleteGuide::ClickShow() {
  if (m_bIsClick) return;
  m_bIsClick = true;
  StartRoutine(ShowAnimaton());
}

fw::Routine CompleteGuide::ShowAnimaton() {
  const int sixth = engine().screen().width / 6;  // the hand's reach, in whole pixels
  const float w = static_cast<float>(sixth);
  const float angle = engine().random().Range(-60.0f, 60.0f);
  const fw::Vector2 p = engine().random().insideUnitCircle() * w - fw::Vector2(0, w);
  transform().SetLocalPosition({p.x, p.y, 0});
  transform().SetLocalEulerAngles({0, 0, angle});
  if (m_img) m_img->SetEnabled(true);
  co_await fw::WaitForSeconds(0.2f);
  if (m_img) m_img->SetEnabled(false);
  m_bIsClick = false;
  co_await fw::WaitForSeconds(0.1f);
}

}  // namespace fuseway
