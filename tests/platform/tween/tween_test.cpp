// Tweens through headless runs: durations, speeds, delays, eases, sequences, kills, shakes, and
// targets that go away. Frames are 1/60 s; a tween made at the first frame advances in it, so a
// one-second tween made then ends at frame 60.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "platform/tween/tween.h"
#include "support/expect.h"
#include "support/test_world.h"

namespace fw {
namespace {

using test::LogCapture;
using test::TestWorld;

/// Starts one tween on its object at its first frame (or runs the test's own set-up instead) and
/// counts completions.
class Tweener final : public Component {
  FW_COMPONENT(Tweener)
 public:
  // Picks the call made in OnFirstFrame; a name that matches none leaves the handle empty and
  // fails the assertion there, unless setUp is set.
  std::string kind = "Move";
  // MoveY reads only the y part; for RotateTo these are Euler angles in degrees.
  Vector3 to;
  float duration = 1;
  float delay = 0;
  // Zero means that duration counts; a value above zero makes the tween speed-based, in metres or
  // degrees per second.
  float speed = 0;
  Ease ease = Ease::Default;
  int completions = 0;
  // Stays -1 until a callback from Counter has run, so a tween that never ended cannot be mistaken
  // for one that ended at frame 0.
  int64_t completedFrame = -1;
  // Not reflected, so a scene cannot set it: a test assigns it after World has loaded the scene
  // and before the first Run.
  std::function<void(Tweener&)> setUp;  // the test's own tweens, instead of the fields

  static void Reflect(TypeBuilder<Tweener>& t) {
    t.Field("kind", &Tweener::kind)
        .Field("to", &Tweener::to)
        .Field("duration", &Tweener::duration)
        .Field("delay", &Tweener::delay)
        .Field("speed", &Tweener::speed)
        .Field("ease", &Tweener::ease)
        .Field("completions", &Tweener::completions);
  }

  Tweens& tweens() const { return Tweens::Of(engine()); }
  // The callback keeps a plain pointer to this component. Several tweens may share one counter, as
  // in the Kill test, where two completions add up to 2.
  std::function<void()> Counter() {
    return [this] {
      ++completions;
      completedFrame = engine().time().frameCount;
    };
  }

