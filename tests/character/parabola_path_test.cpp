// The throw arc: launch velocity, samples at equal horizontal spacing, degenerate aims.
#include <gtest/gtest.h>

#include <cmath>

#include "character/parabola_path.h"
#include "support/expect.h"

namespace fuseway {

namespace {

using fw::Vector3;

using fw::test::ExpectNear;

TEST(ParabolaPath, PeaksAboveTheHigherEndAndPassesThroughTheTarget) {
  ParabolaPath p;
  p.InitPath({0, 1, 0}, {0, 1, 10}, 2, -9.8f);
  const float tUp = std::sqrt(4.0f / 9.8f);
  ExpectNear(p.velocityStart, {0, 9.8f * tUp, 10 / (2 * tUp)});
  ExpectNear(p.GetPathPoint(20, 0.5f), {0, 1, 10});
  ExpectNear(p.GetPathPoint(10, 0.5f), {0, 3, 5});
  ExpectNear(p.GetPathPoint(0, 0.5f), {0, 1, 0});
  EXPECT_FLOAT_EQ(p.Distance(), 10);

  // Different heights: the apex is h above the higher end, and the target is still met.
  p.ResetTargetPos({0, 0, 0}, {3, 4, 8}, 1);
  EXPECT_FLOAT_EQ(p.gravity, -9.8f) << "the gravity stays with the arc";
  const float horizontal = std::sqrt(9.0f + 64.0f);
  const int steps = 100;
  float top = -1;
  for (int i = 0; i <= steps; ++i) top = std::max(top, p.GetPathPoint(i, horizontal / steps).y);
  EXPECT_NEAR(top, 5, 2e-3f);
  ExpectNear(p.GetPathPoint(steps, horizontal / steps), {3, 4, 8}, 1e-3f);
  // Samples past the target go on down the same parabola.
  EXPECT_LT(p.GetPathPoint(steps + 10, horizontal / steps).y, 4);
}

TEST(ParabolaPath, StraightUpOrFlatAimsGiveTheStartPoint) {
  ParabolaPath p;
  p.InitPath({1, 2, 3}, {1, 5, 3}, 1, -9.8f);  // straight up: no horizontal speed
  ExpectNear(p.GetPathPoint(7, 0.5f), {1, 2, 3});
  p.ResetTargetPos({0, 0, 0}, {0, 0, 10}, 0);  // no height at all: no flight time
  ExpectNear(p.GetPathPoint(3, 0.5f), {0, 0, 0});
  EXPECT_FALSE(std::isnan(p.velocityStart.x));
}

}  // namespace

}  // namespace fuseway
