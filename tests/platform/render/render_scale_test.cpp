// The scene's resolution chosen to hold the frame rate, fed the frame times of a GPU whose
// drawing cost goes with the scene's pixel count.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/render/render_scale.h"

namespace fw {
namespace {

constexpr double kVsync = RenderScaler::kTarget;
const Screen kPhone3x{1170, 2532};  // 390 x 844 at a pixel ratio of 3

/// Frame times of a GPU that draws the scene at `fits` scale in exactly one frame.
struct Gpu {
  float fits;
  double FrameAt(float scale) const {
    return std::max(kVsync, kVsync * (scale / fits) * (scale / fits));
  }
};

struct Playing {
  RenderScaler scaler;
  int longWindows = 0;  // half-second stretches whose frames did not keep time

  /// Plays `seconds` of frames on `gpu`, counting the stretches that ran long.
  void Play(const Gpu& gpu, double seconds, const Screen& screen = kPhone3x) {
    double stretch = 0, late = 0;
    for (double t = 0; t < seconds;) {
      const double dt = gpu.FrameAt(scaler.scale() > 0 ? scaler.scale() : 1);
      scaler.Frame(dt, screen);
      t += dt;
      stretch += dt;
      late += dt > kVsync * 1.1 ? dt : 0;
      if (stretch >= 0.5) {
        longWindows += late > stretch / 2;
        stretch = late = 0;
      }
    }
  }
};

TEST(RenderScaler, StartsAtTheCapAndStaysWithinItsBounds) {
  struct Case {
    const char* what;
    Screen screen;
    float cap, floor;
  };
  const Case cases[] = {
      {"a phone at ratio 3: 1080 of its 1170 pixels across", kPhone3x, 1080.0f / 1170,
       360.0f / 1170},
      {"a phone at ratio 2: all its 780", {780, 1688}, 1, 360.0f / 780},
      {"a 4K screen in landscape: half", {3840, 2160}, 0.5f, 360.0f / 2160},
      {"a small window: never above 1, the floor not above the cap", {300, 200}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FLOAT_EQ(RenderScaler::CapFor(c.screen), c.cap);
    EXPECT_FLOAT_EQ(RenderScaler::FloorFor(c.screen), c.floor);
    RenderScaler s;
    EXPECT_FLOAT_EQ(s.Frame(kVsync, c.screen), c.cap);
    for (int i = 0; i < 600; ++i) s.Frame(2.0, c.screen);  // hitches only: no measure
    EXPECT_FLOAT_EQ(s.scale(), c.cap);
    for (int i = 0; i < 600; ++i) s.Frame(0.2, c.screen);  // as slow as can be measured
    EXPECT_FLOAT_EQ(s.scale(), c.floor);
  }
}

TEST(RenderScaler, SettlesWhereTheGpuKeepsTimeAndFollowsItsLoad) {
  struct Phase {
    const char* what;
    Gpu gpu;
    double seconds;
    float low, high;  // where the scale ends up
    int longWindowsAtMost;
  };
  // Each phase goes on from where the one before left the scale. Frames within a tenth of the
  // target keep time: a scale up to sqrt(1.1) times the one that fits does.
  const float kCap = 1080.0f / 1170, kTenth = 1.0488f;
  const Phase phases[] = {
      {"a slow GPU: down from the cap within a second", {0.5f}, 1.2, 0.40f, 0.5f, 2},
      {"it stays there, trying a rise now and then", {0.5f}, 30, 0.5f / 1.1f, 0.5f * kTenth, 5},
      {"the load eases: up, a tenth at a time, to the cap", {2}, 40, kCap, kCap, 0},
      {"heavy again", {0.35f}, 4, 0.35f / 1.1f / 1.1f, 0.35f * kTenth, 3},
  };
  Playing run;
  for (const Phase& p : phases) {
    SCOPED_TRACE(p.what);
    run.longWindows = 0;
    run.Play(p.gpu, p.seconds);
    EXPECT_GE(run.scaler.scale(), p.low);
    EXPECT_LE(run.scaler.scale(), p.high);
    EXPECT_LE(run.longWindows, p.longWindowsAtMost);
  }
}

TEST(RenderScaler, ARiseThatFailsIsUndoneAndTriedLessOften) {
  // A GPU on the edge: the scale it settles at keeps time, a tenth more does not.
  Playing run;
  run.Play({0.5f}, 5);
  run.longWindows = 0;
  run.Play({0.5f}, 120);
  EXPECT_LE(run.scaler.scale(), 0.5f * 1.0488f);
  // Rises after waits doubling up to 16 s: each failed one costs a long window, so two minutes
  // hold about eight, not the sixty a rise every two seconds would cost.
  EXPECT_LE(run.longWindows, 10);
  EXPECT_GE(run.longWindows, 4) << "it still tries now and then";
}

TEST(RenderScaler, ANewScreenSizeKeepsTheScaleWithinItsBounds) {
  RenderScaler s;
  s.Frame(kVsync, {780, 1688});
  EXPECT_FLOAT_EQ(s.scale(), 1);
  s.Frame(kVsync, kPhone3x);  // the same phone at another pixel ratio
  EXPECT_FLOAT_EQ(s.scale(), 1080.0f / 1170);
  for (int i = 0; i < 600; ++i) s.Frame(0.2, kPhone3x);
  s.Frame(kVsync, {1688, 780});  // turned, at ratio 2: the floor is higher there
  EXPECT_FLOAT_EQ(s.scale(), 360.0f / 780);
}

}  // namespace
}  // namespace fw
