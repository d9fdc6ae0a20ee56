// The canvas headless: layout at several screen sizes, the pointer-over-control test, buttons and
// sliders driven by scripted pointers, and what the draw list holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "platform/core/headless.h"
#include "platform/ui/ui.h"
#include "support/test_world.h"

namespace fw {
namespace {

// Drives the canvas inside a test world without a window and reads back positions, pointer
// targets, component values and draw items. Most tests load the scene below through Start, which
// sets the screen size, loads and lays out in that order. Scripted pointer steps then enter as an
// extra module, Run advances the frames, and buttons and sliders call bound operations on the
// Counter, which records the calls. Component types have to be registered before a scene that uses
// them is loaded. Expected coordinates are in screen pixels with y growing upwards, and at 1080 x
// 1920 one canvas unit is one pixel.
class Counter final : public Component {
  FW_COMPONENT(Counter)
 public:
  int hits = 0;
  // No slider value in these tests is negative, so a remaining -1 shows that Set has not been
  // called.
  float last = -1;
  static void Reflect(TypeBuilder<Counter>& t) {
    // The scene's bindings find these operations by their text names, so a renamed string here
    // must be renamed in the scene too.
    t.Field("hits", &Counter::hits).Op("Hit", &Counter::Hit).Op("Set", &Counter::Set);
  }
  void Hit() { ++hits; }
  void Set(float v) { last = v; }
};

// A 1080 x 1920 canvas: a full-width top bar, a centred button, a bottom-left slider, a hidden
// panel, an invisible tap catcher, a label, a group that lets the pointer through, and a strip
// stretched in y whose pivot differs between its axes.
constexpr const char* kScene = R"({"objects": [
  {"name": "Log", "components": [{"type": "Counter"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "RectTransform"}], "children": [
    {"name": "Top", "components": [
      {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 200]},
      {"type": "Image"}]},
    {"name": "Go", "components": [
      {"type": "RectTransform", "anchoredPosition": [0, -100], "sizeDelta": [400, 200]},
      {"type": "Image"}, {"type": "Button", "onClick": [{"target": "Log:Counter", "op": "Hit"}]}], "children": [
      {"name": "Label", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                                       {"type": "Text", "text": "GO"}]}]},
    {"name": "Volume", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
       "anchoredPosition": [100, 100], "sizeDelta": [500, 50]},
      {"type": "Slider", "value": 0.2, "fillRect": "Canvas/Volume/Fill",
       "onValueChanged": [{"target": "Log:Counter", "op": "Set"}]}], "children": [
      {"name": "Fill", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0.2, 1], "sizeDelta": [0, 0]},
                                      {"type": "Image", "imageType": "Filled", "fillAmount": 0.5}]}]},
    {"name": "Hidden", "active": false, "components": [
      {"type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0], "sizeDelta": [300, 300]},
      {"type": "Image"}]},
    {"name": "Catcher", "components": [
      {"type": "RectTransform", "anchorMin": [1, 0.5], "anchorMax": [1, 0.5], "pivot": [1, 0.5], "sizeDelta": [200, 200]},
      {"type": "Image", "color": [1, 1, 1, 0]}]},
    {"name": "Caption", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "pivot": [0, 0.5], "sizeDelta": [200, 200]},
      {"type": "Text", "text": "not a target"}]},
    {"name": "Passthrough", "components": [
      {"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0], "sizeDelta": [200, 200]},
      {"type": "CanvasGroup", "blocksRaycasts": false, "alpha": 0.5}, {"type": "Image"}]},
    {"name": "Side", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0.25], "anchorMax": [0, 0.75], "pivot": [0, 1],
       "anchoredPosition": [20, 0], "sizeDelta": [100, -100]}]}
  ]}]})";

class CanvasWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterUiComponents(w.types());
    w.types().Add<Counter>();
    // The engine owns the module. This pointer is only borrowed and is good as long as the world
    // keeps the module.
    canvas = &static_cast<CanvasModule&>(
        w.engine().AddModule(std::make_unique<CanvasModule>(w.engine())));
    w.AddScene("S", kScene);
  }
  // The screen size goes in before the layout that depends on it. A test may call this again to
  // reload the scene at another size.
  void Start(int width, int height) {
    w.engine().screen() = {width, height};
    ASSERT_TRUE(w.Load("S").ok());
    canvas->Layout();
  }
  // Takes a plain name or a slash-separated path such as Canvas/Volume/Fill. The object must exist
  // and have a RectTransform, because the result is dereferenced without a check.
  RectTransform& Rect(const char* name) { return *w.Find(name)->GetComponent<RectTransform>(); }
  Counter& Log() { return *w.Find("Log")->GetComponent<Counter>(); }
  // Call this before the first Run: frame 1 in the steps is the first frame run afterwards.
  void Script(const std::string& json) {
    Result<std::vector<ScriptedInput::Step>> steps = ScriptedInput::Parse(json);
    ASSERT_TRUE(steps.ok());
    w.engine().AddModule(std::make_unique<ScriptedInput>(std::move(steps).value(), false));
  }

  test::TestWorld w;
  CanvasModule* canvas = nullptr;
};

// Corner 0 is the bottom left and corner 2 the top right, which together fix an upright rectangle.
void ExpectCorners(const RectTransform& rt, Vector2 lo, Vector2 hi) {
  const auto c = rt.ScreenCorners();
  EXPECT_NEAR(c[0].x, lo.x, 1e-3f);
  EXPECT_NEAR(c[0].y, lo.y, 1e-3f);
  EXPECT_NEAR(c[2].x, hi.x, 1e-3f);
  EXPECT_NEAR(c[2].y, hi.y, 1e-3f);
}