  void OnFirstFrame() override {
    if (setUp) return setUp(*this);
    Tween t;
    if (kind == "Move") t = tweens().Move(transform(), to, duration);
    if (kind == "LocalMove") t = tweens().LocalMove(transform(), to, duration);
    if (kind == "MoveY") t = tweens().MoveY(transform(), to.y, duration);
    if (kind == "RotateTo") t = tweens().RotateTo(transform(), to, duration);
    if (kind == "ScaleTo") t = tweens().ScaleTo(transform(), to, duration);
    ASSERT_TRUE(t.IsAlive()) << "unknown kind " << kind;
    // Delay and ease are passed on even when the fields hold their defaults, so Ease::Default
    // reaches the tween and must resolve to the project's setting.
    t.SetDelay(delay).SetEase(ease).OnComplete(Counter());
    if (speed > 0) t.SetSpeed(speed);
  }
};

/// Moves its object along z every frame, as a runner's own motion would.
class Walker final : public Component {
  FW_COMPONENT(Walker)
 public:
  float speed = 6;
  static void Reflect(TypeBuilder<Walker>& t) { t.Field("speed", &Walker::speed); }
  // Adds to whatever position it finds and keeps none of its own, so its motion survives only if a
  // tween on the same object leaves z alone.
  void OnFrame() override { transform().Translate({0, 0, speed * engine().time().deltaTime}); }
};

// A test world with tweens installed and one scene loaded, but no frame run yet. That gap lets
// tests replace setUp, pause time or add their own tweens before anything advances; tweens added
// there still count frame 1 as their first.
struct World {
  TestWorld w;
  explicit World(const std::string& objects, const std::string& project = "") {
    // Written before the install and the load, because the default-ease test expects a bad setting
    // to be logged by the time this constructor returns. An empty string means no project file at
    // all.
    if (!project.empty()) std::ofstream(w.assets() / "project.json") << project;
    w.types().Add<Tweener>();
    w.types().Add<Walker>();
    InstallTweens(w.engine());
    w.AddScene("S", R"({"objects": )" + objects + "}");
    const Status s = w.Load("S");
    EXPECT_TRUE(s.ok()) << s.message();
  }
  // This and the accessor below dereference the lookup directly, so the name must belong to an
  // object that still exists; after a destruction, tests use w.Find and compare with nullptr.
  Transform& T(std::string_view name) { return w.Find(name)->transform(); }
  Tweener& Of(std::string_view name) { return *w.Find(name)->GetComponent<Tweener>(); }
  Tweens& tweens() { return Tweens::Of(w.engine()); }
};

using fw::test::ExpectNear;

TEST(Ease, EveryCurveRunsFromZeroToOneAndKnowsItsName) {
  // The loop follows the name table, so it assumes that enumerators count up from zero in the
  // table's order. A curve added to both is covered without touching this test.
  for (size_t i = 0; i < std::size(EnumNames<Ease>::names); ++i) {
    const auto e = static_cast<Ease>(i);
    SCOPED_TRACE(std::string(NameOf(e)));
    // Compared exactly, not nearly: a tween can only land on its exact end value if the curve
    // gives precisely 1 there.
    EXPECT_EQ(Evaluate(e, 0), 0.0f);
    EXPECT_EQ(Evaluate(e, 1), 1.0f);
    EXPECT_EQ(EaseFromName(NameOf(e)), e);
  }
  // At one half, OutQuad gives 1 - 0.5 x 0.5 = 0.75 and InQuad 0.5 x 0.5 = 0.25; a mix-up of the
  // two would pass the end checks above.
  EXPECT_FLOAT_EQ(Evaluate(Ease::OutQuad, 0.5f), 0.75f);
  EXPECT_FLOAT_EQ(Evaluate(Ease::InQuad, 0.5f), 0.25f);
  EXPECT_FLOAT_EQ(Evaluate(Ease::InOutSine, 0.25f), (1 - std::cos(Mathf::PI / 4)) / 2);
  EXPECT_GT(Evaluate(Ease::OutBack, 0.7f), 1.0f);  // overshoots, as designers expect
  // Names are matched with their exact case, and an unknown one gives no value instead of a
  // default.
  EXPECT_EQ(EaseFromName("outquad"), std::nullopt);
}

TEST(Tween, DurationEndsOnItsFrameWithTheExactEndValue) {
  World s(R"([{"name": "A", "position": [1, 2, 3],
              "components": [{"type": "Tweener", "to": [4, 5, 6.3], "duration": 1}]}])");
  // One second is 60 frames, so after 59 the tween must still be short of its end, and the single
  // frame below must finish it.
  s.w.Run(59);
  EXPECT_EQ(s.Of("A").completions, 0);
  EXPECT_NE(s.T("A").position(), Vector3(4, 5, 6.3f));
  s.w.Run(1);
  EXPECT_EQ(s.Of("A").completedFrame, 60);
  // Exact equality on purpose: 6.3 has no exact binary form, so adding up steps could miss it in
  // the last bits, whereas writing the end value itself cannot.
  EXPECT_EQ(s.T("A").position(), Vector3(4, 5, 6.3f));
  // Half a second more shows that the completion does not repeat and that the ended tween is no
  // longer counted as active.
  s.w.Run(30);
  EXPECT_EQ(s.Of("A").completions, 1);
  EXPECT_EQ(s.tweens().activeCount(), 0);
}

