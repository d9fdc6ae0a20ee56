// Lookups by type and the frame passes read lists the engine keeps as the scene changes: these
// tests change the scene every way it can change and compare the lists and the callbacks with
// what a walk over the whole scene would give.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/core/detail/component_index.h"
#include "probe.h"
#include "support/test_world.h"

namespace fw::test {
namespace {

using Lines = std::vector<std::string>;

// A base shared by two component types, as Collider is.
class Shape : public Component {
 public:
  // Kept in the base so that Labels reads it from lists of Shape, Box and Ball alike. Each derived
  // type reflects it for itself.
  std::string label = "?";
};
class Box final : public Shape {
  FW_COMPONENT(Box)
 public:
  static void Reflect(TypeBuilder<Box>& t) { t.Field("label", &Box::label); }
};
class Ball final : public Shape {
  FW_COMPONENT(Ball)
 public:
  static void Reflect(TypeBuilder<Ball>& t) { t.Field("label", &Ball::label); }
};

/// Records its frame callbacks and does `action` to `target` from the callback `when` of frame
/// `at`.
class Actor final : public Component {
  FW_COMPONENT(Actor)
 public:
  std::string label = "?";
  // Compared with the names passed to Callback: "FirstFrame", "Step", "Frame" or "Late".
  std::string when;
  int at = 0;
  std::string action;
  // Without a target, Callback only notes its line and does nothing else.
  Ref<GameObject> target;

  static void Reflect(TypeBuilder<Actor>& t) {
    t.Field("label", &Actor::label)
        .Field("when", &Actor::when)
        .Field("at", &Actor::at)
        .Field("action", &Actor::action)
        .Field("target", &Actor::target);
  }
  void OnFirstFrame() override { Callback("FirstFrame"); }
  void OnPhysicsStep() override { Callback("Step"); }
  void OnFrame() override { Callback("Frame"); }
  void OnLateFrame() override { Callback("Late"); }