TEST_F(CanvasWorld, AnchorsAndScalingFollowTheScreenWidth) {
  struct Case {
    int w, h;
  };
  for (Case c : {Case{540, 960}, Case{1080, 1920}, Case{1920, 1080}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    Start(c.w, c.h);
    // The widths 540, 1080 and 1920 give scales of 0.5, 1 and about 1.78. The height plays no
    // part, so the landscape case is scaled up although it is short.
    const float s = c.w / 1080.0f;  // matching width
    EXPECT_FLOAT_EQ(w.Find("Canvas")->GetComponent<Canvas>()->scaleFactor(), s);
    ExpectCorners(Rect("Top"), {0, c.h - 200 * s},
                  {float(c.w), float(c.h)});  // stretched, pinned to the top
    // The rect's centre lies 100 units under the screen's middle and it is 200 units high, so its
    // top edge meets the middle. At 540 x 960 it runs from (170, 380) to (370, 480).
    ExpectCorners(Rect("Go"), {c.w / 2.0f - 200 * s, c.h / 2.0f - 200 * s},
                  {c.w / 2.0f + 200 * s, c.h / 2.0f});
    ExpectCorners(Rect("Volume"), {100 * s, 100 * s}, {600 * s, 150 * s});
    // The slider is 500 units wide and starts at 100, so a value of 0.2 puts the fill's right edge
    // at 200 units.
    ExpectCorners(Rect("Canvas/Volume/Fill"), {100 * s, 100 * s},
                  {200 * s, 150 * s});  // slider value 0.2 of the width
    // Stretched over the middle half of the height, hung from its top (pivot y 1, x 0).
    ExpectCorners(Rect("Side"), {20 * s, c.h * 0.25f + 100 * s}, {120 * s, c.h * 0.75f});
    // World positions are screen pixels: the pivot of the bottom-left slider.
    EXPECT_NEAR(w.Find("Volume")->transform().position().x, 100 * s, 1e-3f);
    EXPECT_EQ(w.engine().ScreenCenterOf(*w.Find("Go")), Vector2(c.w / 2.0f, c.h / 2.0f - 100 * s));
  }
}

TEST_F(CanvasWorld, ScreenMatchModesPickTheScale) {
  struct Case {
    ScreenMatchMode mode;
    float match;
    int w, h;
    float scale;
  };
  // Expand takes the smaller of width / 1080 and height / 1920, and Shrink takes the larger. At
  // 910 x 560 the ratios are about 0.84 and 0.29, so the two modes differ clearly there. A match
  // of 0 uses the width's ratio and 1 the height's.
  const Case cases[] = {
      {ScreenMatchMode::Expand, 0, 540, 960, 0.5f},
      {ScreenMatchMode::Expand, 0, 910, 560, 560 / 1920.0f},  // landscape: the height decides
      {ScreenMatchMode::Expand, 0, 1080, 2400, 1.0f},         // a tall phone: the width decides
      {ScreenMatchMode::Expand, 0, 270, 480, 0.25f},
      {ScreenMatchMode::Shrink, 0, 910, 560, 910 / 1080.0f},
      {ScreenMatchMode::MatchWidthOrHeight, 0, 910, 560, 910 / 1080.0f},
      {ScreenMatchMode::MatchWidthOrHeight, 1, 910, 560, 560 / 1920.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    Start(c.w, c.h);
    Canvas& canvasC = *w.Find("Canvas")->GetComponent<Canvas>();
    canvasC.screenMatchMode = c.mode;
    canvasC.matchWidthOrHeight = c.match;
    // The mode was changed after Start had already laid out, so the scale must follow the current
    // fields and not a result kept from that layout.
    EXPECT_FLOAT_EQ(canvasC.scaleFactor(), c.scale);
  }
}

TEST_F(CanvasWorld, MovingAnElementsTransformMovesItsAnchoredPosition) {
  Start(1080, 1920);
  GameObject& go = *w.Find("Go");
  // This writes the transform directly, past the rect. The next layout has to take the move over
  // into anchoredPosition, or it would put the element back where it was.
  go.transform().SetPosition({300, 500, 0});
  canvas->Layout();
  EXPECT_EQ(go.transform().position(), Vector3(300, 500, 0));
  // The anchor is the screen's centre, (540, 960), so the offset becomes (-240, -460).
  EXPECT_EQ(Rect("Go").anchoredPosition, Vector2(300 - 540, 500 - 960));
  // Now the other direction: a changed rect moves the transform, and the position set earlier must
  // not win.
  Rect("Go").anchoredPosition = {0, 0};
  canvas->Layout();
  EXPECT_EQ(go.transform().position(), Vector3(540, 960, 0));
}

TEST_F(CanvasWorld, HeadlessFramesLayOutOnlyWhenSomethingReadsTheCanvas) {
  Start(1080, 1920);
  // The change makes the layout that Start produced stale.
  Rect("Go").anchoredPosition = {100, 0};
  w.Run(2);
  // Nobody draws or traces this run: the frames leave the layout and the draw list alone...
  EXPECT_TRUE(canvas->layoutStale());
  EXPECT_TRUE(canvas->items().empty());
  // 860 is still the scene's own place, 960 - 100, from the layout in Start.
  EXPECT_EQ(w.Find("Go")->transform().position(), Vector3(540, 860, 0));
  // ...until a rect is read, which lays out first, as a drawn frame would have.
  ExpectCorners(Rect("Go"), {440, 860}, {840, 1060});
  // Reading the corners above did the pending layout and cleared the mark.
  EXPECT_FALSE(canvas->layoutStale());
  // Hit tests and screen centres lay out too.
  Rect("Go").anchoredPosition = {0, 0};
  w.Run(1);
  // With the button centred again its left edge is at 340, so x = 350 is inside. Under the
  // previous layout the edge stood at 440 and the answer would be false.
  EXPECT_TRUE(canvas->IsOverControl({350, 1000}));
  Rect("Go").anchoredPosition = {100, 0};
  w.Run(1);
  EXPECT_EQ(w.engine().ScreenCenterOf(*w.Find("Go")), Vector2(640, 960));
}

// A trace that reads where elements stand makes a headless run lay out every frame, as a drawn
// frame would have placed them; one that reads nothing of the layout leaves it alone.
struct TraceCase {
  const char* watch;
  bool laysOut;
};
class TracedCanvas : public CanvasWorld, public testing::WithParamInterface<TraceCase> {};

TEST_P(TracedCanvas, LaysOutEveryFrameOnlyForAWatchOfWhereElementsStand) {
  // Start leaves the layout up to date, and the later change to the button makes it stale. The
  // mark after one frame therefore tells whether that frame laid out.
  Start(1080, 1920);
  std::ostringstream out;
  auto& trace = static_cast<Trace&>(w.engine().AddModule(std::make_unique<Trace>(w.engine(), out)));
  ASSERT_TRUE(trace.Watch(GetParam().watch).ok());
  Rect("Go").anchoredPosition = {0, 0};
  w.Run(1);
  EXPECT_EQ(canvas->layoutStale(), !GetParam().laysOut);
  // The button's height tells the same story: 960 once the new offset is applied, 860 while the
  // scene's old offset of -100 still shows.
  EXPECT_EQ(w.Find("Go")->transform().position(),
            GetParam().laysOut ? Vector3(540, 960, 0) : Vector3(540, 860, 0));
}

// Watching a canvas field does not need positions, so naming the Canvas type alone must not cause
// a layout. A rect's field or an object's position does.
INSTANTIATE_TEST_SUITE_P(Watches, TracedCanvas,
                         testing::Values(TraceCase{"", false}, TraceCase{"Canvas.sortOrder", false},
                                         TraceCase{"RectTransform.anchoredPosition", true},
                                         TraceCase{"Go.position", true}),
                         [](const testing::TestParamInfo<TraceCase>& p) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names and no empty ones, so dots are dropped and a watch without text
                           // gets a word. RectTransform.anchoredPosition becomes
                           // RectTransformanchoredPosition.
                           std::string name = *p.param.watch ? p.param.watch : "nothing";
                           std::erase(name, '.');
                           return name;
                         });

TEST_F(CanvasWorld, PointerOverControlAtEdgesAndForHiddenTransparentAndTextElements) {
  Start(1080, 1920);
  struct Case {
    const char* what;
    Vector2 point;
    bool over;
  };
  // The button covers x from 340 to 740 and y from 760 to 960. Its left and bottom edges count as
  // inside and its right and top edges as outside, so two controls that share an edge never both
  // claim a point on it.
  const Case cases[] = {
      {"button's left edge is inside", {340, 760}, true},
      {"button's bottom edge is inside", {540, 760}, true},
      {"just left of the button", {339.9f, 800}, false},
      {"button's right edge is outside", {740, 800}, false},
      {"button's top edge is outside", {540, 960}, false},
      {"just under the button's top edge", {540, 959.9f}, true},
      {"the button's label counts as the button", {540, 860}, true},
      {"an inactive panel is not there", {1000, 100}, false},
      {"a fully transparent image still catches the pointer", {1000, 960}, true},
      {"a text label is not a target", {100, 960}, false},
      {"a group that lets the pointer through", {540, 50}, false},
      {"the top bar", {10, 1900}, true},
      {"empty screen", {540, 1500}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(canvas->IsOverControl(c.point), c.over) << c.what;
  // The same test through Input, where the game asks it.
  Script(R"([{"frame": 1, "move": [540, 800]}])");
  // The scripted move reaches the input only when its frame runs.
  w.Run(1);
  EXPECT_TRUE(w.engine().input().IsPointerOverControl());
  // No frame runs between this and the next check, so the answer has to be worked out when asked
  // and not remembered from the last frame.
  w.Find("Go")->SetActive(false);
  EXPECT_FALSE(w.engine().input().IsPointerOverControl());
}

TEST_F(CanvasWorld, DrawOrderFollowsTheHierarchyAndLastSiblingIsOnTop) {
  Start(1080, 1920);
  // Put the catcher over the button and move it last: it is now the topmost target there.
  w.Find("Catcher")->GetComponent<RectTransform>()->anchorMin = {0.5f, 0.5f};
  w.Find("Catcher")->GetComponent<RectTransform>()->anchorMax = {0.5f, 0.5f};
  // The 200 x 200 catcher now hangs from the screen's middle and covers x 440 to 640 and y 760 to
  // 960, wholly within the button's rect.
  w.Find("Catcher")->GetComponent<RectTransform>()->pivot = {0.5f, 1};
  EXPECT_EQ(canvas->TargetAt({540, 900}), w.Find("Catcher"));  // it comes after the button
  w.Find("Go")->transform().SetAsLastSibling();
  EXPECT_EQ(canvas->TargetAt({540, 900}), w.Find("Go"));
  // x = 700 is beyond the catcher's right edge at 640, so only the button can answer here,
  // whatever the order.
  EXPECT_EQ(canvas->TargetAt({700, 900}), w.Find("Go"));
  w.Find("Catcher")->transform().SetAsLastSibling();
  EXPECT_EQ(canvas->TargetAt({540, 900}), w.Find("Catcher"));
  canvas->BuildDrawList();
  ASSERT_FALSE(canvas->items().empty());
  // An image with zero alpha is left out of the draw list although TargetAt has just returned it:
  // drawing and pointer tests follow different rules.
  for (const auto& item : canvas->items())
    EXPECT_GT(item.color.a, 0.0f) << "the invisible catcher is not drawn";
}

TEST_F(CanvasWorld, TappingAButtonByNameRunsItsBindings) {
  Start(540, 960);
  // A tap by name aims at the element's centre, so the steps need no coordinates and work at this
  // half-size screen.
  Script(R"([{"frame": 2, "tap": "Go"}, {"frame": 6, "tap": "Label"}])");
  // The first three frames include the tap at frame 2, and the next five reach frame 8, past the
  // tap at frame 6. Each count is read after its tap has had a further frame.
  w.Run(3);
  EXPECT_EQ(Log().hits, 1);
  w.Run(5);
  EXPECT_EQ(Log().hits, 2);  // the label's centre is over the button
}

TEST_F(CanvasWorld, ButtonClicksOnlyWhenPressedAndReleasedOverItAndInteractable) {
  Start(1080, 1920);
  struct Case {
    const char* what;
    const char* script;
    bool interactable;
    int hits;
  };
  const Case cases[] = {
      {"down and up inside",
       R"([{"frame": 1, "down": [540, 800]}, {"frame": 3, "up": [560, 810]}])", true, 1},
      {"released outside", R"([{"frame": 1, "down": [540, 800]}, {"frame": 3, "up": [540, 1500]}])",
       true, 0},
      {"pressed outside, released inside",
       R"([{"frame": 1, "down": [540, 1500]}, {"frame": 3, "up": [540, 800]}])", true, 0},
      {"not interactable", R"([{"frame": 1, "down": [540, 800]}, {"frame": 3, "up": [540, 800]}])",
       false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a world of its own, because the steps count frames from the start and hits
    // would otherwise add up. The fixture's world is not used here.
    test::TestWorld world;
    RegisterUiComponents(world.types());
    world.types().Add<Counter>();
    auto& cm = static_cast<CanvasModule&>(
        world.engine().AddModule(std::make_unique<CanvasModule>(world.engine())));
    world.AddScene("S", kScene);
    ASSERT_TRUE(world.Load("S").ok());
    // This must be set before any frame runs, since the press arrives in frame 1.
    world.Find("Go")->GetComponent<Button>()->interactable = c.interactable;
    Result<std::vector<ScriptedInput::Step>> steps = ScriptedInput::Parse(c.script);
    ASSERT_TRUE(steps.ok());
    world.engine().AddModule(std::make_unique<ScriptedInput>(std::move(steps).value(), true));
    // After two frames the press has arrived and the release at frame 3 has not, so the draw list
    // shows the button in mid-press.
    world.Run(2);
    cm.BuildDrawList();
    // While held, the pressed button is drawn tinted (or greyed when it cannot be used).
    const bool heldOnButton =
        std::string(c.script).find("\"down\": [540, 800]") != std::string::npos;
    bool tinted = false;
    // The button's quad is known by its bottom-left corner. The exact match relies on this world's
    // default screen giving a scale of 1, and tinted stays false if no quad starts there.
    for (const auto& item : cm.items())
      if (item.kind == CanvasItem::Kind::Quad && item.corners[0] == Vector2(340, 760))
        tinted = item.color.r < 0.9f;
    // A press that will end outside still tints while it is held, though it gives no hit. Only the
    // press that starts outside, on a usable button, leaves the colour alone.
    EXPECT_EQ(tinted, heldOnButton || !c.interactable);
    // Frames 3 to 5 deliver the release, so the click has been decided when the hits are read.
    world.Run(3);
    EXPECT_EQ(world.Find("Log")->GetComponent<Counter>()->hits, c.hits);
  }
}

TEST_F(CanvasWorld, SliderDragsItsValueMovesItsFillAndTellsItsBindings) {
  Start(1080, 1920);
  Script(
      R"([{"frame": 1, "down": [350, 120]}, {"frame": 2, "move": [1000, 120]}, {"frame": 3, "up": [1000, 120]},
             {"frame": 4, "move": [100, 120]}])");
  auto* slider = w.Find("Volume")->GetComponent<Slider>();
  w.Run(1);
  EXPECT_FLOAT_EQ(slider->value, 0.5f);  // (350 - 100) / 500
  EXPECT_FLOAT_EQ(Log().last, 0.5f);
  w.Run(1);
  // (1000 - 100) / 500 is 1.8, and the drag goes on although the pointer has left the slider's
  // rect, which ends at x = 600.
  EXPECT_FLOAT_EQ(slider->value, 1.0f);  // past the end: clamped
  canvas->Layout();
  // The fill follows the value and not the scene's 0.2: at 1.0 it covers the slider's whole 500
  // pixels.
  ExpectCorners(Rect("Canvas/Volume/Fill"), {100, 100}, {600, 150});
  // These frames bring the release and then a move to x = 100, which would set the value to 0 if
  // the drag were still on.
  w.Run(2);
  EXPECT_FLOAT_EQ(slider->value, 1.0f);  // moving after release changes nothing
  slider->wholeNumbers = true;
  slider->maxValue = 10;
  slider->SetValue(3.4f);
  EXPECT_FLOAT_EQ(slider->value, 3.0f);
  EXPECT_FLOAT_EQ(Log().last, 3.0f);
  // Resetting the record makes an unwanted call visible, since a repeated 3 would otherwise look
  // the same as no call.
  Log().last = -1;
  slider->SetValue(3.2f);  // rounds to the same value: no notice
  EXPECT_FLOAT_EQ(Log().last, -1);
}

TEST_F(CanvasWorld, DrawListHasFillsGroupAlphaAndText) {
  Start(1080, 1920);
  canvas->BuildDrawList();
  const CanvasItem* fill = nullptr;
  const CanvasItem* text = nullptr;
  const CanvasItem* faded = nullptr;
  // The items are recognised by what they hold: the text, a texture range cut at half, and an
  // alpha of one half. The pointers refer into the module's list, so it must not be rebuilt before
  // the checks below.
  for (const auto& item : canvas->items()) {
    if (item.kind == CanvasItem::Kind::Text && item.text == "GO") text = &item;
    if (item.kind == CanvasItem::Kind::Quad && item.uvMax.x == 0.5f) fill = &item;
    // The image sets no colour of its own, so the half alpha comes from the group around it.
    if (item.kind == CanvasItem::Kind::Quad && item.color.a == 0.5f) faded = &item;
  }
  ASSERT_TRUE(fill && text && faded);
  // Two reductions multiply here: the slider's 0.2 makes the fill rect 100 pixels wide, and the
  // image's fillAmount of 0.5 then draws half of that.
  EXPECT_NEAR(fill->corners[1].x - fill->corners[0].x, 50.0f,
              1e-3f);  // half of the 100-pixel fill rect
  EXPECT_FLOAT_EQ(text->pixelSize, 48.0f);
  EXPECT_TRUE(std::any_of(canvas->items().begin(), canvas->items().end(), [](const CanvasItem& i) {
    return i.text == "not a target";
  })) << "labels are drawn though they are no pointer targets";
}

TEST_F(CanvasWorld, MissingSpriteDrawsItsColourWithOneLogLine) {
  // The capture starts before the scene is loaded, so a message from the loading would be counted
  // as well.
  test::LogCapture log;
  w.AddScene("Sprite",
             R"({"objects": [{"name": "C", "components": [{"type": "Canvas"}], "children": [
    {"name": "Icon", "components": [{"type": "RectTransform"}, {"type": "Image", "sprite": "UI/Nope", "color": "#FF0000"}]}]}]})");
  ASSERT_TRUE(w.Load("Sprite").ok());
  canvas->BuildDrawList();
  // The second build shows two things: the message is not repeated for each build, and the list is
  // replaced, not added to, as it still holds one item.
  canvas->BuildDrawList();
  ASSERT_EQ(canvas->items().size(), 1u);
  EXPECT_TRUE(canvas->items()[0].sprite.empty());
  EXPECT_EQ(std::count_if(log.lines().begin(), log.lines().end(),
                          [](const std::string& l) {
                            return l.find("sprite 'UI/Nope'") != std::string::npos;
                          }),
            1);
}

