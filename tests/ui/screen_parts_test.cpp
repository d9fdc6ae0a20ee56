// How the screens change: the focus ring marks the button Enter would press on every screen, the
// screen dips through its cover on a scene change without moving the change, and the money
// counter counts up once the coins have landed.
#include "ui/screen_parts.h"
#include "play_screens.h"
#include "ui/pause_ui.h"
#include "ui/play_ui.h"
#include "ui/result_ui.h"
#include "ui/settings_ui.h"

namespace fuseway {

namespace {

using ui_test::PlayScreens;
using Screens = PlayScreens;

fw::CanvasModule& CanvasOf(Screens& t) {
  return *t.w.engine().GetModule<fw::CanvasModule>();
}

/// A frame as a window draws it: laid out, so the ring follows what is on screen.
void DrawnFrame(Screens& t) {
  CanvasOf(t).BuildDrawList();
  t.w.Run(1);
}

TEST_F(Screens, TheFocusRingMarksTheButtonEnterPressesOnEveryScreen) {
  struct Case {
    const char* screen;
    std::function<void(Screens&)> open;
    const char* button;  // empty: none, and no ring
  };
  const Case cases[] = {
      {"start", [](Screens&) {}, "HUD/Tip/TipText/StartButton"},
      {"settings", [](Screens& t) { t.Tap("Menu/SettingsButton"); }, "Settings/Card/DoneButton"},
      {"guide", [](Screens& t) { t.Tap("Menu/HelpButton"); }, "CompleteGuide/CloseButton"},
      {"quit question", [](Screens& t) { t.Obj("Pause/Quit").GetComponent<QuitUI>()->Show(); },
       "Pause/Quit/Card/YesButton"},
      {"pause", [](Screens& t) { t.Obj("Pause").GetComponent<PauseUI>()->Pause(); },
       "Pause/Panel/Card/ResumeButton"},
      {"won", [](Screens&) { GameManager::instance->ShowResult(true); },
       "Result/SuccessPanel/NextButton"},
      {"lost", [](Screens&) { GameManager::instance->ShowResult(false); },
       "Result/FailPanel/RetryButton"},
      {"the camera gliding in", [](Screens& t) { t.Tap("HUD/Tip/TipText/StartButton"); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    Start();
    c.open(*this);
    DrawnFrame(*this);
    DrawnFrame(*this);
    const FocusRing& ring = *Obj("Focus").GetComponent<FocusRing>();
    const fw::Image& image = *Obj("Focus").GetComponent<fw::Image>();
    if (!*c.button) {
      EXPECT_FALSE(ring.target);
      EXPECT_FALSE(image.enabled());
      continue;
    }
    fw::Button* button = Obj(c.button).GetComponent<fw::Button>();
    ASSERT_EQ(CanvasOf(*this).PrimaryButton(), button);
    EXPECT_EQ(ring.target.get(), button);
    EXPECT_TRUE(image.enabled());
    // Around the button, standing out on every side.
    const auto b = Obj(c.button).GetComponent<fw::RectTransform>()->ScreenCorners();
    const auto r = Obj("Focus").GetComponent<fw::RectTransform>()->ScreenCorners();
    EXPECT_LT(r[0].x, b[0].x);
    EXPECT_LT(r[0].y, b[0].y);
    EXPECT_GT(r[2].x, b[2].x);
    EXPECT_GT(r[2].y, b[2].y);
    // A ring takes no taps: the button's centre still reaches the button.
    EXPECT_EQ(
        CanvasOf(*this).TargetAt(Obj(c.button).GetComponent<fw::RectTransform>()->ScreenCenter()),
        &Obj(c.button));
  }
}

TEST_F(Screens, ASceneClearsFromItsCoverAndNextDipsIntoItWithoutMovingTheReload) {
  Start();
  const ScreenFade* fade = Obj("Fade").GetComponent<ScreenFade>();
  EXPECT_GT(fade->opacity(), 0.8f) << "a scene begins covered";
  w.Run(16);  // 0.25 s
  EXPECT_EQ(fade->opacity(), 0);
  EXPECT_EQ(CanvasOf(*this).TargetAt({540, 960}) == &Obj("Fade"), false);

  GameManager::instance->ShowResult(true);
  w.Run(1);
  Tap("Result/SuccessPanel/NextButton");
  w.Run(14);
  EXPECT_EQ(loads, 0);
  EXPECT_GT(Obj("Fade").GetComponent<ScreenFade>()->opacity(), 0.9f) << "covered before the load";
  w.Run(6);  // 0.3 s after the press, as before
  EXPECT_EQ(loads, 1);
  EXPECT_GT(Obj("Fade").GetComponent<ScreenFade>()->opacity(), 0.6f) << "the new level clears";
  w.Run(16);
  EXPECT_EQ(Obj("Fade").GetComponent<ScreenFade>()->opacity(), 0);

  // Retry reloads at once: the new scene clears from the cover.
  GameManager::instance->ShowResult(false);
  w.Run(1);
  Tap("Result/FailPanel/RetryButton");
  w.Run(1);
  EXPECT_EQ(loads, 2);
  EXPECT_GT(Obj("Fade").GetComponent<ScreenFade>()->opacity(), 0.8f);
}

TEST_F(Screens, TheMoneyCounterCountsUpOnceTheCoinsHaveLanded) {
  Start();
  const fw::Text& counter = *Obj("HUD/MoneyBar/CoinText").GetComponent<fw::Text>();
  EXPECT_EQ(counter.text, "0") << "the first amount of a scene shows as it is";
  GameManager::instance->FlyCoins(1500, 10, {540, 960, 0});
  for (int i = 0; i < 60 && G::dc.GetMoney() == 0; ++i) {
    EXPECT_EQ(counter.text, "0") << "still flying";
    w.Run(1);
  }
  ASSERT_EQ(G::dc.GetMoney(), 1500);
  std::vector<std::string> shown{counter.text};
  for (int i = 0; i < 40; ++i) {
    w.Run(1);
    if (counter.text != shown.back()) shown.push_back(counter.text);
  }
  EXPECT_GT(shown.size(), 3u) << "counted, not jumped";
  EXPECT_EQ(shown.back(), "1.5K");
  // Each step above the one before ("1.2K" is 1200).
  const auto value = [](const std::string& t) {
    return std::stod(t) * (t.back() == 'K' ? 1000 : 1);
  };
  for (size_t i = 1; i < shown.size(); ++i) EXPECT_GT(value(shown[i]), value(shown[i - 1]));

  // A new scene shows the stored amount at once.
  Start();
  EXPECT_EQ(Obj("HUD/MoneyBar/CoinText").GetComponent<fw::Text>()->text, "1.5K");
}

}  // namespace

}  // namespace fuseway