 private:
  void Callback(const std::string& name) {
    // Noted before acting, so the line is there even when the action disables this very component,
    // as kEnableBehind does with A.
    Note(engine(), label + "." + name);
    if (name != when || engine().time().frameCount != at || !target) return;
    GameObject& g = *target;
    // Null when the target has no Actor. Only the enable, disable and flip actions use it, so
    // their target must have one.
    Actor* other = g.GetComponent<Actor>();
    if (action == "disable") other->SetEnabled(false);
    if (action == "enable") other->SetEnabled(true);
    // The component ends as it began, but the lists are changed twice in the middle of a pass.
    if (action == "flip") {
      other->SetEnabled(false);
      other->SetEnabled(true);
    }
    if (action == "deactivate") g.SetActive(false);
    if (action == "activate") g.SetActive(true);
    if (action == "add") {
      // The new Actor gets a label but no action of its own, so it only records when the passes
      // first reach it.
      auto made = std::make_unique<Actor>();
      made->label = "new";
      g.AddComponent(std::move(made));
    }
  }
};

/// Overrides nothing the frame passes call.
class Inert final : public Component {
  FW_COMPONENT(Inert)
 public:
  static void Reflect(TypeBuilder<Inert>&) {}
};
/// Overrides the frame callback only, and inherits it further down.
class Framed : public Component {
  FW_COMPONENT(Framed)
 public:
  static void Reflect(TypeBuilder<Framed>&) {}
  void OnFrame() override {}
};
// Adds the late callback to the inherited frame callback, so its flags must show both.
class FramedBelow final : public Framed {
  FW_COMPONENT(FramedBelow)
 public:
  static void Reflect(TypeBuilder<FramedBelow>&) {}
  void OnLateFrame() override {}
};

class Index : public testing::Test {
 protected:
  void SetUp() override {
    // Lines left by an earlier test would otherwise mix with those compared here.
    Journal().clear();
    w.types().Add<Box>();
    w.types().Add<Ball>();
    w.types().Add<Actor>();
  }
  void Load(const std::string& json) {
    w.AddScene("S", json);
    const Status s = w.Load("S");
    ASSERT_TRUE(s.ok()) << s.message();
  }
  // Keeps the order of the list, so the comparisons check callback order as well as membership.
  template <class T>
  static Lines Labels(const std::vector<T*>& found) {
    Lines out;
    for (const T* c : found) out.push_back(c->label);
    return out;
  }
  Lines Shapes() { return Labels(w.engine().FindObjectsOfType<Shape>()); }
  TestWorld w;
};

TEST_F(Index, LookupsFollowEveryChangeInCallbackOrder) {
  Load(R"({"objects": [
    {"name": "A", "components": [{"type": "Box", "label": "a"}]},
    {"name": "B", "active": false, "components": [{"type": "Ball", "label": "b"}]},
    {"name": "C", "components": [{"type": "Box", "label": "c"}],
     "children": [{"name": "D", "components": [{"type": "Ball", "label": "d"}]}]},
    {"name": "E", "components": [{"type": "Ball", "label": "e", "enabled": false}]}]})");
  GameObject& a = *w.Find("A");
  // Taken by position: the roots are A, B, C and E in scene order, with D below C.
  GameObject& b = *w.engine().roots()[1];
  GameObject& c = *w.Find("C");
  GameObject& d = *w.Find("D");
  Engine& e = w.engine();
  struct Step {
    const char* what;
    std::function<void()> change;
    // The full list expected after the change, in order.
    Lines shapes;  // FindObjectsOfType<Shape>, a base of two types
  };
  // The steps build on each other, so moving or removing one changes what the later ones expect.
  // D, moved under A, still comes after b: the list follows callback order, not the hierarchy.
  const Step steps[] = {
      {"loaded: a disabled component is listed, an inactive object's is not",
       [] {},
       {"a", "c", "d", "e"}},
      {"activated: in its place, not last", [&] { b.SetActive(true); }, {"a", "b", "c", "d", "e"}},
      {"a parent deactivated takes its child along", [&] { c.SetActive(false); }, {"a", "b", "e"}},
      {"moved out from under it, the child is back",
       [&] { d.transform().SetParent(&a.transform()); },
       {"a", "b", "d", "e"}},
      {"a component added at run time goes last",
       [&] {
         // The label is set before the component is attached. It lands on A, yet comes after e
         // from a later object, and keeps that last place through the steps below.
         auto n = std::make_unique<Ball>();
         n->label = "n";
         a.AddComponent(std::move(n));
       },
       {"a", "b", "d", "e", "n"}},
      {"destroyed: listed until the frame ends",
       [&] { e.DestroyAtFrameEnd(b); },
       {"a", "b", "d", "e", "n"}},
      {"and gone after it", [&] { w.Run(1); }, {"a", "d", "e", "n"}},
      {"deactivated and back before anyone looked",
       [&] {
         // Nothing looks the shapes up between these three calls, so one lookup has to absorb them
         // all: c returns between a and d, and A's own components and its child D return to their
         // old places.
         c.SetActive(true);
         a.SetActive(false);
         a.SetActive(true);
       },
       {"a", "c", "d", "e", "n"}},
      {"one component destroyed, its neighbour stays",
       [&] {
         // Only the Box goes. The Ball n on the same object and d on its child must stay, and the
         // frame has to end before the Box leaves the list.
         e.DestroyAtFrameEnd(*a.GetComponent<Box>());
         w.Run(1);
       },
       {"c", "d", "e", "n"}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.change();
    EXPECT_EQ(Shapes(), s.shapes);
    // The same through the exact types, and the first of them.
    Lines boxes, balls;
    // Splits the expected list by exact type: only a and c are boxes. After loading, {a, c, d, e}
    // gives boxes {a, c} and balls {d, e}.
    for (const auto& l : s.shapes) (l == "a" || l == "c" ? boxes : balls).push_back(l);
    EXPECT_EQ(Labels(e.FindObjectsOfType<Box>()), boxes);
    EXPECT_EQ(Labels(e.FindObjectsOfType<Ball>()), balls);
    // The single lookup must agree with the front of the full list, not return just any match.
    const Shape* first = e.FindObjectOfType<Shape>();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->label, s.shapes.front());
  }
  // The trace's listing of one exact type keeps inactive objects, in callback order.
  c.SetActive(false);
  Lines all;
  for (Component* comp : e.ComponentsOfExactType(TypeOf<Ball>()))
    all.push_back(static_cast<Ball*>(comp)->label);
  EXPECT_EQ(all, (Lines{"d", "e", "n"}));
  // A's Box was destroyed and C, which holds the other one, is now inactive, so no box is left to
  // find.
  EXPECT_EQ(e.FindObjectOfType<Box>(), nullptr);
}

TEST_F(Index, ATypeWithNoComponentsYetIsFoundOnceOneAppears) {
  // Asking first, while there is nothing to find, makes sure that an empty answer is not kept once
  // a Box appears.
  EXPECT_TRUE(w.engine().FindObjectsOfType<Shape>().empty());
  GameObject& g = w.engine().CreateObject("G");
  g.AddComponent<Box>().label = "late";
  EXPECT_EQ(Shapes(), Lines{"late"});
  // A bucket whose only member is gone, then refilled.
  w.engine().DestroyAtFrameEnd(g);
  // Destruction takes effect at the end of the frame, so the list is empty only after this.
  w.Run(1);
  EXPECT_TRUE(Shapes().empty());
  w.engine().CreateObject("H").AddComponent<Box>().label = "again";
  EXPECT_EQ(Shapes(), Lines{"again"});
}

