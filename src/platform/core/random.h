// The engine's one source of random numbers. Everything random in a run draws from it, so a seed
// makes a run repeatable. The generator and the conversions to floats are our own (xoshiro128**
// seeded through splitmix64) rather than <random>'s distributions, whose results differ between
// standard libraries: a trace must be byte-identical on every machine.
#pragma once

#include <cstdint>

#include "platform/core/math.h"

namespace fw {

class Random {
 public:
  explicit Random(uint64_t seed = 1) { Seed(seed); }

  void Seed(uint64_t seed);
  uint32_t NextUInt();
  /// Uniform in [0, 1].
  float value();
  /// Uniform in [min, max] (both ends possible).
  float Range(float min, float max);
  /// Uniform integer in [min, max): the upper end is exclusive; min when max <= min.
  int Range(int min, int max);
  /// A point uniformly inside the unit disc.
  Vector2 insideUnitCircle();
  /// A point uniformly inside the unit ball.
  Vector3 insideUnitSphere();
  /// A point uniformly on the unit sphere.
  Vector3 onUnitSphere();

 private:
  uint32_t s_[4] = {};
};

}  // namespace fw
