// Shakes: a run of straight segments, each from where the last ended to an offset turned back
// towards the start by up to `randomness`, planned when the shake starts from the engine's random
// source. With fade-out the offsets shrink segment by segment and later segments last longer
// (segment i of n takes a share i + 1 of the time), so the shake settles instead of stopping.
#include <algorithm>

#include "platform/tween/detail/item.h"

namespace fw {

Tween Tweens::ShakePosition(Transform& target, float duration, Vector3 strength, int vibrato,
                            float randomness, bool snapping, bool fadeOut) {
  Tween t = Make(Kind::Shake, target, duration, 3, nullptr);
  Item& item = *items_[t.index_];
  item.strength = strength;
  item.vibrato = vibrato;
  item.randomness = Mathf::Clamp(randomness, 0.0f, 180.0f);
  item.snapping = snapping;
  item.fadeOut = fadeOut;
  return t;
}

void Tweens::PlanShake(Item& t) {
  const int n = std::max(2, static_cast<int>(static_cast<float>(t.vibrato) * t.duration));
  Random& random = engine_.random();
  t.points.assign(static_cast<size_t>(n), Vector3::zero());
  t.ends.assign(static_cast<size_t>(n), 1.0f);
  Vector3 direction = random.onUnitSphere();
  float length = 1;
  for (int i = 0; i + 1 < n; ++i) {
    if (i > 0) {
      // Straight back, then turned off that line by up to `randomness` about a random axis.
      direction = -direction;
      const float angle = random.Range(-t.randomness, t.randomness);
      Vector3 axis = Vector3::Cross(direction, random.onUnitSphere());
      if (angle != 0 && axis.sqrMagnitude() > 1e-8f)
        direction = Quaternion::AngleAxis(angle, axis) * direction;
      direction = direction.normalized();
    }
    t.points[static_cast<size_t>(i)] = Vector3::Scale(direction * length, t.strength);
    if (t.fadeOut) length -= 1.0f / static_cast<float>(n);
  }
  float sum = 0;
  for (int i = 0; i < n; ++i) sum += t.fadeOut ? static_cast<float>(i + 1) : 1.0f;
  float end = 0;
  for (int i = 0; i < n; ++i) {
    end += (t.fadeOut ? static_cast<float>(i + 1) : 1.0f) / sum;
    t.ends[static_cast<size_t>(i)] = end;
  }
  t.ends.back() = 1.0f;
}

Vector3 Tweens::ShakeOffset(const Item& t, float fraction) {
  const auto it = std::upper_bound(t.ends.begin(), t.ends.end(), fraction);
  const size_t i = std::min(static_cast<size_t>(it - t.ends.begin()), t.ends.size() - 1);
  const float segStart = i == 0 ? 0.0f : t.ends[i - 1];
  const Vector3 a = i == 0 ? Vector3::zero() : t.points[i - 1];
  const float s = (fraction - segStart) / std::max(t.ends[i] - segStart, 1e-9f);
  return Vector3::LerpUnclamped(a, t.points[i], Evaluate(t.ease, s));
}

}  // namespace fw
