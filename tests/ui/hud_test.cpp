// The play screen's controls around a run: the menu (settings, shop, help) goes when PLAY is
// pressed, so no tap on it can start the run behind an open panel, and stays away over the result,
// whose own buttons are the only way on (a tap on the shop there would leave the result behind);
// the test controls exist only in developer mode.
#include "play_screens.h"

namespace fuseway {

namespace {

using ui_test::PlayScreens;
using Hud = PlayScreens;

constexpr const char* kMenu[] = {"Menu/SettingsButton", "Menu/ShopButton", "Menu/HelpButton"};
constexpr const char* kTestControls[] = {"HUD/TestFlyMoney", "HUD/TestToast",
                                         "HUD/TestHapticsFeedback", "HUD/Tip/DebugOpener"};

TEST_F(Hud, TheMenuLeavesWithPlayAndStaysAwayOverTheResult) {
  for (const bool success : {true, false}) {
    SCOPED_TRACE(success);
    Start();
    for (const char* c : kMenu) EXPECT_TRUE(Shown(c)) << c;
    Tap("HUD/Tip/TipText/StartButton");
    for (const char* c : kMenu) EXPECT_FALSE(Shown(c)) << c;
    GameManager::instance->ShowResult(success);
    w.Run(1);
    for (const char* c : kMenu) EXPECT_FALSE(Shown(c)) << c;
    // The primary button, the one Enter presses and the ring marks, is the result's own.
    EXPECT_TRUE(Shown(success ? "Result/SuccessPanel/NextButton" : "Result/FailPanel/RetryButton"));
  }
}

TEST_F(Hud, TestControlsAreThereInDeveloperMode) {
  Start();
  for (const char* c : kTestControls) EXPECT_TRUE(Shown(c)) << c;
}

class HudWithoutDev : public PlayScreens {
 protected:
  HudWithoutDev() : PlayScreens(/*dev=*/false) {}
};

TEST_F(HudWithoutDev, TestControlsAreAbsent) {
  // Switched off as they are made: not drawn, and no tap can reach them.
  Start();
  for (const char* c : kTestControls) EXPECT_FALSE(Shown(c)) << c;
  EXPECT_TRUE(Shown("HUD/Tip/TipText/StartButton"));
}

}  // namespace

}  // namespace fuseway
