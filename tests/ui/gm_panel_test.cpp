// The hidden level panel: its range from the scene's level roots, the step buttons and slider at
// their ends, the go button, and the camera buttons.
#include "ui/gm_panel.h"
#include "camera/camera_manager.h"
#include "play_screens.h"

namespace fuseway {

namespace {

using ui_test::PlayScreens;

class LevelPanel : public PlayScreens {
 protected:
  GMPanel& Open(int level) {
    Start([&](fw::Preferences& p) { p.SetInt(G::kLevel, level); });
    Tap("HUD/Tip/DebugOpener");
    return *Obj("GMPanel").GetComponent<GMPanel>();
  }
  std::string caption() { return Obj("GMPanel/Card/LevelText").GetComponent<fw::Text>()->text; }
  fw::Slider& slider() { return *Obj("GMPanel/Card/Slider").GetComponent<fw::Slider>(); }
  fw::Color buttonColor(int i) {
    return Obj(i == 0 ? "GMPanel/Card/Camera1Button" : "GMPanel/Card/Camera2Button")
        .GetComponent<fw::Image>()
        ->color;
  }
  int roots() { return static_cast<int>(GameScene::instance->levels.size()); }
};

const fw::Color kRed(1, 0, 0, 1), kWhite(1, 1, 1, 1);

TEST_F(LevelPanel, OpensOnTheCurrentLevelWithinTwiceTheLevelRoots) {
  fw::test::LogCapture log;
  GMPanel& panel = Open(2);
  ASSERT_TRUE(Shown("GMPanel"));
  EXPECT_EQ(panel.maxLevel, 2 * roots());
  EXPECT_EQ(panel.currentLevel, 2);
  EXPECT_EQ(caption(), "前往Level 2");
  EXPECT_FLOAT_EQ(slider().value, 2.0f / static_cast<float>(panel.maxLevel));
  EXPECT_TRUE(log.Contains("currentLevel 2"));

  // Past the range: the panel opens at its top, with the slider full.
  GMPanel& far = Open(25);
  EXPECT_EQ(far.currentLevel, far.maxLevel);
  EXPECT_EQ(slider().value, 1.0f);
  EXPECT_EQ(caption(), "前往Level " + std::to_string(far.maxLevel));
  EXPECT_TRUE(log.Contains("currentLevel 25"));
}

TEST_F(LevelPanel, StepsAndTheSliderStayWithinOneAndTheTop) {
  GMPanel& panel = Open(1);
  Tap("GMPanel/Card/ReduceButton");
  EXPECT_EQ(panel.currentLevel, 1);
  for (int i = 0; i < panel.maxLevel + 2; ++i) Tap("GMPanel/Card/AddButton");
  EXPECT_EQ(panel.currentLevel, panel.maxLevel);
  EXPECT_EQ(slider().value, 1.0f);
  Tap("GMPanel/Card/ReduceButton");
  EXPECT_EQ(panel.currentLevel, panel.maxLevel - 1);
  EXPECT_EQ(caption(), "前往Level " + std::to_string(panel.maxLevel - 1));

  // The slider's value is a fraction of the top level, rounded half to even, never below 1.
  const int top = panel.maxLevel;
  // Twice the number of level roots; the tie cases below are exact fractions of it.
  ASSERT_EQ(top % 6, 0);
  const struct {
    float value;
    int level;
  } cases[] = {{0, 1},          {0.01f, 1},      {1, top},
               {1.5f / top, 2}, {4.5f / top, 4}, {0.5f, top / 2}};  // 1.5 and 4.5: to even
  for (const auto& c : cases) {
    slider().SetValue(c.value);
    EXPECT_EQ(panel.currentLevel, c.level) << c.value;
    EXPECT_EQ(caption(), "前往Level " + std::to_string(c.level));
  }
}

TEST_F(LevelPanel, GoStoresTheLevelAndReloadsOntoItsRoot) {
  GMPanel& panel = Open(1);
  for (int i = 0; i < 4; ++i) Tap("GMPanel/Card/AddButton");
  ASSERT_EQ(panel.currentLevel, 5);
  Tap("GMPanel/Card/GoButton");
  w.Run(1);
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(prefs().GetInt(G::kLevel, 0), 5);
  EXPECT_EQ(GameManager::instance->curLevel, 5);
  // Level 5 cycles back onto the roots: root (5 - 1) mod N.
  const int n = roots();
  for (int i = 0; i < n; ++i) {
    const fw::GameObject& root = *GameScene::instance->levels[static_cast<size_t>(i)];
    EXPECT_EQ(root.activeSelf(), i == (5 - 1) % n) << i;
    EXPECT_EQ(root.awaitingContents(), i != (5 - 1) % n) << "only the level played is built " << i;
  }
  EXPECT_FALSE(Shown("GMPanel")) << "a fresh scene, the panel hidden again";
}

TEST_F(LevelPanel, CameraButtonsSwitchAtOnceAndIgnoreTheStoredType) {
  Open(1);
  EXPECT_EQ(buttonColor(0), kRed);
  EXPECT_EQ(buttonColor(1), kWhite);
  Tap("GMPanel/Card/Camera2Button");
  EXPECT_EQ(prefs().GetInt(G::kCameraType, 0), 2);
  EXPECT_EQ(CameraManager::instance->cameraType, 2);
  EXPECT_EQ(buttonColor(0), kWhite);
  EXPECT_EQ(buttonColor(1), kRed);

  // The stored type again: no update and no recolouring, even of buttons tinted by hand.
  Obj("GMPanel/Card/Camera1Button").GetComponent<fw::Image>()->color = kRed;
  int writes = 0;
  w.engine().OnPreferenceWritten(
      [&](const std::string& key, const fw::Json&) { writes += key == G::kCameraType; });
  Tap("GMPanel/Card/Camera2Button");
  EXPECT_EQ(writes, 0);
  EXPECT_EQ(buttonColor(0), kRed);
  Tap("GMPanel/Card/CloseButton");
  EXPECT_FALSE(Shown("GMPanel"));
}

}  // namespace

}  // namespace fuseway