TEST(Tween, SpeedBasedDurationIsTheDistanceAtTheStartOverTheSpeed) {
  struct Case {
    const char* component;
    int64_t endFrame;
  };
  const Case cases[] = {
      // 6 m at 3 m/s: two seconds.
      {R"({"type": "Tweener", "to": [0, 0, 6], "speed": 3, "ease": "Linear"})", 120},
      // 90 degrees at 180 degrees/s: half a second.
      {R"({"type": "Tweener", "kind": "RotateTo", "to": [0, 90, 0], "speed": 180, "ease": "Linear"})",
       30},
      // The distance is measured when the delay is over: 3 m from where the object then is.
      {R"({"type": "Tweener", "to": [0, 0, 6], "speed": 3, "delay": 0.5, "ease": "Linear"})", 90},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.component);
    World s(std::string(R"([{"name": "A", "components": [)") + c.component + "]}]");
    if (s.Of("A").delay > 0) {
      // Ten frames are well inside the 30-frame delay. Moving to z = 3 leaves 3 m at 3 m/s, one
      // second, so the end is at frame 30 + 60 = 90; measured at creation, 6 m would have given 30
      // + 120 = 150.
      s.w.Run(10);
      s.T("A").SetPosition({0, 0, 3});
    }
    // Stops one frame short of the end: 119 and 29 frames for the undelayed cases, and 90 - 1 - 10
    // = 79 for the delayed one, which has run 10 already.
    s.w.Run(static_cast<int>(c.endFrame) - 1 - (s.Of("A").delay > 0 ? 10 : 0));
    EXPECT_EQ(s.Of("A").completions, 0);
    s.w.Run(1);
    EXPECT_EQ(s.Of("A").completedFrame, c.endFrame);
  }
}

TEST(Tween, DelayHoldsTheStartAndReadsStartValuesWhenItEnds) {
  World s(R"([{"name": "A", "components": [
      {"type": "Tweener", "to": [10, 0, 0], "duration": 0.5, "delay": 0.5, "ease": "Linear"}]}])");
  s.w.Run(15);
  s.T("A").SetPosition({2, 0, 0});  // moved by something else during the delay
  s.w.Run(15);                      // frame 30: the delay is just over
  ExpectNear(s.T("A").position(), {2, 0, 0});
  // Frame 45 is halfway through the half-second move: 2 + (10 - 2) / 2 = 6. A start value read at
  // creation would give 5.
  s.w.Run(15);
  ExpectNear(s.T("A").position(), {6, 0, 0});
  s.w.Run(14);
  EXPECT_EQ(s.Of("A").completions, 0);
  s.w.Run(1);
  EXPECT_EQ(s.Of("A").completedFrame, 60);
  EXPECT_EQ(s.T("A").position(), Vector3(10, 0, 0));
}

TEST(Tween, DefaultEaseIsTheProjectSettingAtTheMidpoint) {
  struct Case {
    const char* project;
    float midpoint;
    bool logged;
  };
  // Over a move from 0 to 10, OutQuad is at 7.5 halfway, InQuad at 2.5 and Linear at 5. An unknown
  // name or a value of the wrong type falls back to OutQuad and is logged.
  const Case cases[] = {
      {"", 7.5f, false},  // no project file: out, quadratic
      {R"({"startScene": "S"})", 7.5f, false},
      {R"({"defaultEase": "OutQuad"})", 7.5f, false},
      {R"({"defaultEase": "InQuad"})", 2.5f, false},
      {R"({"defaultEase": "Linear"})", 5.0f, false},
      {R"({"defaultEase": "Wobbly"})", 7.5f, true},
      {R"({"defaultEase": 3})", 7.5f, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.project);
    // Must be made before the world, since the line about a bad setting is logged while the world
    // is being built.
    LogCapture log;
    World s(
        R"([{"name": "A", "components": [{"type": "Tweener", "to": [10, 0, 0], "duration": 1}]}])",
        c.project);
    EXPECT_EQ(log.Contains("defaultEase"), c.logged);
    s.w.Run(30);
    EXPECT_NEAR(s.T("A").position().x, c.midpoint, 1e-3f);
  }
}

TEST(Tween, OneAxisMoveLeavesTheOtherAxesToOtherCode) {
  World s(R"([{"name": "A", "components": [
      {"type": "Walker", "speed": 6},
      {"type": "Tweener", "kind": "MoveY", "to": [0, 2, 0], "duration": 0.5}]}])");
  // The tween ends at frame 30 and the walker goes on to frame 60: 6 m/s for one second puts z at
  // 6. A MoveY that wrote the whole position would pull z back on its frames.
  s.w.Run(60);
  ExpectNear(s.T("A").position(), {0, 2, 6}, 1e-3f);
}

