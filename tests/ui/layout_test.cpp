// Every control of every screen and dialog lies inside the screen, whatever its shape: a phone in
// portrait, a landscape window, a tall 9:20 phone and a small window.
#include "play_screens.h"
#include "ui/gm_panel.h"
#include "ui/pause_ui.h"
#include "ui/result_ui.h"
#include "ui/settings_ui.h"

namespace {

using ui_test::PlayScreens;
using Layout = PlayScreens;

struct Size {
  int w, h;
};
constexpr Size kSizes[] = {{540, 960}, {910, 560}, {1080, 2400}, {270, 480}};

/// Active buttons, sliders and labels under `root` that reach outside the screen.
std::vector<std::string> Outside(fw::GameObject& root, Size s) {
  // Collects paths rather than a count, so a failed comparison with the empty list prints the
  // controls that stick out.
  std::vector<std::string> out;
  // A local struct because the walk calls itself; it holds a reference to the list above and does
  // not outlive this call.
  struct Walk {
    Size s;
    std::vector<std::string>& out;
    void Visit(fw::GameObject& g) {
      // An inactive object hides its whole subtree, so closed dialogs are skipped without visiting
      // their children.
      if (!g.activeInHierarchy()) return;
      auto* rt = g.GetComponent<fw::RectTransform>();
      const auto* text = g.GetComponent<fw::Text>();
      // A label with no text shows nothing and does not count, and plain images may run past the
      // edge.
      const bool control = g.GetComponent<fw::Button>() || g.GetComponent<fw::Slider>() ||
                           (text && !text->text.empty());
      if (rt && control) {
        // One corner outside is enough, and the break keeps a control from being listed once per
        // corner. Half a pixel of rounding is allowed: at width 540, x = 540.5 passes and 540.6
        // does not.
        for (const fw::Vector2 c : rt->ScreenCorners())
          if (c.x < -0.5f || c.y < -0.5f || c.x > s.w + 0.5f || c.y > s.h + 0.5f) {
            out.push_back(g.path());
            break;
          }
      }
      for (fw::Transform* c : g.transform().children()) Visit(c->gameObject());
    }
  };
  Walk{s, out}.Visit(root);
  return out;
}

// Every shape gets a freshly started play scene for each entry of the table, so no dialog left
// open by one entry covers the next. The shop is a scene of its own and is loaded after them, at
// the same size.
TEST_F(Layout, EveryControlOfEveryDialogIsOnScreenAtEveryShape) {
  struct Screen {
    const char* what;
    std::function<void(Layout&)> open;
  };
  const Screen screens[] = {
      {"start screen", [](Layout&) {}},
      {"settings", [](Layout& t) { t.Obj("Settings").GetComponent<SettingsUI>()->Show(); }},
      {"guide", [](Layout& t) { t.Tap("Menu/HelpButton"); }},
      {"test panel", [](Layout& t) { t.Obj("GMPanel").GetComponent<GMPanel>()->ShowPanel(); }},
      {"quit question", [](Layout& t) { t.Obj("Pause/Quit").GetComponent<QuitUI>()->Show(); }},
      {"pause panel", [](Layout& t) { t.Obj("Pause").GetComponent<PauseUI>()->Pause(); }},
      {"during the run",
       [](Layout& t) {
         t.Tap("HUD/Tip/TipText/StartButton");
         t.w.Run(40);
         t.Tap("HUD");
         t.w.Run(2);
         // A failed ASSERT here leaves only this lambda; the bounds check after it still runs.
         ASSERT_TRUE(t.Shown("Pause/RunButtons"));
         ASSERT_TRUE(t.Shown("HUD/Progress"));
       }},
      {"won", [](Layout& t) { t.Obj("Result").GetComponent<ResultUI>()->ShowResult(true); }},
      {"lost", [](Layout& t) { t.Obj("Result").GetComponent<ResultUI>()->ShowResult(false); }},
  };
  for (const Size s : kSizes) {
    for (const Screen& screen : screens) {
      SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h) + " " + screen.what);
      // Set before Start, so the scene is built at this shape instead of being resized afterwards.
      w.engine().screen() = {s.w, s.h};
      Start();
      screen.open(*this);
      w.Run(1);
      EXPECT_EQ(Outside(*w.Find("Canvas"), s), std::vector<std::string>{});
    }
    SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h) + " shop");
    ASSERT_TRUE(w.Load("ShopScene").ok());
    w.Run(1);
    EXPECT_EQ(Outside(*w.Find("Canvas"), s), std::vector<std::string>{});
  }
}

}  // namespace