TEST(FrameCallbacks, TheTypeTableKnowsWhichCallbacksATypeOverrides) {
  // The flags come from the type alone: no component is created, and Inert and the Framed types
  // are not registered with a world.
  EXPECT_EQ(TypeOf<Inert>().frameCallbacks, 0);
  EXPECT_EQ(TypeOf<Framed>().frameCallbacks, kOnFrame);
  EXPECT_EQ(TypeOf<FramedBelow>().frameCallbacks, kOnFrame | kOnLateFrame);
  EXPECT_EQ(TypeOf<Probe>().frameCallbacks, kAllFrameCallbacks);
}

// Changes made by a callback to components the same pass has or has not reached yet. A, B and C
// come in that order; frame 1 has no physics step, frame 2 has one.
struct PassCase {
  const char* name;
  // Borrowed from one of the scene strings below, which have to outlive the test cases.
  const char* scene;
  int frame;  // the frame whose lines are compared, and the one after
  Lines lines, next;
};

// gtest calls this to show a parameter in its messages, so a failing case appears by name.
void PrintTo(const PassCase& p, std::ostream* os) {
  *os << p.name;
}

class Pass : public Index, public testing::WithParamInterface<PassCase> {};

TEST_P(Pass, ChangesDuringAPass) {
  const PassCase& p = GetParam();
  Load(p.scene);
  // One frame more than the case is about, so the lines after the change can be compared as well.
  w.Run(p.frame + 1);
  EXPECT_EQ(FrameLines(p.frame), p.lines);
  EXPECT_EQ(FrameLines(p.frame + 1), p.next);
}