TEST(Tween, RotationTurnsTheShortestWay) {
  World s(R"([{"name": "A", "rotation": [0, 350, 0], "components": [
      {"type": "Tweener", "kind": "RotateTo", "to": [0, 10, 0], "duration": 1, "ease": "Linear"}]}])");
  // From 350 to 10 degrees the short way is 20 degrees through zero, so halfway is no rotation at
  // all; the long way round would be at 180 degrees here.
  s.w.Run(30);
  EXPECT_LT(Quaternion::Angle(s.T("A").rotation(), Quaternion::identity()), 0.01f);
  s.w.Run(30);
  ExpectNear(s.T("A").eulerAngles(), {0, 10, 0}, 1e-3f);
}

TEST(Tween, UnscaledTweensRunWhileTheGameIsPaused) {
  World s(R"([{"name": "A"}, {"name": "B"}])");
  // Set before the tweens are made, so no frame ever gives the first one any scaled time and it
  // must stay exactly at its start.
  s.w.engine().time().timeScale = 0;
  s.tweens().Move(s.T("A"), {1, 0, 0}, 0.5f);
  s.tweens().Move(s.T("B"), {1, 0, 0}, 0.5f).SetUnscaled();
  s.w.Run(30);
  EXPECT_EQ(s.T("A").position(), Vector3(0, 0, 0));
  EXPECT_EQ(s.T("B").position(), Vector3(1, 0, 0));
}

TEST(Tween, GetterSetterTweensLiveWithTheirOwner) {
  // The kind matches no tween, so the component would fail its own assertion if the empty setUp
  // assigned below did not replace the field-driven start.
  World s(R"([{"name": "A", "components": [{"type": "Tweener", "kind": "none"}]}])");
  Tweener& owner = s.Of("A");
  owner.setUp = [](Tweener&) {};
  Color tint = Color::black();
  float alpha = 1;
  // Value tweens move a plain variable through the two functions, so they have no target object;
  // the component passed as owner is what ends them. The start value comes from the getter.
  s.tweens().To(
      owner, [&] { return tint; }, [&](Color c) { tint = c; }, Color::white(), 0.5f);
  s.tweens()
      .To(
          owner, [&] { return alpha; }, [&](float a) { alpha = a; }, 0.0f, 1.0f)
      .SetEase(Ease::Linear);
  s.w.Run(30);
  EXPECT_EQ(tint, Color::white());
  EXPECT_NEAR(alpha, 0.5f, 1e-4f);
  // Destruction waits for the end of the next frame, so alpha may take one more step of 1/60,
  // about 0.017. The 0.02 tolerance below admits that one step but not two.
  s.w.engine().DestroyAtFrameEnd(*s.w.Find("A"));
  s.w.Run(30);
  EXPECT_NEAR(alpha, 0.5f, 0.02f);  // stopped with its owner, never written again
  EXPECT_EQ(s.tweens().activeCount(), 0);
}

TEST(Sequence, AppendsAndJoinsStartAndEndOnTheirFrames) {
  World s(R"([{"name": "A", "components": [{"type": "Tweener"}]}])");
  std::map<std::string, int64_t> ended;
  // The returned callback copies the name but refers to the map and the world, so both must still
  // exist whenever it fires.
  auto mark = [&](std::string what) {
    return [&ended, &s, what] { ended[what] = s.w.engine().time().frameCount; };
  };
  s.Of("A").setUp = [&](Tweener& c) {
    Tweens& tw = c.tweens();
    Transform& t = c.transform();
    // The timeline in frames: x runs 0 to 30; x2 runs 30 to 60 with the scale beside it, 30 to 45;
    // the interval lasts to 75, where the callback fires; y waits until 90 and moves until 105. An
    // append after a join starts when the longer of the two is over, at 60 and not at 45.
    tw.NewSequence()
        .Append(tw.MoveX(t, 1, 0.5f).OnComplete(mark("x")))
        .Append(tw.MoveX(t, 3, 0.5f).SetEase(Ease::Linear).OnComplete(mark("x2")))
        .Join(tw.ScaleTo(t, 2, 0.25f).OnComplete(mark("scale")))
        .AppendInterval(0.25f)
        .AppendCallback(mark("callback"))
        .Append(tw.MoveY(t, 1, 0.25f).SetDelay(0.25f).OnComplete(mark("y")))
        .OnComplete(mark("sequence"));
  };
  s.w.Run(29);
  EXPECT_FALSE(ended.contains("x"));
  EXPECT_EQ(s.T("A").localScale(), Vector3::one());  // the joined tween waits for its turn
  s.w.Run(1);
  EXPECT_EQ(ended["x"], 30);
  ExpectNear(s.T("A").position(), {1, 0, 0});
  s.w.Run(15);
  // The second move starts from where the first ended; the join runs beside it.
  EXPECT_NEAR(s.T("A").position().x, 2, 1e-4f);
  EXPECT_EQ(ended["scale"], 45);
  EXPECT_EQ(s.T("A").localScale(), Vector3(2, 2, 2));
  // Frame 45 plus 60 is 105, the very frame on which the last child and the sequence itself must
  // both end.
  s.w.Run(60);
  EXPECT_EQ(ended["x2"], 60);
  EXPECT_EQ(ended["callback"], 75);
  EXPECT_EQ(ended["y"], 105);  // 0.25 s delay inside the sequence, then 0.25 s
  EXPECT_EQ(ended["sequence"], 105);
  EXPECT_EQ(s.T("A").position(), Vector3(3, 1, 0));
  EXPECT_EQ(s.tweens().activeCount(), 0);
}

