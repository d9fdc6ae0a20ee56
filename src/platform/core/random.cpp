// Random number source: xoshiro128** (Blackman and Vigna), floats from the top 24 bits.
#include "platform/core/random.h"

namespace fw {
namespace {

uint64_t SplitMix64(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// k must be 1 to 31: for 0 the right shift would be by 32, which is undefined.
uint32_t Rotl(uint32_t x, int k) {
  return (x << k) | (x >> (32 - k));
}

}  // namespace

void Random::Seed(uint64_t seed) {
  uint64_t state = seed;
  const uint64_t a = SplitMix64(state);
  const uint64_t b = SplitMix64(state);
  s_[0] = static_cast<uint32_t>(a);
  s_[1] = static_cast<uint32_t>(a >> 32);
  s_[2] = static_cast<uint32_t>(b);
  s_[3] = static_cast<uint32_t>(b >> 32);
  // An all-zero state would stay zero for ever, as xor, shift and rotate cannot leave it.
  if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}

uint32_t Random::NextUInt() {
  const uint32_t result = Rotl(s_[1] * 5, 7) * 9;
  // Saved before s_[1] changes; the xors below build on each other's new values, so their order
  // matters.
  const uint32_t t = s_[1] << 9;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 11);
  return result;
}

float Random::value() {
  // 24 bits fill a float's mantissa exactly; dividing by 2^24 - 1 makes 1 reachable.
  return static_cast<float>(NextUInt() >> 8) / 16777215.0f;
}

float Random::Range(float min, float max) {
  return min + (max - min) * value();
}

int Random::Range(int min, int max) {
  // Returns without drawing, so an empty range does not advance the sequence.
  if (max <= min) return min;
  // Widened first, since max - min can overflow int. With span 10, a draw of 2^31 gives 5.
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
  // Multiply-shift keeps the bias below 2^-32 per value, which no game can notice.
  return static_cast<int>(min +
                          static_cast<int64_t>((static_cast<uint64_t>(NextUInt()) * span) >> 32));
}

Vector2 Random::insideUnitCircle() {
  for (;;) {
    // Braces evaluate left to right, so x is drawn before y with every compiler. Points in the
    // square's corners are redrawn, so the number of draws varies.
    const Vector2 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
    if (p.sqrMagnitude() <= 1.0f) return p;
  }
}

Vector3 Random::insideUnitSphere() {
  for (;;) {
    const Vector3 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
    if (p.sqrMagnitude() <= 1.0f) return p;
  }
}

Vector3 Random::onUnitSphere() {
  for (;;) {
    const Vector3 p = insideUnitSphere();
    const float m = p.magnitude();
    // Very short vectors are redrawn, as zero length has no direction to scale.
    if (m > 1e-3f) return p / m;
  }
}

}  // namespace fw