TEST_F(CanvasWorld, ASlicedImageKeepsItsSpritesEdgesWholeAtAnySize) {
  // The game's pill (256 x 96, round ends of radius 48) as a long bar, a post and its own shape.
  std::filesystem::create_directories(w.assets() / "resources/UI");
  // The expected edges and texture ranges depend on the picture's real size, so the file itself is
  // copied to where the scene's sprite name is looked up.
  std::filesystem::copy_file(std::filesystem::path(FUSEWAY_ASSETS_DIR) / "resources/UI/pill.png",
                             w.assets() / "resources/UI/pill.png");
  w.AddScene("Sliced",
             R"({"objects": [{"name": "C", "components": [{"type": "Canvas"}], "children": [
    {"name": "Bar", "components": [{"type": "RectTransform", "sizeDelta": [600, 120]},
      {"type": "Image", "sprite": "UI/pill", "imageType": "Sliced", "sliceBorder": 48}]}]}]})");
  struct Case {
    Vector2 size;
    float edge;  // the kept edge on screen: 48 sprite pixels at the smaller ratio
    size_t pieces;
  };
  // The edge is 48 times the smaller of width / 256 and height / 96. For 600 x 120 that is 48 *
  // 1.25 = 60, and two such edges use up the whole height, so the middle row goes and 6 of 9
  // pieces remain. For 120 x 300 it is 48 * 0.46875 = 22.5, which leaves 255 pixels between the
  // ends and all 9 pieces.
  for (const Case c :
       {Case{{600, 120}, 60, 6}, Case{{120, 300}, 22.5f, 9}, Case{{96, 36}, 18, 6}}) {
    SCOPED_TRACE(std::to_string(c.size.x) + "x" + std::to_string(c.size.y));
    // At this size the canvas scale is 1, so sizeDelta can be compared with pixels directly.
    w.engine().screen() = {1080, 1920};
    ASSERT_TRUE(w.Load("Sliced").ok());
    w.Find("Bar")->GetComponent<RectTransform>()->sizeDelta = c.size;
    canvas->BuildDrawList();
    const auto& items = canvas->items();
    // A pill's middle row has no height where the rect is no taller than its ends are wide.
    ASSERT_EQ(items.size(), c.pieces);
    // The bounds start inside out, so the first piece sets all four.
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (const CanvasItem& i : items) {
      x0 = std::min(x0, i.corners[0].x);
      y0 = std::min(y0, i.corners[0].y);
      x1 = std::max(x1, i.corners[2].x);
      y1 = std::max(y1, i.corners[2].y);
    }
    // The outer size alone would not notice a gap between the pieces, only edges that fall short
    // of the rect or pass it.
    EXPECT_NEAR(x1 - x0, c.size.x, 1e-3f) << "the pieces fill the rect";
    EXPECT_NEAR(y1 - y0, c.size.y, 1e-3f);
    const CanvasItem& corner = items.front();  // bottom left: the sprite's corner, whole
    EXPECT_NEAR(corner.corners[1].x - corner.corners[0].x, c.edge, 1e-3f);
    EXPECT_NEAR(corner.uvMin.x, 0, 1e-6f);
    // The corner takes the same 0.1875 of the texture's width in every case. Only its size on
    // screen changes with the rect.
    EXPECT_NEAR(corner.uvMax.x, 48.0f / 256, 1e-6f);
  }
}

}  // namespace
}  // namespace fw