TEST(Sequence, IsLinearUnlessToldAndChildrenKeepTheirEase) {
  for (const Ease sequenceEase : {Ease::Linear, Ease::InQuad}) {
    World s(R"([{"name": "A"}])");
    Tweens& tw = s.tweens();
    // The child is set to linear so that only the sequence's ease shows. In the first pass the
    // sequence is given no ease, and x = 5 at the midpoint proves it linear; the project default,
    // OutQuad, would give 7.5. With InQuad it is 2.5.
    auto seq = tw.NewSequence().Append(tw.MoveX(s.T("A"), 10, 1).SetEase(Ease::Linear));
    if (sequenceEase != Ease::Linear) seq.SetEase(sequenceEase);
    s.w.Run(30);
    EXPECT_NEAR(s.T("A").position().x, 10 * Evaluate(sequenceEase, 0.5f), 1e-3f);
  }
}

TEST(Kill, LeavesValuesOrCompletesThemWithCallbacksOnce) {
  for (const bool complete : {false, true}) {
    SCOPED_TRACE(complete ? "complete" : "kill");
    World s(R"([{"name": "A", "components": [{"type": "Tweener"}]}, {"name": "B"}])");
    Tweener& a = s.Of("A");
    int sequenceEnds = 0;
    a.setUp = [&](Tweener& c) {
      // Three tweens touch A: a move, a scale and a sequence whose rotation child belongs to it.
      // Two of them report to the component's counter, the sequence to its own.
      Tweens& tw = c.tweens();
      tw.Move(c.transform(), {10, 0, 0}, 1).SetEase(Ease::Linear).OnComplete(c.Counter());
      tw.ScaleTo(c.transform(), 3, 2).SetEase(Ease::Linear).OnComplete(c.Counter());
      tw.NewSequence().Append(tw.RotateTo(c.transform(), {0, 90, 0}, 1)).OnComplete([&] {
        ++sequenceEnds;
      });
      tw.Move(s.T("B"), {0, 5, 0}, 1).SetEase(Ease::Linear);  // another target: untouched
    };
    s.w.Run(30);
    const int ended =
        complete ? s.tweens().CompleteTweensOf(s.T("A")) : s.tweens().KillTweensOf(s.T("A"));
    // The sequence counts once and its child not separately, hence 3 and not 4.
    EXPECT_EQ(ended, 3);
    if (complete) {
      EXPECT_EQ(s.T("A").position(), Vector3(10, 0, 0));
      EXPECT_EQ(s.T("A").localScale(), Vector3(3, 3, 3));
      ExpectNear(s.T("A").eulerAngles(), {0, 90, 0}, 1e-3f);
    } else {
      // At frame 30 the one-second move is halfway, at 5, and the two-second scale from 1 to 3 is
      // a quarter of the way, at 1.5. Killing must leave both exactly there.
      ExpectNear(s.T("A").position(), {5, 0, 0});
      ExpectNear(s.T("A").localScale(), {1.5f, 1.5f, 1.5f});
    }
    const Vector3 held = s.T("A").position();
    // Runs on to frame 120, where the longer of the ended tweens would have finished, so a tween
    // that was still alive would show in the position or the counts below.
    s.w.Run(90);
    EXPECT_EQ(s.T("A").position(), held);
    EXPECT_EQ(a.completions, complete ? 2 : 0);
    EXPECT_EQ(sequenceEnds, complete ? 1 : 0);
    EXPECT_EQ(s.T("B").position(), Vector3(0, 5, 0));
    EXPECT_EQ(s.tweens().CountTweensOf(s.T("A")), 0);
  }
}

