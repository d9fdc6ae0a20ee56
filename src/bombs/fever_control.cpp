// The fever meter. See fever_control.h. The fill is animated in unscaled time so a slowed game
// still shows the count at once; the fades use game time.
#include "bombs/fever_control.h"

#include "platform/tween/tween.h"

namespace fuseway {

void FeverControl::Reflect(fw::TypeBuilder<FeverControl>& t) {
  t.Field("m_feverUI", &FeverControl::m_feverUI)
      .Field("m_progressNormal", &FeverControl::m_progressNormal)
      .Field("m_progressFever", &FeverControl::m_progressFever)
      .Field("m_objTitle", &FeverControl::m_objTitle)
      .Field("m_feverMask", &FeverControl::m_feverMask)
      .Field("m_fHideDuration", &FeverControl::m_fHideDuration)
      .Field("m_fHideTimer", &FeverControl::m_fHideTimer)
      .Field("m_bIsHide", &FeverControl::m_bIsHide)
      .Field("m_bIsFever", &FeverControl::m_bIsFever)
      .Op("UpdateProgress", &FeverControl::UpdateProgress)
      .Op("ShowTile", &FeverControl::ShowTile)
      .Op("ShowMask", &FeverControl::ShowMask);
}

void FeverControl::OnFirstFrame() {
  if (m_objTitle) m_objTitle->SetActive(false);
  if (m_feverUI) m_feverUI->alpha = 0;
  if (m_progressFever) m_progressFever->gameObject().SetActive(false);
}

void FeverControl::OnFrame() {
  if (m_bIsHide) return;
  m_fHideTimer += engine().time().deltaTime;
  if (m_fHideTimer > m_fHideDuration) {
    m_bIsHide = true;
    m_fHideTimer = 0;
    StartRoutine(FeverUIAlpha(0, 0.5f));
  }
}

void FeverControl::UpdateProgress(float value) {
  m_bIsHide = false;
  m_fHideTimer = 0;
  StartRoutine(FeverUIAlpha(1, 0.1f));
  if (value == 1.0f && !m_bIsFever) {
    m_bIsFever = true;
    ShowTile();
    StartRoutine(ShowMask_());
  }
  StartRoutine(ShowProgress(m_progressNormal, value));
}

fw::Routine FeverControl::FeverUIAlpha(float alpha, float duration) {
  if (!m_feverUI) co_return;
  const float start = m_feverUI->alpha;
  for (float timer = 0; timer < duration;) {
    timer += engine().time().deltaTime;
    if (m_feverUI) m_feverUI->alpha = fw::Mathf::Lerp(start, alpha, timer / duration);
    co_await fw::WaitForEndOfFrame();
  }
  if (m_feverUI) m_feverUI->alpha = alpha;
}

fw::Routine FeverControl::ShowProgress(fw::Ref<fw::Image> img, float progress) {
  constexpr float kDuration = 0.3f;
  auto setBoth = [this](float v) {
    if (m_progressNormal) m_progressNormal->SetFillAmount(v);
    if (m_progressFever) m_progressFever->SetFillAmount(v);
  };
  const float start = img ? img->fillAmount : 0.0f;
  float timer = 0;
  do {
    timer += engine().time().unscaledDeltaTime;
    if (timer > 0) setBoth(start + (timer / kDuration) * (progress - start));
    co_await fw::WaitForEndOfFrame();
  } while (timer < kDuration);
  setBoth(progress);
  if (m_progressNormal) m_progressNormal->gameObject().SetActive(!m_bIsFever);
  if (m_progressFever) m_progressFever->gameObject().SetActive(m_bIsFever);
}

void FeverControl::ShowTile() {
  fw::GameObject* title = m_objTitle.get();
  if (!title) return;
  auto& tweens = fw::Tweens::Of(engine());
  fw::Transform& t = title->transform();
  t.SetLocalScale(fw::Vector3::zero());
  title->SetActive(true);
  fw::Ref<fw::Transform> ref = t;
  tweens.ScaleTo(t, 1.2f, 0.3f).OnComplete([ref, &tweens] {
    if (!ref) return;
    tweens.ScaleTo(*ref, 1.0f, 0.3f).OnComplete([ref, &tweens] {
      if (ref) tweens.ScaleTo(*ref, 0.0f, 0.5f).SetDelay(0.3f);
    });
  });
}

void FeverControl::ShowMask() {
  StartRoutine(ShowMask_());
}

fw::Routine FeverControl::ShowMask_() {
  if (!m_feverMask) co_return;
  m_feverMask->alpha = 1;
  m_feverMask->gameObject().SetActive(true);
  co_await fw::WaitForSeconds(1.5f);
  for (float timer = 0; timer < 1;) {
    timer += engine().time().deltaTime;
    if (m_feverMask) m_feverMask->alpha = fw::Mathf::Lerp(1, 0, timer / 1);
    co_await fw::WaitForEndOfFrame();
  }
  if (m_feverMask) m_feverMask->gameObject().SetActive(false);
}

}  // namespace fuseway
