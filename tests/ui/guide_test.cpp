// The completion guide: one flash at a time, and where the flashes land.
#include "play_screens.h"
#include "ui/complete_guide.h"
#include "ui/play_ui.h"

namespace fuseway {

namespace {

using ui_test::PlayScreens;
using Guide = PlayScreens;

TEST_F(Guide, TheOverlayOpensTheGuideAndEachPressFlashesItOnce) {
  Start();
  Tap("Menu/HelpButton");
  ASSERT_TRUE(Shown("CompleteGuide"));
  EXPECT_FALSE(GameManager::instance->isMaskUI) << "touches on the guide still reach the game";
  CompleteGuide& guide = *GameManager::instance->playUI->completeGuide;
  EXPECT_TRUE(guide.image->enabled()) << "shown where it stands until the first press";

  Tap("CompleteGuide/TapArea");
  EXPECT_TRUE(guide.isClicked);
  // Kept as a copy, because an accepted press moves the image: an equal position later means the
  // press was dropped.
  const fw::Vector3 first = guide.transform().localPosition();
  // A tap takes two frames, press then release, so the second release comes six frames after the
  // first: 6 / 60 = 0.1 s.
  w.Run(4);  // 0.1 s after the first press
  Tap("CompleteGuide/TapArea");
  EXPECT_EQ(guide.transform().localPosition(), first) << "ignored during the flash";
  // Thirteen frames since the first release, about 0.217 s, just past the flash.
  w.Run(7);  // 0.2 s: the image goes out, presses count again
  EXPECT_FALSE(guide.image->enabled());
  EXPECT_FALSE(guide.isClicked);
  Tap("CompleteGuide/TapArea");
  EXPECT_TRUE(guide.image->enabled());
  EXPECT_NE(guide.transform().localPosition(), first);

  Tap("CompleteGuide/CloseButton");
  EXPECT_FALSE(Shown("CompleteGuide"));
  EXPECT_TRUE(guide.isStopped);
  EXPECT_TRUE(GameManager::instance->isMaskUI);
}

TEST_F(Guide, FlashesLieInTheDiscBelowTheParentAndTiltAtMostSixtyDegrees) {
  // w is the disc's radius, a sixth of the width in whole pixels: 1081 / 6 gives 180.
  const struct {
    int width;
    float w;
  } screens[] = {{1080, 180}, {540, 90}, {1081, 180}};
  for (const auto& s : screens) {
    SCOPED_TRACE(s.width);
    w.engine().screen() = {s.width, s.width * 16 / 9};
    Start();
    GameManager::instance->playUI->ShowCompleteGuide();
    CompleteGuide& guide = *GameManager::instance->playUI->completeGuide;
    guide.Show();
    float lowest = 0, leftmost = 0, steepest = 0;
    for (int i = 0; i < 200; ++i) {
      guide.ClickShow();
      const fw::Vector3 p = guide.transform().localPosition();
      // The disc's centre is w below the parent's origin, so y runs from -2w to 0.
      EXPECT_LE((fw::Vector2(p.x, p.y) - fw::Vector2(0, -s.w)).magnitude(), s.w + 1e-3f);
      EXPECT_EQ(p.z, 0);
      float angle = guide.transform().localEulerAngles().z;
      // Euler angles may read 0 to 360: a tilt of -60 comes back as 300, and 300 - 360 restores
      // it.
      if (angle > 180) angle -= 360;
      EXPECT_LE(std::abs(angle), 60.0f + 1e-3f);
      lowest = std::min(lowest, p.y);
      leftmost = std::min(leftmost, p.x);
      steepest = std::max(steepest, std::abs(angle));
      // Outlasts the 0.2 s flash, or the next ClickShow would be ignored and the same spot
      // measured twice.
      w.Run(13);
    }
    // The whole disc is used, not some corner of it.
    EXPECT_LT(lowest, -1.8f * s.w);
    EXPECT_LT(leftmost, -0.8f * s.w);
    EXPECT_GT(steepest, 55.0f);
  }
}

}  // namespace

}  // namespace fuseway