TEST(Kill, FromInsideCompletionCallbacksIsSafe) {
  World s(R"([{"name": "A"}, {"name": "B"}, {"name": "C"}])");
  Tweens* tw = &s.tweens();
  Transform* a = &s.T("A");
  Transform* b = &s.T("B");
  Transform* c = &s.T("C");
  int bEnds = 0, cEnds = 0, laterEnds = 0;
  // Declared before it is assigned so that the callback can capture it by reference; a copy taken
  // while the callback is being built would still be the empty handle.
  Tween self;
  self = tw->Move(*a, {1, 0, 0}, 0.5f).OnComplete([=, &self, &laterEnds] {
    self.Kill();  // itself, already ending
    tw->KillTweensOf(*b);
    tw->CompleteTweensOf(*c);
    // Has to come before the new move on the next line, or it would kill that one as well.
    tw->KillTweensOf(*a);
    tw->Move(*a, {2, 0, 0}, 0.5f).OnComplete([&laterEnds] { ++laterEnds; });
  });
  // Advanced after A's tween in the same frame: killed before its turn.
  tw->Move(*b, {0, 1, 0}, 0.5f).OnComplete([&bEnds] { ++bEnds; });
  // A sequence completed from inside its own child's callback.
  tw->NewSequence()
      .Append(tw->MoveX(*c, 1, 0.25f).OnComplete([=] { tw->CompleteTweensOf(*c); }))
      .Append(tw->MoveY(*c, 1, 1))
      .OnComplete([&cEnds] { ++cEnds; });
  // C's child ends at frame 15 and completes its own sequence. At frame 30 A's callback asks to
  // complete C's tweens again, and the new move on A then has the remaining half second to finish.
  s.w.Run(60);
  EXPECT_EQ(bEnds, 0);
  // Completed from its child's callback and asked again 15 frames later, the sequence still
  // reports its end just once.
  EXPECT_EQ(cEnds, 1);
  // The y of 1 comes from the second child, which had not begun when the sequence was completed:
  // completing applies the end values of children still to come.
  EXPECT_EQ(c->position(), Vector3(1, 1, 0));
  EXPECT_EQ(laterEnds, 1);
  EXPECT_EQ(a->position(), Vector3(2, 0, 0));
  EXPECT_FALSE(self.IsAlive());
}

TEST(Kill, DestroyedTargetEndsItsTweensWithoutCallbacks) {
  World s(R"([{"name": "A", "components": [{"type": "Tweener"}]}, {"name": "B"}, {"name": "C"}])");
  int aEnds = 0, sequenceEnds = 0;
  s.Of("A").setUp = [&](Tweener& c) {
    c.tweens().Move(c.transform(), {10, 0, 0}, 1).OnComplete([&] { ++aEnds; });
  };
  Tweens& tw = s.tweens();
  tw.NewSequence()
      .Append(tw.MoveX(s.T("C"), 1, 0.25f))
      .Append(tw.MoveX(s.T("B"), 1, 1))
      .OnComplete([&] { ++sequenceEnds; });
  s.w.Run(30);
  // A's move and the sequence, whose first child ended at frame 15 and whose second is now moving
  // B.
  EXPECT_EQ(tw.activeCount(), 2);
  s.w.engine().DestroyAtFrameEnd(*s.w.Find("A"));
  s.w.engine().DestroyAtFrameEnd(*s.w.Find("B"));
  s.w.Run(1);
  EXPECT_EQ(s.w.Find("A"), nullptr);
  s.w.Run(60);
  EXPECT_EQ(aEnds, 0);
  // Losing the target of one child ends the whole sequence without its callback, while the value
  // that the earlier child gave to C stays.
  EXPECT_EQ(sequenceEnds, 0);
  EXPECT_EQ(s.T("C").position(), Vector3(1, 0, 0));
  EXPECT_EQ(tw.activeCount(), 0);
}

