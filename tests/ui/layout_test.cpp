// Every control of every screen and dialog lies inside the screen, whatever its shape: a phone in
// portrait, a landscape window, a tall 9:20 phone and a small window. And every screen reads
// cleanly: no two labels that are drawn overlap (measured at the pixels the text really covers),
// and no label shows through an open dialog's dimmed backdrop.
#include <algorithm>
#include <cmath>
#include <set>

#include "bombs/fever_control.h"
#include "level/world_label.h"
#include "platform/render/gl/text.h"
#include "play_screens.h"
#include "ui/gm_panel.h"
#include "ui/pause_ui.h"
#include "ui/play_ui.h"
#include "ui/result_ui.h"
#include "ui/run_hints.h"
#include "ui/settings_ui.h"

namespace fuseway {

// fontconfig, which the text rasteriser starts, keeps its caches for the life of the process.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\n";
}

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

struct Box {
  float x0, y0, x1, y1;
  bool Overlaps(const Box& o) const {
    // A pixel of slack: labels set one under the other may share an edge.
    return std::min(x1, o.x1) - std::max(x0, o.x0) > 1 &&
           std::min(y1, o.y1) - std::max(y0, o.y0) > 1;
  }
  bool Covers(const Box& o) const { return x0 <= o.x0 && y0 <= o.y0 && x1 >= o.x1 && y1 >= o.y1; }
};

/// Where a label's pixels land: the rasterised text at its size, placed in its rect by its
/// alignment, as the painter places it.
Box InkOf(const fw::CanvasItem& item, fw::detail::TextRasterizer& text) {
  const fw::detail::TextPixels px =
      text.Render(item.text, static_cast<int>(std::lround(item.pixelSize)), item.bold);
  const fw::Vector2 lo = item.corners[0], hi = item.corners[2];
  const int a = static_cast<int>(item.alignment);
  const auto w = static_cast<float>(px.width), h = static_cast<float>(px.height);
  const float x = a % 3 == 0 ? lo.x : a % 3 == 1 ? (lo.x + hi.x - w) * 0.5f : hi.x - w;
  const float y = a / 3 == 0 ? hi.y - h : a / 3 == 1 ? (lo.y + hi.y - h) * 0.5f : lo.y;
  return {x, y, x + w, y + h};
}

Box BoxOf(const fw::CanvasItem& item) {
  Box b{1e9f, 1e9f, -1e9f, -1e9f};
  for (const fw::Vector2 c : item.corners)
    b = {std::min(b.x0, c.x), std::min(b.y0, c.y), std::max(b.x1, c.x), std::max(b.y1, c.y)};
  return b;
}

/// What a screen's draw list gets wrong: labels that overlap, and labels drawn under a backdrop
/// (a see-through quad over the whole screen: a dialog's dimming) that still show. The box counts
/// of the walls are left out: they are painted on the 3D world and dim with it.
std::vector<std::string> Unreadable(fw::test::GameWorld& w, fw::detail::TextRasterizer& text) {
  std::set<std::array<float, 4>> worldPaint;
  for (const fw::Text* label : w.engine().FindObjectsOfType<fw::Text>()) {
    const auto* rt = label->GetComponent<fw::RectTransform>();
    if (!rt || !label->gameObject().GetComponentInParent<WorldLabel>()) continue;
    const auto c = rt->ScreenCorners();
    worldPaint.insert({c[0].x, c[0].y, c[2].x, c[2].y});
  }
  auto* canvas = w.engine().GetModule<fw::CanvasModule>();
  canvas->BuildDrawList();
  const std::vector<fw::CanvasItem>& items = canvas->items();
  const fw::Screen s = w.engine().screen();
  const Box screen{0, 0, static_cast<float>(s.width), static_cast<float>(s.height)};
  struct Label {
    std::string text;
    Box ink;
    size_t at;
  };
  std::vector<Label> labels;
  std::vector<std::string> out;
  for (size_t i = 0; i < items.size(); ++i) {
    const fw::CanvasItem& item = items[i];
    if (item.kind == fw::CanvasItem::Kind::Text) {
      const fw::Vector2 lo = item.corners[0], hi = item.corners[2];
      if (item.color.a < 0.05f || worldPaint.count({lo.x, lo.y, hi.x, hi.y})) continue;
      const Box ink = InkOf(item, text);
      if (!ink.Overlaps(screen)) continue;
      for (const Label& l : labels)
        if (l.ink.Overlaps(ink)) out.push_back("'" + l.text + "' overlaps '" + item.text + "'");
      labels.push_back({item.text, ink, i});
    } else if (BoxOf(item).Covers(screen)) {
      if (item.color.a < 0.99f)
        for (const Label& l : labels) out.push_back("'" + l.text + "' shows through a backdrop");
      labels.clear();  // what lies under a backdrop is judged; the labels above it are the dialog's
    }
  }
  return out;
}

