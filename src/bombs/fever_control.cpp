// The fever meter. See fever_control.h. The fill is animated in unscaled time so a slowed game
// still shows the count at once; the fades use game time.
#include "bombs/fever_control.h"

#include "platform/tween/tween.h"

namespace fuseway {

void FeverControl::Reflect(fw::TypeBuilder<FeverControl>& t) {
  t.Field("m_feverUI", &FeverControl::feverUI)
      .Field("m_progressNormal", &FeverControl::progressNormal)
      .Field("m_progressFever", &FeverControl::progressFever)
      .Field("m_objTitle", &FeverControl::title)
      .Field("m_feverMask", &FeverControl::feverMask)
      .Field("m_fHideDuration", &FeverControl::hideDuration)
      .Field("m_fHideTimer", &FeverControl::hideTimer)
      .Field("m_bIsHide", &FeverControl::isHidden)
      .Field("m_bIsFever", &FeverControl::isFever)
      .Op("UpdateProgress", &FeverControl::UpdateProgress)
      .Op("ShowTile", &FeverControl::ShowTile)
      .Op("ShowMask", &FeverControl::ShowMask);
}

// The meter starts transparent. As isHidden is true from the start, OnFrame does nothing until the
// first UpdateProgress.
void FeverControl::OnFirstFrame() {
  if (title) title->SetActive(false);
  if (feverUI) feverUI->alpha = 0;
  if (progressFever) progressFever->gameObject().SetActive(false);
}

void FeverControl::OnFrame() {
  if (isHidden) return;
  hideTimer += engine().time().deltaTime;
  if (hideTimer > hideDuration) {
    // Set before the fade starts, so the early return above keeps later frames from starting
    // another.
    isHidden = true;
    hideTimer = 0;
    StartRoutine(FeverUIAlpha(0, 0.5f));
  }
}

void FeverControl::UpdateProgress(float value) {
  isHidden = false;
  hideTimer = 0;
  StartRoutine(FeverUIAlpha(1, 0.1f));
  // The exact comparison works because a full meter is 6 / 6, which is exactly 1. Nothing here
  // clears isFever, so the title and the flash play once.
  if (value == 1.0f && !isFever) {
    isFever = true;
    ShowTile();
    StartRoutine(ShowMaskRoutine());
  }
  StartRoutine(ShowProgress(progressNormal, value));
}

fw::Routine FeverControl::FeverUIAlpha(float alpha, float duration) {
  if (!feverUI) co_return;
  // Starting from the current alpha lets a fade that begins in the middle of another go on without
  // a jump.
  const float start = feverUI->alpha;
  for (float timer = 0; timer < duration;) {
    timer += engine().time().deltaTime;
    if (feverUI) feverUI->alpha = fw::Mathf::Lerp(start, alpha, timer / duration);
    co_await fw::WaitForEndOfFrame();
  }
  if (feverUI) feverUI->alpha = alpha;
}

fw::Routine FeverControl::ShowProgress(fw::Ref<fw::Image> img, float progress) {
  constexpr float kDuration = 0.3f;
  // Both bars get every value, so the fever bar already has the right fill when it replaces the
  // normal one.
  auto setBoth = [this](float v) {
    if (progressNormal) progressNormal->SetFillAmount(v);
    if (progressFever) progressFever->SetFillAmount(v);
  };
  const float start = img ? img->fillAmount : 0.0f;
  float timer = 0;
  do {
    timer += engine().time().unscaledDeltaTime;
    // Filling from 0.5 to 1 gives 0.75 after 0.15 s. The fraction is not clamped and the last step
    // can run past the target; the write after the loop sets the exact value.
    if (timer > 0) setBoth(start + (timer / kDuration) * (progress - start));
    co_await fw::WaitForEndOfFrame();
  } while (timer < kDuration);
  setBoth(progress);
  // The bars are swapped only after the fill, so the normal bar is seen reaching full first.
  if (progressNormal) progressNormal->gameObject().SetActive(!isFever);
  if (progressFever) progressFever->gameObject().SetActive(isFever);
}

// Chains three tweens: up to 1.2, back to 1, then after a 0.3 s hold down to 0, about 1.4 s in
// all. Each callback tests the reference because the banner may be gone by then.
void FeverControl::ShowTile() {
  fw::GameObject* banner = title.get();
  if (!banner) return;
  auto& tweens = fw::Tweens::Of(engine());
  fw::Transform& t = banner->transform();
  t.SetLocalScale(fw::Vector3::zero());
  banner->SetActive(true);
  fw::Ref<fw::Transform> ref = t;
  tweens.ScaleTo(t, 1.2f, 0.3f).OnComplete([ref, &tweens] {
    if (!ref) return;
    tweens.ScaleTo(*ref, 1.0f, 0.3f).OnComplete([ref, &tweens] {
      if (ref) tweens.ScaleTo(*ref, 0.0f, 0.5f).SetDelay(0.3f);
    });
  });
}

void FeverControl::ShowMask() {
  StartRoutine(ShowMaskRoutine());
}

// Holds the overlay at full for 1.5 s, then fades it over 1 s. The mask is tested again after each
// wait, as it can disappear meanwhile.
fw::Routine FeverControl::ShowMaskRoutine() {
  if (!feverMask) co_return;
  feverMask->alpha = 1;
  feverMask->gameObject().SetActive(true);
  co_await fw::WaitForSeconds(1.5f);
  for (float timer = 0; timer < 1;) {
    timer += engine().time().deltaTime;
    if (feverMask) feverMask->alpha = fw::Mathf::Lerp(1, 0, timer / 1);
    co_await fw::WaitForEndOfFrame();
  }
  if (feverMask) feverMask->gameObject().SetActive(false);
}

}  // namespace fuseway