// Builds a scene of three objects, A, B and C, each with one Actor labelled like its object. The
// arguments are extra JSON fields for those Actors; an empty one leaves just the type and label.
std::string Three(const std::string& a, const std::string& b, const std::string& c) {
  auto object = [](const char* name, const std::string& fields) {
    return std::string(R"({"name": ")") + name +
           R"(", "components": [{"type": "Actor", "label": ")" + name + "\"" +
           (fields.empty() ? "" : ", ") + fields + "}]}";
  };
  return R"({"objects": [)" + object("A", a) + ", " + object("B", b) + ", " + object("C", c) + "]}";
}
// Joins adjacent string literals, so the arguments must be literals and the frame is turned into
// text by #at. DOES("Frame", 1, "disable", "B") gives "when": "Frame", "at": 1, "action":
// "disable", "target": "B".
#define DOES(when, at, action, target) \
  R"("when": ")" when R"(", "at": )" #at R"(, "action": ")" action R"(", "target": ")" target R"(")"

// The cases below hold c_str() pointers into these strings. Objects at namespace scope in one file
// are initialised from top to bottom, so the strings must stay above kPassCases.
const std::string kDisableAhead = Three(DOES("Frame", 1, "disable", "B"), "", "");
// C disables B in the late pass of frame 1, after B's own late callback. B therefore misses the
// step of frame 2, and A enables it again before the frame pass reaches its place.
const std::string kEnableAhead =
    Three(DOES("Frame", 2, "enable", "B"), "", DOES("Late", 1, "disable", "B"));
// A disables itself at the end of frame 1. C enables it in frame 2 when the frame pass has already
// gone by A's place, so A's first line in that frame is its late callback.
const std::string kEnableBehind =
    Three(DOES("Late", 1, "disable", "A"), "", DOES("Frame", 2, "enable", "A"));
const std::string kFlipAhead = Three(DOES("Frame", 1, "flip", "B"), "", "");
// The new Actor belongs to C and has had no first frame yet. It stays silent for the rest of frame
// 1 and in frame 2 comes last in each pass.
const std::string kAdd = Three(DOES("Frame", 1, "add", "C"), "", "");
// Like kEnableAhead, but the whole object goes inactive and comes back instead of the component
// alone.
const std::string kActivateAhead =
    Three(DOES("Frame", 2, "activate", "B"), DOES("Late", 1, "deactivate", "B"), "");
// B starts disabled, and A enables it while the first-frame pass has yet to reach B, so B misses
// nothing.
const std::string kFirstFrameAhead =
    Three(DOES("FirstFrame", 1, "enable", "B"), R"("enabled": false)", "");
// The mirror image: C enables A after the pass has gone by, so A gets neither a frame nor a late
// callback in frame 1 and has its first frame at the start of frame 2.
const std::string kFirstFrameBehind =
    Three(R"("enabled": false)", "", DOES("FirstFrame", 1, "enable", "A"));
#undef DOES

// Frame 1 is the first frame: every component has its first frame, then frame and late callbacks.
const PassCase kPassCases[] = {
    {"DisabledAheadIsSkipped",
     kDisableAhead.c_str(),
     1,
     {"A.FirstFrame", "B.FirstFrame", "C.FirstFrame", "A.Frame", "C.Frame", "A.Late", "C.Late"},
     {"A.Step", "C.Step", "A.Frame", "C.Frame", "A.Late", "C.Late"}},
    {"EnabledAheadIsCalledInItsPlace",
     kEnableAhead.c_str(),
     2,
     {"A.Step", "C.Step", "A.Frame", "B.Frame", "C.Frame", "A.Late", "B.Late", "C.Late"},
     {"A.Step", "B.Step", "C.Step", "A.Frame", "B.Frame", "C.Frame", "A.Late", "B.Late", "C.Late"}},
    {"EnabledBehindWaitsForTheNextPass",
     kEnableBehind.c_str(),
     2,
     {"B.Step", "C.Step", "B.Frame", "C.Frame", "A.Late", "B.Late", "C.Late"},
     {"A.Step", "B.Step", "C.Step", "A.Frame", "B.Frame", "C.Frame", "A.Late", "B.Late", "C.Late"}},
    {"DisabledAndEnabledAgainAheadIsCalled",
     kFlipAhead.c_str(),
     1,
     {"A.FirstFrame", "B.FirstFrame", "C.FirstFrame", "A.Frame", "B.Frame", "C.Frame", "A.Late",
      "B.Late", "C.Late"},
     {"A.Step", "B.Step", "C.Step", "A.Frame", "B.Frame", "C.Frame", "A.Late", "B.Late", "C.Late"}},
    {"AddedDuringAPassWaitsForItsFirstFrame",
     kAdd.c_str(),
     1,
     {"A.FirstFrame", "B.FirstFrame", "C.FirstFrame", "A.Frame", "B.Frame", "C.Frame", "A.Late",
      "B.Late", "C.Late"},
     {"new.FirstFrame", "A.Step", "B.Step", "C.Step", "new.Step", "A.Frame", "B.Frame", "C.Frame",
      "new.Frame", "A.Late", "B.Late", "C.Late", "new.Late"}},
    {"ActivatedAheadIsCalledInItsPlace",
     kActivateAhead.c_str(),
     2,
     {"A.Step", "C.Step", "A.Frame", "B.Frame", "C.Frame", "A.Late", "B.Late", "C.Late"},
     {"A.Step", "B.Step", "C.Step", "A.Frame", "B.Frame", "C.Frame", "A.Late", "B.Late", "C.Late"}},
    {"EnabledAheadInTheFirstFramePassStartsInIt",
     kFirstFrameAhead.c_str(),
     1,
     {"A.FirstFrame", "B.FirstFrame", "C.FirstFrame", "A.Frame", "B.Frame", "C.Frame", "A.Late",
      "B.Late", "C.Late"},
     {"A.Step", "B.Step", "C.Step", "A.Frame", "B.Frame", "C.Frame", "A.Late", "B.Late", "C.Late"}},
    {"EnabledBehindInTheFirstFramePassStartsNextFrame",
     kFirstFrameBehind.c_str(),
     1,
     {"B.FirstFrame", "C.FirstFrame", "B.Frame", "C.Frame", "B.Late", "C.Late"},
     {"A.FirstFrame", "A.Step", "B.Step", "C.Step", "A.Frame", "B.Frame", "C.Frame", "A.Late",
      "B.Late", "C.Late"}},
};
// The case name becomes part of the test name, so it may hold only letters, digits and underscores
// and must be unique.
INSTANTIATE_TEST_SUITE_P(Index, Pass, testing::ValuesIn(kPassCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A type that no lookup and no pass reads never has its lists put in order: level after level of
// its components coming and going must not leave a place behind for each one.
TEST(ComponentListPlaces, AListNobodyReadsKeepsNoPlaceForMembersThatAreGone) {
  detail::ComponentList list(detail::kOfType, nullptr);
  Box kept;
  list.Add(kept);
  // Nothing calls Ordered() inside the loop, so any tidying has to happen in Add or Remove
  // themselves.
  for (int i = 0; i < 10000; ++i) {
    auto gone = std::make_unique<Box>();
    list.Add(*gone);
    // Removed while the Box still exists; it is destroyed at the end of each round, and the list
    // must not hold a pointer to it after that.
    list.Remove(*gone);
  }
  // The bound leaves room for tidying in batches, but a place left behind in each round would make
  // it over 10000.
  EXPECT_LT(list.places(), 200u);
  // The one member that was never removed must survive all the tidying, and nothing else may.
  EXPECT_EQ(list.Ordered(), std::vector<Component*>{&kept});
}

}  // namespace
}  // namespace fw::test
