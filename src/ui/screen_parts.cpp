/*
 * Animates interface elements frame by frame from unscaled time. The two fades share Approach,
 * which moves an alpha linearly and stops exactly on its target, so their equality tests can end
 * the work. HideUnderDialogs and FocusRing work out what they want anew in each late frame,
 * ScreenFade heads for a stored target, and MoneyCounter and Sway derive their value from elapsed
 * time.
 */
#include "ui/screen_parts.h"

#include <algorithm>
#include <cmath>

#include "data/g.h"

namespace fuseway {

namespace {

/// Moves `value` towards `target` by the share of a fade of `seconds` that `dt` covers.
float Approach(float value, float target, float dt, float seconds) {
  // A 0.15 s fade with frames of 0.03 s moves 0.2 a frame, so a full fade takes about five; zero
  // seconds covers the whole 0..1 range at once.
  const float step = seconds > 0 ? dt / seconds : 1.0f;
  return value < target ? std::min(target, value + step) : std::max(target, value - step);
}

}  // namespace

// ---- HideUnderDialogs ---------------------------------------------------------------------------

bool HideUnderDialogs::DialogOpen() const {
  return std::any_of(dialogs.begin(), dialogs.end(),
                     [](const fw::Ref<fw::GameObject>& d) { return d && d->activeInHierarchy(); });
}

void HideUnderDialogs::OnLateFrame() {
  auto* group = GetComponent<fw::CanvasGroup>();
  if (!group) return;
  const float target = DialogOpen() ? 0.0f : 1.0f;
  if (group->alpha != target)
    group->alpha = Approach(group->alpha, target, engine().time().unscaledDeltaTime, fadeTime);
}

// ---- FocusRing ----------------------------------------------------------------------------------

void FocusRing::OnLateFrame() {
  auto* canvasModule = engine().GetModule<fw::CanvasModule>();
  auto* image = GetComponent<fw::Image>();
  auto* rt = GetComponent<fw::RectTransform>();
  auto* canvas = gameObject().GetComponentInParent<fw::Canvas>();
  // Nobody draws this frame (a headless run nobody watches): no layout just for the ring.
  if (!canvasModule || !image || !rt || !canvas || canvasModule->layoutStale()) return;
  fw::Button* button = canvasModule->PrimaryButton();
  target = button;
  auto* brt = button ? button->GetComponent<fw::RectTransform>() : nullptr;
  image->SetEnabled(brt != nullptr);
  if (!brt) return;
  // Starts inside out, so the first corner sets both bounds; the box then encloses the button even
  // if it is rotated.
  fw::Vector2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
  for (const fw::Vector2 c : brt->ScreenCorners()) {
    lo = {std::min(lo.x, c.x), std::min(lo.y, c.y)};
    hi = {std::max(hi.x, c.x), std::max(hi.y, c.y)};
  }
  const float scale = std::max(canvas->scaleFactor(), 1e-6f);
  const fw::Screen& screen = engine().screen();
  // 1 - cos runs from 0 to 2, so this runs from 0 to pulse: the ring swells outward from its
  // margin and never shrinks inside it.
  const float breathe =
      pulse * 0.5f *
      (1 - std::cos(static_cast<float>(engine().time().unscaledTime) * rate * 2 * fw::Mathf::PI));
  const float grow = 2 * (margin + breathe);
  // With anchors and pivot all at the centre, the position is an offset from the parent's centre
  // and sizeDelta is the full size.
  rt->anchorMin = rt->anchorMax = rt->pivot = {0.5f, 0.5f};
  // Turns screen pixels into canvas units: corners at x 600 and 800 on a screen 1000 wide at scale
  // 2 give (700 - 500) / 2 = 100.
  rt->anchoredPosition = {
      ((lo.x + hi.x) * 0.5f - static_cast<float>(screen.width) * 0.5f) / scale,
      ((lo.y + hi.y) * 0.5f - static_cast<float>(screen.height) * 0.5f) / scale};
  rt->sizeDelta = {(hi.x - lo.x) / scale + grow, (hi.y - lo.y) / scale + grow};
}

// ---- ScreenFade ---------------------------------------------------------------------------------

void ScreenFade::OnCreate() {
  // A scene begins covered and clears: the other half of the dip the last scene began.
  if (auto* image = GetComponent<fw::Image>()) image->color.a = 1;
  target = 0;
}

float ScreenFade::opacity() const {
  const auto* image = GetComponent<fw::Image>();
  return image ? image->color.a : 0.0f;
}

void ScreenFade::OnLateFrame() {
  auto* image = GetComponent<fw::Image>();
  if (!image || image->color.a == target) return;
  image->color.a = Approach(image->color.a, target, engine().time().unscaledDeltaTime, duration);
}

// ---- MoneyCounter -------------------------------------------------------------------------------

void MoneyCounter::Show(fw::Text* label, int amount) {
  if (!label) return;
  if (auto* counter = label->GetComponent<MoneyCounter>())
    counter->CountTo(amount);
  else
    label->text = G::FormatNum(amount);
}

void MoneyCounter::CountTo(int amount) {
  // A new amount during a count starts from the number on show, so the label doesn't jump. The
  // first amount begins with its time already used up and is written at once.
  from_ = started_ ? shown_ : amount;
  to_ = amount;
  elapsed_ = started_ ? 0.0f : duration;
  started_ = true;
  Write(started_ && elapsed_ < duration ? from_ : to_);
}

void MoneyCounter::OnFrame() {
  if (!started_ || elapsed_ >= duration) return;
  elapsed_ += engine().time().unscaledDeltaTime;
  const float t = std::clamp(duration > 0 ? elapsed_ / duration : 1.0f, 0.0f, 1.0f);
  // Halfway through, this is 1 - 0.125 = 0.875, so a count from 100 to 200 shows 188.
  const float eased = 1 - (1 - t) * (1 - t) * (1 - t);  // fast at first, settling on the amount
  Write(t >= 1 ? to_
               : from_ + static_cast<int>(std::lround(static_cast<double>(to_ - from_) * eased)));
}

void MoneyCounter::Write(int shown) {
  shown_ = shown;
  if (auto* label = GetComponent<fw::Text>()) label->text = G::FormatNum(shown);
}

// ---- Sway ---------------------------------------------------------------------------------------

void Sway::OnEnable() {
  auto* rt = GetComponent<fw::RectTransform>();
  if (!rt) return;
  // The centre is taken once: a later enable may find the element in mid-slide, and reading it
  // again would shift the track.
  if (!placed_) centre_ = rt->anchoredPosition.x;
  placed_ = true;
  since_ = engine().time().unscaledTime;
}

void Sway::OnFrame() {
  auto* rt = GetComponent<fw::RectTransform>();
  if (!rt) return;
  const double t = engine().time().unscaledTime - since_;
  rt->anchoredPosition.x =
      centre_ +
      reach * static_cast<float>(std::sin(t * rate * 2 * static_cast<double>(fw::Mathf::PI)));
}

}  // namespace fuseway