struct Screen {
  const char* what;
  std::function<void(Layout&)> open;
};

const Screen kScreens[] = {
    {"start screen", [](Layout&) {}},
    {"settings", [](Layout& t) { t.Obj("Settings").GetComponent<SettingsUI>()->Show(); }},
    {"guide", [](Layout& t) { t.Tap("Menu/HelpButton"); }},
    {"test panel", [](Layout& t) { t.Obj("GMPanel").GetComponent<GMPanel>()->ShowPanel(); }},
    {"quit question", [](Layout& t) { t.Obj("Pause/Quit").GetComponent<QuitUI>()->Show(); }},
    {"pause panel", [](Layout& t) { t.Obj("Pause").GetComponent<PauseUI>()->Pause(); }},
    {"during the run",
     [](Layout& t) {
       t.StartRun();
       ASSERT_TRUE(t.Shown("Pause/RunButtons"));
       ASSERT_TRUE(t.Shown("HUD/Progress"));
     }},
    {"a hint in the run",
     [](Layout& t) {
       t.StartRun();
       t.w.Run(60);
       ASSERT_TRUE(t.Shown("HUD/Hints/Bubble"));
     }},
    {"fever",
     [](Layout& t) {
       t.StartRun();
       t.Obj("HUD").GetComponent<PlayUI>()->feverControl->UpdateProgress(1);
       t.w.Run(20);
       ASSERT_TRUE(t.Shown("HUD/FeverMeter/Title"));
     }},
    {"settings during the run",
     [](Layout& t) {
       t.StartRun();
       t.Tap("Pause/RunButtons/SettingsButton");
     }},
    {"won", [](Layout& t) { t.Obj("Result").GetComponent<ResultUI>()->ShowResult(true); }},
    {"lost", [](Layout& t) { t.Obj("Result").GetComponent<ResultUI>()->ShowResult(false); }},
};

TEST_F(Layout, EveryControlOfEveryDialogIsOnScreenAtEveryShape) {
  for (const Size s : kSizes) {
    for (const Screen& screen : kScreens) {
      SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h) + " " + screen.what);
      w.engine().screen() = {s.w, s.h};
      Start([](fw::Preferences& p) { p.SetInt(G::kHintsSeen, 0); });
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

TEST_F(Layout, NoLabelOverlapsAnotherOrShowsThroughADialogAtEveryShape) {
  fw::detail::TextRasterizer text;
  ASSERT_GT(text.Render("PLAY", 40, true).width, 0) << "no fonts to measure labels with";
  for (const Size s : kSizes) {
    for (const Screen& screen : kScreens) {
      SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h) + " " + screen.what);
      w.engine().screen() = {s.w, s.h};
      Start([](fw::Preferences& p) { p.SetInt(G::kHintsSeen, 0); });  // a new player's hints
      screen.open(*this);
      w.Run(30);  // the screen's fades have settled
      EXPECT_EQ(Unreadable(w, text), std::vector<std::string>{});
    }
    SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h) + " shop");
    ASSERT_TRUE(w.Load("ShopScene").ok());
    w.Run(30);
    EXPECT_EQ(Unreadable(w, text), std::vector<std::string>{});
  }
}

}  // namespace

}  // namespace fuseway