TEST(Shake, EndsExactlyAtItsStartAndNeverExceedsItsStrength) {
  struct Case {
    float duration;
    float strength;
    int vibrato;
    float randomness;
    bool snapping;
    bool fadeOut;
    uint64_t seed;
  };
  // The first two cases differ only in their seed. The zero randomness case must stay without
  // snapping, because the line check at the end reads the first recorded offset and snapping cases
  // record none.
  const Case cases[] = {
      {1.0f, 0.5f, 10, 90, false, true, 1}, {1.0f, 0.5f, 10, 90, false, true, 7},
      {0.5f, 2.0f, 30, 0, false, false, 3}, {0.3f, 1.0f, 1, 180, false, true, 4},
      {1.0f, 3.0f, 12, 45, true, true, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "vibrato " << c.vibrato << " randomness " << c.randomness
                                    << " seed " << c.seed);
    TestWorld w(c.seed);
    InstallTweens(w.engine());
    GameObject& g = w.engine().CreateObject("Camera");
    const Vector3 start{0.25f, 3, -10};
    g.transform().SetLocalPosition(start);
    int ends = 0;
    Tweens::Of(w.engine())
        .ShakePosition(g.transform(), c.duration, c.strength, c.vibrato, c.randomness, c.snapping,
                       c.fadeOut)
        .OnComplete([&] { ++ends; });
    float largest = 0;
    std::vector<Vector3> offsets;
    // Rounded, not cut off, so that a float product just below a whole number cannot lose the last
    // frame, on which the shake ends.
    const int frames = static_cast<int>(std::lround(c.duration * 60));
    for (int f = 0; f < frames; ++f) {
      w.Run(1);
      const Vector3 p = g.transform().localPosition();
      if (c.snapping) {
        EXPECT_EQ(p.x, std::round(p.x));
        EXPECT_EQ(p.y, std::round(p.y));
        EXPECT_EQ(p.z, std::round(p.z));
        // Snapped positions are whole numbers, and the start x of 0.25 is not one, so the strength
        // and return-to-start checks do not apply to these cases.
        continue;
      }
      const Vector3 offset = p - start;
      largest = std::max(largest, offset.magnitude());
      // The small relative margin only allows for float rounding in the length.
      EXPECT_LE(offset.magnitude(), c.strength * (1 + 1e-5f)) << "frame " << f + 1;
      offsets.push_back(offset);
    }
    EXPECT_EQ(ends, 1);
    if (!c.snapping) {
      EXPECT_EQ(g.transform().localPosition(), start);
      // Without a lower bound, a shake that never moved the object would pass every check above.
      EXPECT_GT(largest, c.strength * 0.3f);  // it did shake
    }
    if (c.randomness == 0) {
      // Straight back every time: every offset lies on one line.
      const Vector3 line = offsets.front().normalized();
      // The cross product of a unit vector with an offset has the length of the offset's distance
      // from that line, so it is near zero on either side of the start.
      for (const Vector3& o : offsets) EXPECT_LT(Vector3::Cross(line, o).magnitude(), 1e-4f);
    }
  }
}

