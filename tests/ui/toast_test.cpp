// Toasts: the fade in, the hold and the fade out in game time, overlapping messages, a paused
// game, a reloaded scene, and a scene without a toast view.
#include <algorithm>
#include "play_screens.h"

#include "ui/toast.h"
#include "ui/toast_manager.h"

namespace fuseway {

namespace {

using ui_test::PlayScreens;

// Starts the play scene before each test. The helpers look their objects up at every call, so
// after a reload they read the new scene's toast and not the old one.
class Toasts : public PlayScreens {
 protected:
  void SetUp() override {
    PlayScreens::SetUp();
    Start();
  }
  float alpha() { return Obj("Toast").GetComponent<fw::CanvasGroup>()->alpha; }
  const std::string& text() { return Obj("Toast/Text").GetComponent<fw::Text>()->text; }
  bool up() { return Shown("Toast"); }
  /// Runs frames until `seconds` of game time have passed since `from`.
  void RunUntil(double from, double seconds) {
    while (Now() - from < seconds - 1e-9) w.Run(1);
  }
};

// The timeline is 0.2 s in, 1 s of hold and 0.2 s out, 1.4 s in all. The checks sit around those
// edges: full at 0.22 and 1.2, fading at 1.3, gone at 1.45.
TEST_F(Toasts, TheTestToastFadesInHoldsForASecondAndFadesOut) {
  Tap("HUD/TestToast");
  const double shown = Now();  // the release frame, where the click ran
  EXPECT_TRUE(up());
  EXPECT_EQ(text(), "This is a test toast!");
  EXPECT_GT(alpha(), 0) << "the first frame already shows the first step";
  EXPECT_LT(alpha(), 0.2f);
  // The toast must be the canvas's last child, so that siblings drawn in order don't cover it.
  EXPECT_EQ(w.Find("Canvas")
                ->transform()
                .GetChild(w.Find("Canvas")->transform().childCount() - 1)
                .gameObject()
                .name,
            "Toast");
  float last = alpha();
  while (Now() - shown < 0.19) {
    w.Run(1);
    EXPECT_GE(alpha(), last);
    last = alpha();
  }
  RunUntil(shown, 0.22);
  EXPECT_EQ(alpha(), 1.0f);
  RunUntil(shown, 1.2);
  EXPECT_EQ(alpha(), 1.0f);
  RunUntil(shown, 1.3);
  EXPECT_TRUE(up());
  EXPECT_LT(alpha(), 1.0f);
  RunUntil(shown, 1.45);
  EXPECT_FALSE(up());
  EXPECT_EQ(alpha(), 0.0f);
}

// With no hold only the two fades remain, 0.2 + 0.2 = 0.4 s, and the toast must still reach full
// opacity between them.
TEST_F(Toasts, AZeroDurationFadesInThenStraightOut) {
  ToastManager::Show(w.engine(), "Quick", 0);
  const double shown = Now();
  float peak = 0;
  // The one-second limit ends the loop if the toast never goes away, so the test fails instead of
  // hanging.
  while (up() && Now() - shown < 1) {
    peak = std::max(peak, alpha());
    w.Run(1);
  }
  EXPECT_EQ(peak, 1.0f);
  EXPECT_NEAR(Now() - shown, 0.4, 2.5 / 60);
}

// The second message comes at 0.5 s and would last until about 1.9 s by itself, but the first
// display still ends at 1.4 s and hides the view they share.
TEST_F(Toasts, ALaterMessageReplacesTheTextAndGoesWithTheEarlierOne) {
  ToastManager::Show(w.engine(), "First", 1);
  const double first = Now();
  RunUntil(first, 0.5);
  ToastManager::Show(w.engine(), "Second", 1);
  EXPECT_EQ(text(), "Second");
  RunUntil(first, 1.3);
  EXPECT_TRUE(up());
  RunUntil(first, 1.45);
  EXPECT_FALSE(up()) << "the first display's end takes the second message with it";
  // Runs past the time when the second display would have ended, to show that it doesn't bring the
  // view back.
  w.Run(60);
  EXPECT_FALSE(up());
}

TEST_F(Toasts, APausedGameKeepsTheToastUp) {
  ToastManager::Show(w.engine(), "Paused", 1);
  // Twenty frames are about 0.33 s, past the fade in and inside the hold, so the pause catches the
  // toast at full opacity.
  w.Run(20);
  w.engine().time().timeScale = 0;
  // Counted in frames because game time stands still at scale 0, and RunUntil would never return.
  w.Run(300);
  EXPECT_TRUE(up());
  EXPECT_EQ(alpha(), 1.0f);
  w.engine().time().timeScale = 1;
  // 90 frames are 1.5 s, more than the roughly 1.07 s the toast has left.
  w.Run(90);
  EXPECT_FALSE(up());
}

TEST_F(Toasts, AfterAReloadTheNextToastUsesTheNewCanvas) {
  ToastManager::Show(w.engine(), "Before", 1);
  GameManager::instance->ReloadLevel();
  w.Run(2);
  ASSERT_FALSE(up()) << "a fresh scene, a fresh view";
  ToastManager::Show(w.engine(), "After", 1);
  EXPECT_TRUE(up());
  EXPECT_EQ(text(), "After");
  // The manager keeps its canvas in a static, so after a reload it has to find the new scene's
  // one.
  EXPECT_EQ(ToastManager::canvas.get(), w.Find("Canvas"));
}

// A message wider than the view is broken into lines the view grows to hold: at spaces, and
// within a file's path after its separators.
TEST(ToastLines, LongMessagesBreakWhereAReaderExpects) {
  struct Case {
    const char* text;
    // Counted in columns, not bytes: the Japanese characters take two each, so a width of 6 holds
    // three of them. "Progress cannot be saved:" is 25 columns and " the" would make 29, over 28,
    // so the line breaks there and the space is dropped. A separator stays at the end of its line,
    // and a word with no place to break is cut at the width.
    int width;
    const char* lines;
  };
  const Case cases[] = {
      {"This is a test toast!", 28, "This is a test toast!"},
      {"Progress cannot be saved: the save file is in use by another program", 28,
       "Progress cannot be saved:\nthe save file is in use by\nanother program"},
      {"kept as /home/ada/.local/share/Fuseway/preferences.sqlite.damaged-20261231", 20,
       "kept as /home/ada/.\nlocal/share/Fuseway/\npreferences.sqlite.\ndamaged-20261231"},
      {"abcdefghijklmnopqrstuvwxyz", 10, "abcdefghij\nklmnopqrst\nuvwxyz"},
      {"two\nlines", 28, "two\nlines"},
      {"\u4fdd\u5b58\u3067\u304d\u307e\u305b\u3093", 6,
       "\u4fdd\u5b58\u3067\n\u304d\u307e\u305b\n\u3093"},
      // A path's broken lead byte is one column of its own; the letters after it stay letters.
      {"/x/\xE4"
       "bcdefgh",
       4,
       "/x/\n\xE4"
       "bcd\nefgh"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(BreakToastLines(c.text, c.width), c.lines);
  }
}

TEST_F(Toasts, ALongMessageGetsLinesAndRoomForThem) {
  // The height for one line, read before any message, is the base for both comparisons below.
  const float oneLine = Obj("Toast").GetComponent<fw::RectTransform>()->sizeDelta.y;
  ToastManager::Show(w.engine(),
                     "Progress cannot be saved: the save file is in use by another program", 1);
  w.Run(1);
  const auto lines = std::count(text().begin(), text().end(), '\n') + 1;
  EXPECT_GE(lines, 3);
  // Each line after the first needs at least 48 more units: three lines need 96 above the base.
  EXPECT_GE(Obj("Toast").GetComponent<fw::RectTransform>()->sizeDelta.y,
            oneLine + static_cast<float>(lines - 1) * 48);
  // Lets the long toast finish its 1.4 s, so the short one gets a display of its own.
  RunUntil(Now(), 1.5);
  ToastManager::Show(w.engine(), "Short", 1);
  w.Run(1);
  // The height must follow the current message: one that only grew would leave a short toast in a
  // tall box.
  EXPECT_EQ(Obj("Toast").GetComponent<fw::RectTransform>()->sizeDelta.y, oneLine);
}

// The canvas exists but its only child has another name, so the lookup fails at the second step.
// Show must then return without a view, and the log must carry the lost message as well as the
// reason.
TEST(ToastWithoutView, IsSkippedWithALineSayingWhatIsMissing) {
  fw::test::TestWorld w;
  w.types().Add<Toast>();
  w.AddScene("Bare", R"({"objects": [{"name": "Canvas", "children": [{"name": "NotAToast"}]}]})");
  ASSERT_TRUE(w.Load("Bare").ok());
  w.Run(1);
  fw::test::LogCapture log;
  ToastManager::Show(w.engine(), "Hello", 1);
  w.Run(5);
  EXPECT_TRUE(log.Contains("no \"Canvas\" with a direct child \"Toast\""));
  EXPECT_TRUE(log.Contains("Hello"));
}

}  // namespace

}  // namespace fuseway
