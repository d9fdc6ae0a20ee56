// The pointer as the physics steps read it: every press, move and release reaches the steps once,
// whichever frame it falls in and however many steps that frame runs, and a frame's motion is
// shared among its steps by their times. Frames of chosen lengths, events queued as a backend
// would.
#include <gtest/gtest.h>

#include <numeric>

#include "support/test_world.h"

namespace fw::test {
namespace {

/// What one physics step read.
struct StepRead {
  double time;
  bool pressed, released, held;
  float x;
  int touches;
  TouchPhase phase;
  float steer;
};

std::vector<StepRead>& Reads() {
  static std::vector<StepRead> r;
  return r;
}

class StepReader final : public Component {
  FW_COMPONENT(StepReader)
 public:
  static void Reflect(TypeBuilder<StepReader>&) {}
  void OnPhysicsStep() override {
    const Input& in = engine().input();
    Reads().push_back({engine().time().time, in.GetMouseButtonDown(0), in.GetMouseButtonUp(0),
                       in.GetMouseButton(0), in.mousePosition().x, in.touchCount(),
                       in.touchCount() ? in.GetTouch(0).phase : TouchPhase::Canceled,
                       in.steer().x});
  }
};

using K = PointerEvent::Kind;

class StepInput : public testing::Test {
 protected:
  void SetUp() override {
    Reads().clear();
    w.types().Add<StepReader>();
    w.AddScene("S", R"({"objects": [{"name": "R", "components": [{"type": "StepReader"}]}]})");
    ASSERT_TRUE(w.Load("S").ok());
  }
  /// One frame of `seconds` after queuing `events`.
  void Frame(double seconds, std::initializer_list<PointerEvent> events = {}) {
    for (const PointerEvent& e : events) w.engine().input().Queue(e);
    w.engine().RunFrame(seconds);
  }
  int Count(bool StepRead::*flag) const {
    return static_cast<int>(
        std::count_if(Reads().begin(), Reads().end(), [&](const StepRead& r) { return r.*flag; }));
  }
  TestWorld w;
};

// The frame rates of phones and browsers, from a slow phone's to a fast display's.
class AtEveryRate : public StepInput, public testing::WithParamInterface<double> {};

TEST_P(AtEveryRate, APressAndItsReleaseInOneFrameReachTheStepsOnceEach) {
  const double dt = 1.0 / GetParam();
  Frame(dt);
  Frame(dt, {{K::MouseDown, {100, 10}}, {K::MouseUp, {100, 10}}});
  for (int i = 0; i < 20; ++i) Frame(dt);
  EXPECT_EQ(Count(&StepRead::pressed), 1);
  EXPECT_EQ(Count(&StepRead::released), 1);
  // Held from the step that saw it go down (a zero-length drag) to a later one that sees it
  // released.
  const auto press =
      std::find_if(Reads().begin(), Reads().end(), [](const StepRead& r) { return r.pressed; });
  const auto release =
      std::find_if(Reads().begin(), Reads().end(), [](const StepRead& r) { return r.released; });
  ASSERT_NE(press, Reads().end());
  ASSERT_NE(release, Reads().end());
  EXPECT_EQ(press->x, 100);
  ASSERT_LT(press, release);
  for (auto r = press; r != release; ++r) EXPECT_TRUE(r->held);
  EXPECT_FALSE(release->held);
}

TEST_P(AtEveryRate, AFingersBeganPhaseIsSeenByOneStepAndItsEndByAnother) {
  const double dt = 1.0 / GetParam();
  Frame(dt, {{K::TouchDown, {50, 10}}});
  Frame(dt);
  Frame(dt, {{K::TouchUp, {50, 10}}});
  for (int i = 0; i < 20; ++i) Frame(dt);
  const auto phases = [](TouchPhase p) {
    return std::count_if(Reads().begin(), Reads().end(),
                         [&](const StepRead& r) { return r.touches && r.phase == p; });
  };
  EXPECT_EQ(phases(TouchPhase::Began), 1);
  EXPECT_EQ(phases(TouchPhase::Ended), 1);
}

TEST_P(AtEveryRate, TheStepsShareAFramesMotionByTheirTimes) {
  // Held at x 0, then 50 ms of moves of 10 px each 5 ms, however the frames cut them.
  const double dt = 1.0 / GetParam();
  Frame(dt, {{K::MouseDown, {0, 10}}});
  for (int i = 0; i < 5; ++i) Frame(dt);
  const double start = w.engine().time().time;
  Reads().clear();
  double t = start;
  float x = 0;
  while (t < start + 0.05 - 1e-9) {
    std::vector<PointerEvent> moves;
    const double end = t + dt;
    for (float at = x + 10; start + (at / 10) * 0.005 <= end + 1e-9 && at <= 100; at += 10) {
      const double when = start + (at / 10) * 0.005;
      moves.push_back({K::MouseMove, {at, 10}, 0, static_cast<float>((when - t) / dt)});
      x = at;
    }
    for (const PointerEvent& e : moves) w.engine().input().Queue(e);
    w.engine().RunFrame(dt);
    t = end;
  }
  for (int i = 0; i < 5; ++i) Frame(dt);
  // Each step is where the pointer was at its time (2000 px a second from `start`), or, past the
  // last move its frame knows of, where that move left it: never ahead, at most one move behind.
  const auto path = [&](double at) { return std::clamp((at - start) * 2000.0, 0.0, 100.0); };
  for (const StepRead& r : Reads()) {
    EXPECT_LE(r.x, path(r.time) + 0.01) << "step at " << r.time - start << " s";
    EXPECT_GE(r.x, path(r.time - 0.005) - 0.01) << "step at " << r.time - start << " s";
  }
  ASSERT_FALSE(Reads().empty());
  EXPECT_EQ(Reads().back().x, 100);
}

TEST_P(AtEveryRate, AStepReadsTheSteeringAxisAsItsAverage) {
  // Pushed for about 70 ms, then let go: the steps together count the time it was held.
  const double dt = 1.0 / GetParam();
  Frame(dt);
  double held = 0;
  w.engine().input().SetSteer({1, 0});
  while (held < 0.07 - 1e-9) {
    Frame(dt);
    held += dt;
  }
  w.engine().input().SetSteer({0, 0});
  for (int i = 0; i < 20; ++i) Frame(dt);
  const double counted =
      std::accumulate(Reads().begin(), Reads().end(), 0.0, [&](double sum, const StepRead& r) {
        return sum + r.steer * w.engine().time().fixedDeltaTime;
      });
  EXPECT_NEAR(counted, held, 1e-4);
  for (const StepRead& r : Reads()) EXPECT_LE(r.steer, 1.0f + 1e-5f);
}

TEST_P(AtEveryRate, ALiftAndAPressElsewhereAreReadWhereEachHappened) {
  // Held at x 100, lifted there and pressed again at 900 in one frame: the step that reads the
  // lift reads it at 100, a later one the press at 900, never a move from one to the other.
  const double dt = 1.0 / GetParam();
  Frame(dt, {{K::MouseDown, {100, 10}}});
  for (int i = 0; i < 5; ++i) Frame(dt);
  Reads().clear();
  Frame(dt, {{K::MouseUp, {100, 10}}, {K::MouseDown, {900, 10}}});
  for (int i = 0; i < 20; ++i) Frame(dt);
  const auto release =
      std::find_if(Reads().begin(), Reads().end(), [](const StepRead& r) { return r.released; });
  const auto press =
      std::find_if(Reads().begin(), Reads().end(), [](const StepRead& r) { return r.pressed; });
  ASSERT_NE(release, Reads().end());
  ASSERT_NE(press, Reads().end());
  EXPECT_EQ(release->x, 100);
  EXPECT_FALSE(release->pressed);
  ASSERT_LT(release, press);
  EXPECT_EQ(press->x, 900);
  for (auto r = Reads().begin(); r != press; ++r) EXPECT_EQ(r->x, 100);
}

INSTANTIATE_TEST_SUITE_P(Rates, AtEveryRate,
                         testing::Values(10.0, 20.0, 30.0, 60.0, 90.0, 120.0, 144.0, 240.0),
                         [](const testing::TestParamInfo<double>& p) {
                           return std::to_string(static_cast<int>(p.param)) + "fps";
                         });

TEST_F(StepInput, AFramesOneMoveIsSharedAmongItsStepsByTheirTimes) {
  // 20 fps: a frame of 50 ms runs two or three steps, and its one move (from a backend that does
  // not time its events) is spread over it.
  Frame(0.05, {{K::MouseDown, {0, 10}}});
  Frame(0.05);
  const double start = w.engine().time().time;
  Reads().clear();
  Frame(0.05, {{K::MouseMove, {100, 10}}});
  ASSERT_GE(Reads().size(), 2u);
  for (const StepRead& r : Reads())
    EXPECT_NEAR(r.x, (r.time - start) / 0.05 * 100, 0.01) << "step at " << r.time - start << " s";
  Frame(0.05);
  EXPECT_EQ(Reads().back().x, 100);
}

TEST_F(StepInput, TwoStepsOfOneFrameDoNotBothSeeItsPress) {
  Frame(0.05, {{K::MouseDown, {10, 10}, 0, 0.0f}});  // early in a frame with two steps or more
  Frame(0.05);
  EXPECT_EQ(Count(&StepRead::pressed), 1);
  EXPECT_GE(Reads().size(), 4u);
}

// While the game's time stands still (paused) the pointer belongs to the interface: what it did
// meanwhile (a tap on Resume, a slider dragged in the settings) reaches no step as news; the
// steps after it see only where it ended up, held or not, so a drag held across the pause still
// ends and a finger still down at the resume still begins.
TEST_F(StepInput, WhileTimeStandsStillTheStepsSeeOnlyWhereThePointerEndedUp) {
  struct Pointer {
    const char* what;
    K down, move, up;
  };
  for (const Pointer p : {Pointer{"mouse", K::MouseDown, K::MouseMove, K::MouseUp},
                          Pointer{"finger", K::TouchDown, K::TouchMove, K::TouchUp}}) {
    SCOPED_TRACE(p.what);
    const auto stopped = [&](std::initializer_list<PointerEvent> events) {
      w.engine().time().timeScale = 0;
      Frame(1.0 / 60, events);
    };
    const auto resumed = [&] {
      w.engine().time().timeScale = 1;
      Reads().clear();
      for (int i = 0; i < 10; ++i) Frame(1.0 / 60);
    };
    // Taps and a drag, all while stopped: nothing for the steps.
    for (int i = 0; i < 3; ++i) {
      stopped({{p.down, {300, 10}}});
      stopped({{p.up, {300, 10}}});
    }
    stopped({{p.down, {200, 10}}});
    for (float x = 210; x <= 400; x += 10) stopped({{p.move, {x, 10}}});
    stopped({{p.up, {400, 10}}});
    resumed();
    EXPECT_EQ(Count(&StepRead::pressed), 0);
    EXPECT_EQ(Count(&StepRead::released), 0);
    EXPECT_EQ(Count(&StepRead::held), 0);
    if (p.down == K::MouseDown) {
      EXPECT_EQ(Reads().back().x, 400) << "where it was let go";
    }

    // Held before the stop, let go during it: the steps after it see the release, once.
    Frame(1.0 / 60, {{p.down, {100, 10}}});
    Frame(1.0 / 60);
    stopped({{p.move, {150, 10}}});
    stopped({{p.up, {150, 10}}});
    stopped({{p.down, {300, 10}}});
    stopped({{p.up, {300, 10}}});
    resumed();
    EXPECT_EQ(Count(&StepRead::pressed), 0);
    EXPECT_EQ(Count(&StepRead::released), 1);
    EXPECT_EQ(Count(&StepRead::held), 0);

    // Down during the stop and still down at the resume: one press, where it stands by then.
    stopped({{p.down, {300, 10}}});
    stopped({{p.up, {300, 10}}});
    stopped({{p.down, {120, 10}}});
    stopped({{p.move, {130, 10}}});
    resumed();
    ASSERT_EQ(Count(&StepRead::pressed), 1);
    EXPECT_EQ(Count(&StepRead::released), 0);
    EXPECT_EQ(Reads().front().x, 130);
    EXPECT_TRUE(Reads().back().held);
    Frame(1.0 / 60, {{p.up, {130, 10}}});
    Frame(1.0 / 60);
  }
}

TEST_F(StepInput, AFrameOutsideTheStepsStillReadsTheFrame) {
  Frame(1.0 / 240, {{K::MouseDown, {10, 10}}, {K::MouseUp, {10, 10}}});
  const Input& in = w.engine().input();
  EXPECT_TRUE(in.GetMouseButtonDown(0));
  EXPECT_TRUE(in.GetMouseButtonUp(0));
  EXPECT_FALSE(in.GetMouseButton(0));
  EXPECT_TRUE(Reads().empty()) << "a 4 ms frame runs no step";
}

}  // namespace
}  // namespace fw::test