// Segment ends and sizes, with randomness 0 (each segment straight back along one line) and a
// linear ease: n = vibrato x duration segments; with fade-out segment i takes a share i + 1 of the
// time and its end offset shrinks by 1/n a segment, without it they are equal in time and size.
TEST(Shake, FadeOutShrinksTheSegmentsAndLengthensTheLaterOnes) {
  struct Case {
    bool fadeOut;
    // (time in ms since the start, the offset there as a multiple of the first segment's end)
    std::vector<std::pair<int, float>> samples;
  };
  // With fade-out the four segments take 100, 200, 300 and 400 ms, so 50 ms is halfway out on the
  // first and 800 ms halfway from 0.5 back to 0. Without it each takes 250 ms: 100 ms is 100 / 250
  // = 0.4 of the first, and 875 ms halfway from 1 to 0. The sign flips at each turn.
  const Case cases[] = {
      // 4 segments ending at 2/20, 6/20, 12/20 and 20/20 of the time, sized 1, 3/4, 1/2, 0.
      {true, {{50, 0.5f}, {100, 1.0f}, {300, -0.75f}, {600, 0.5f}, {800, 0.25f}}},
      // 4 segments ending at 1/4, 2/4, 3/4 and 4/4, sized 1, 1, 1, 0.
      {false, {{100, 0.4f}, {250, 1.0f}, {500, -1.0f}, {750, 1.0f}, {875, 0.5f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fadeOut ? "fade-out" : "no fade-out");
    TestWorld w(3);
    InstallTweens(w.engine());
    GameObject& g = w.engine().CreateObject("Camera");
    const Vector3 start{1, 2, 3};
    g.transform().SetLocalPosition(start);
    Tweens::Of(w.engine())
        .ShakePosition(g.transform(), 1.0f, Vector3(2, 2, 2), 4, 0, false, c.fadeOut);
    // The first segment's end offset: its direction is random, its length the strength.
    Vector3 first;
    int now = 0;
    std::vector<std::pair<int, Vector3>> offsets;
    for (const auto& [ms, factor] : c.samples) {
      // At 1000 frames a second one frame is one millisecond, so the sample times serve directly
      // as frame counts.
      w.Run(ms - now, 1000);
      now = ms;
      offsets.emplace_back(ms, g.transform().localPosition() - start);
      // Each sample with factor 1 overwrites this, so the second case keeps the one at 750 ms. The
      // comparison waits for a second loop because the samples before it need this vector too.
      if (factor == 1.0f) first = offsets.back().second;
    }
    ASSERT_NEAR(first.magnitude(), 2, 0.05f) << "a unit direction times the strength";
    for (size_t i = 0; i < offsets.size(); ++i) {
      const float factor = c.samples[i].second;
      const Vector3 expected = first * factor;
      // The margin is three percent of the strength of 2.
      EXPECT_LT(Vector3::Distance(offsets[i].second, expected), 0.06f)
          << "at " << offsets[i].first << " ms: " << offsets[i].second.x << ", "
          << offsets[i].second.y << ", " << offsets[i].second.z << " for " << factor
          << " x the first";
    }
  }
}

TEST(Shake, SameSeedSameShake) {
  auto run = [](uint64_t seed) {
    TestWorld w(seed);
    InstallTweens(w.engine());
    GameObject& g = w.engine().CreateObject("Camera");
    Tweens::Of(w.engine()).ShakePosition(g.transform(), 0.5f, 1.0f);
    // Ten of the shake's 30 frames: it must be read midway, because at its end each seed gives the
    // same position, the start.
    w.Run(10);
    return g.transform().localPosition();
  };
  EXPECT_EQ(run(11), run(11));
  EXPECT_NE(run(11), run(12));
}

TEST(Handle, EndedTweensIgnoreCallsAndMisuseIsLogged) {
  World s(R"([{"name": "A"}])");
  Tweens& tw = s.tweens();
  Tween t = tw.Move(s.T("A"), {1, 0, 0}, 0.1f);
  // The move lasts 6 frames, so after 10 the handle refers to an ended tween.
  s.w.Run(10);
  EXPECT_FALSE(t.IsAlive());
  // Had the call reached any live tween, its completion would fail the test.
  t.SetEase(Ease::Linear).SetDelay(1).OnComplete([] { FAIL(); });
  t.Kill();
  t.Complete();
  Tween fresh =
      tw.Move(s.T("A"), {2, 0, 0}, 0.1f);  // may reuse the slot: the old handle stays ended
  EXPECT_FALSE(t.IsAlive());
  EXPECT_TRUE(fresh.IsAlive());

  LogCapture log;
  Tween started = tw.ScaleTo(s.T("A"), 2, 1);
  // One frame is enough for the tween to count as started, so appending it below must be refused
  // with a log line.
  s.w.Run(1);
  tw.NewSequence().Append(started);
  EXPECT_TRUE(log.Contains("only a tween that has not started"));
  // A shake returns to its start, so there is no distance from which a speed could give a
  // duration.
  tw.ShakePosition(s.T("A"), 1).SetSpeed(2);
  EXPECT_TRUE(log.Contains("cannot be speed-based"));
  Tween{}.Kill();  // an empty handle does nothing
}

}  // namespace
}  // namespace fw
