// The fever meter from the real template: fills, the one fever switch per level, the title pop,
// the flash, and the idle fade.
#include "bombs/fever_control.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "bombs_fixture.h"
#include "platform/ui/ui.h"

namespace fuseway {

namespace bombs_test {
namespace {

class Meter : public BombWorld {
 protected:
  void SetUp() override {
    BombWorld::SetUp();
    w.AddScene("Hud", R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"},
        {"type": "RectTransform", "sizeDelta": [1080, 1920]}],
        "children": [{"template": "UI/FeverMeter"}]}]})");
    const fw::Status s = w.Load("Hud");
    ASSERT_TRUE(s.ok()) << s.message();
    w.Run(1);
    meter = w.Find("Canvas/FeverMeter")->GetComponent<FeverControl>();
  }
  float alpha() const { return meter->feverUI->alpha; }
  float fill() const { return meter->progressNormal->fillAmount; }
  bool feverBarShown() const { return meter->progressFever->gameObject().activeSelf(); }
  float titleScale() const { return meter->title->transform().localScale().x; }

  FeverControl* meter = nullptr;
};

TEST_F(Meter, StartsHidden) {
  EXPECT_EQ(alpha(), 0);
  EXPECT_TRUE(meter->isHidden);
  EXPECT_FALSE(meter->title->activeSelf());
  EXPECT_FALSE(feverBarShown());
  EXPECT_FALSE(meter->feverMask->gameObject().activeSelf());
}

TEST_F(Meter, SixPickupsFillItAndTheSixthSwitchesToFeverOnce) {
  for (int n = 1; n <= 5; ++n) {
    meter->UpdateProgress(std::min(n / 6.0f, 1.0f));
    w.Run(9);  // 0.15 s: half-way through the fill
    EXPECT_GT(fill(), (n - 1) / 6.0f) << n;
    EXPECT_LT(fill(), n / 6.0f) << n;
    w.Run(12);
    EXPECT_FLOAT_EQ(fill(), n / 6.0f) << n;
    EXPECT_FLOAT_EQ(meter->progressFever->fillAmount, n / 6.0f) << "both bars follow";
    EXPECT_EQ(alpha(), 1);
    EXPECT_FALSE(meter->isFever);
  }
  meter->UpdateProgress(1);
  EXPECT_TRUE(meter->isFever);
  EXPECT_TRUE(meter->title->activeSelf());
  EXPECT_TRUE(meter->feverMask->gameObject().activeSelf());
  EXPECT_EQ(meter->feverMask->alpha, 1);
  // Title: up to 1.2 in 0.3 s, down to 1 in 0.3 s, and after 0.3 s more, to nothing in 0.5 s.
  float peak = 0;
  for (int f = 0; f < 36; ++f) {
    w.Run(1);
    peak = std::max(peak, titleScale());
  }
  EXPECT_NEAR(peak, 1.2f, 1e-4f);
  EXPECT_NEAR(titleScale(), 1.0f, 1e-4f);
  EXPECT_TRUE(feverBarShown());
  EXPECT_FALSE(meter->progressNormal->gameObject().activeSelf());
  w.Run(50);
  EXPECT_EQ(titleScale(), 0);
  EXPECT_TRUE(meter->title->activeSelf()) << "left active at zero scale";
  // Flash: full for 1.5 s, then fades over 1 s and goes away.
  EXPECT_EQ(meter->feverMask->alpha, 1);
  w.Run(10);
  EXPECT_LT(meter->feverMask->alpha, 1);
  w.Run(60);
  EXPECT_FALSE(meter->feverMask->gameObject().activeSelf());

  // A seventh pickup: still full, no second title or flash; a throw shows 5/6 on the fever bar.
  meter->UpdateProgress(1);
  EXPECT_FALSE(meter->feverMask->gameObject().activeSelf());
  EXPECT_EQ(titleScale(), 0);
  meter->UpdateProgress(5 / 6.0f);
  w.Run(20);
  EXPECT_FLOAT_EQ(meter->progressFever->fillAmount, 5 / 6.0f);
  EXPECT_TRUE(feverBarShown());
}

TEST_F(Meter, OnlyExactlyOneReachesFever) {
  meter->UpdateProgress(0.9999f);
  w.Run(20);
  EXPECT_FALSE(meter->isFever);
  EXPECT_FALSE(meter->title->activeSelf());
  EXPECT_FALSE(feverBarShown());
  EXPECT_TRUE(meter->progressNormal->gameObject().activeSelf());
}

TEST_F(Meter, FadesOutAfterOneAndAHalfSecondsWithoutAChange) {
  meter->UpdateProgress(0.5f);
  w.Run(8);
  EXPECT_EQ(alpha(), 1) << "faded in within 0.1 s";
  w.Run(84);  // about 1.52 s after the change: the fade-out has begun
  EXPECT_TRUE(meter->isHidden);
  EXPECT_LT(alpha(), 1);
  w.Run(31);
  EXPECT_EQ(alpha(), 0);
  // A change just after a fade-out began: both fades run, and the longer fade-out ends last.
  meter->UpdateProgress(0.6f);
  w.Run(92);
  ASSERT_TRUE(meter->isHidden);
  meter->UpdateProgress(0.7f);
  w.Run(8);
  EXPECT_LT(alpha(), 1);
  w.Run(30);
  EXPECT_EQ(alpha(), 0);
  EXPECT_FALSE(meter->isHidden) << "the idle timer runs again";
}

}  // namespace
}  // namespace bombs_test

}  // namespace fuseway
