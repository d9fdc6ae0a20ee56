// The first-run hints: each shows once, at its moment, is remembered in the store, and never comes
// back once seen, not in the next level, not after the game starts again on the same store; none
// of them takes a touch.
#include "bombs/fever_control.h"
#include "play_screens.h"
#include "ui/play_ui.h"
#include "ui/run_hints.h"

namespace fuseway {

namespace {

using ui_test::PlayScreens;
using Hints = PlayScreens;

RunHints& HintsOf(Hints& t) {
  return *t.Obj("HUD/Hints").GetComponent<RunHints>();
}

/// Runs frames until `hint` is up (at most `frames`); the frames it took, or -1.
int RunUntilShown(Hints& t, int hint, int frames) {
  for (int i = 0; i < frames; ++i) {
    if (HintsOf(t).showing == hint) return i;
    t.w.Run(1);
  }
  return -1;
}

TEST_F(Hints, EachShowsOnceAtItsMomentAndNeverAgainAfterARestart) {
  Start();
  RunHints& hints = HintsOf(*this);
  Tap("HUD/Tip/TipText/StartButton");
  w.Run(40);
  EXPECT_EQ(hints.seen, 0) << "nothing before the run";
  EXPECT_FALSE(Shown("HUD/Hints/Bubble"));
  w.engine().input().QueueAction(fw::InputAction::Submit);
  w.Run(2);
  ASSERT_EQ(GameManager::instance->gp, GamePhase::Play);

  // Level 1 opens with bombs on the road, then the first wall.
  ASSERT_GE(RunUntilShown(*this, RunHints::kBomb, 120), 0);
  EXPECT_TRUE(Shown("HUD/Hints/Bubble"));
  EXPECT_EQ(Obj("HUD/Hints/Bubble/Text").GetComponent<fw::Text>()->text, hints.bombText);
  EXPECT_EQ(prefs().GetInt(G::kHintsSeen, 0), 1) << "stored as it shows";
  // Over the bubble a touch is a touch of the run, not of a control.
  const auto at = w.engine().ScreenCenterOf(Obj("HUD/Hints/Bubble"));
  ASSERT_TRUE(at);
  EXPECT_EQ(w.engine().GetModule<fw::CanvasModule>()->TargetAt(*at), nullptr);

  ASSERT_GE(RunUntilShown(*this, RunHints::kWall, 600), 0);
  EXPECT_EQ(prefs().GetInt(G::kHintsSeen, 0), 3);
  w.Run(200);
  GameManager::instance->playUI->feverControl->UpdateProgress(1);  // six bombs carried
  ASSERT_GE(RunUntilShown(*this, RunHints::kFever, 300), 0);
  EXPECT_EQ(prefs().GetInt(G::kHintsSeen, 0), 7);
  w.Run(300);
  EXPECT_FALSE(Shown("HUD/Hints/Bubble")) << "a hint goes after its time";

  // The game starts again on the same store: a whole run, and no hint.
  Start();
  EXPECT_EQ(HintsOf(*this).seen, 7);
  StartRun();
  GameManager::instance->playUI->feverControl->UpdateProgress(1);
  for (int i = 0; i < 900; ++i) {
    w.Run(1);
    ASSERT_EQ(HintsOf(*this).showing, -1) << "frame " << i;
    ASSERT_FALSE(Shown("HUD/Hints/Bubble"));
  }
}

TEST_F(Hints, OneSeenBeforeStaysAwayWhileTheOthersStillShow) {
  Start([](fw::Preferences& p) { p.SetInt(G::kHintsSeen, 1); });  // the bomb hint seen
  StartRun();
  EXPECT_EQ(RunUntilShown(*this, RunHints::kBomb, 120), -1);
  EXPECT_GE(RunUntilShown(*this, RunHints::kWall, 600), 0);
}

TEST_F(Hints, AStoredValueOutOfRangeCountsAsTheNearestInRange) {
  Start([](fw::Preferences& p) { p.SetInt(G::kHintsSeen, 99); });
  EXPECT_EQ(HintsOf(*this).seen, 7) << "the nearest value in range";
}

}  // namespace

}  // namespace fuseway
