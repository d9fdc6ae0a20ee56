// The result screen in the real play scene: which panel shows, and that one press per screen
// takes effect however fast the presses come.
#include "play_screens.h"
#include "ui/result_ui.h"

namespace fuseway {

namespace {

using ui_test::PlayScreens;
using ResultScreen = PlayScreens;

TEST_F(ResultScreen, ShowsThePanelOfTheOutcomeOverTheMask) {
  Start();
  EXPECT_FALSE(Shown("Result"));
  const struct {
    bool success;
    const char* shown;
    const char* hidden;
  } cases[] = {{true, "Result/SuccessPanel", "Result/FailPanel"},
               {false, "Result/FailPanel", "Result/SuccessPanel"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.success);
    Start();
    GameManager::instance->ShowResult(c.success);
    w.Run(1);
    EXPECT_TRUE(Shown("Result/ResultMask"));
    EXPECT_TRUE(Shown(c.shown));
    EXPECT_FALSE(Shown(c.hidden));
    EXPECT_EQ(Taps(), c.success ? 1 : 2) << "the game manager plays the tap first";
    // The caption is the level's reward from the level table (level 1: 60).
    if (c.success) {
      EXPECT_EQ(Obj("Result/SuccessPanel/RewardBar/RewardText").GetComponent<fw::Text>()->text,
                "+60");
    }
  }
  // Showing it adds nothing.
  EXPECT_EQ(G::dc.GetMoney(), 0);
}

TEST_F(ResultScreen, TwoQuickPressesOnNextLoadOnceAndAdvanceOneLevel) {
  Start([](fw::Preferences& p) { p.SetInt(G::kLevel, 3); });
  GameManager::instance->ShowResult(true);
  w.Run(1);
  const int tapsBefore = Taps();
  const double pressed = Now() + 2.0 / 60;  // the click lands on the release frame, the second
  Tap("Result/SuccessPanel/NextButton");
  Tap("Result/SuccessPanel/NextButton");
  EXPECT_EQ(Taps(), tapsBefore) << "the next button's tap comes with the level change";
  w.Run(30);
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(prefs().GetInt(G::kLevel, 0), 4);
  EXPECT_EQ(GameManager::instance->curLevel, 4);
  ASSERT_EQ(Taps(), tapsBefore + 1);
  EXPECT_NEAR(sounds.back().time - pressed, 0.3, 1.5 / 60);
}

TEST_F(ResultScreen, TheFirstAcceptedPressWins) {
  // Retry then next within the delay: the retry's reload, on the same level, with its tap at once.
  Start([](fw::Preferences& p) { p.SetInt(G::kLevel, 2); });
  GameManager::instance->ShowResult(false);
  w.Run(1);
  ResultUI& result = *GameManager::instance->resultUI;
  int taps = Taps();
  result.RetryBtnOnClick();
  result.NextBtnOnClick();
  w.Run(1);
  EXPECT_EQ(Taps(), taps + 1);
  w.Run(30);
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(prefs().GetInt(G::kLevel, 0), 2);

  // Next then retry: the level advances once the delay is over, and the retry is ignored.
  GameManager::instance->ShowResult(true);
  w.Run(1);
  ResultUI& again = *GameManager::instance->resultUI;
  EXPECT_FALSE(again.isBtnClick) << "a reloaded screen takes presses again";
  taps = Taps();
  again.NextBtnOnClick();
  again.RetryBtnOnClick();
  w.Run(10);
  EXPECT_EQ(Taps(), taps);
  EXPECT_EQ(loads, 1);
  w.Run(20);
  EXPECT_EQ(loads, 2);
  EXPECT_EQ(prefs().GetInt(G::kLevel, 0), 3);
}

}  // namespace

}  // namespace fuseway
