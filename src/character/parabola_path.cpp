#include "character/parabola_path.h"

#include <cmath>

namespace fuseway {

void ParabolaPath::InitPath(fw::Vector3 from, fw::Vector3 to, float height, float g) {
  startPos = from;
  targetPos = to;
  gravity = g;
  ComputeVelocity(height);
}

void ParabolaPath::ResetTargetPos(fw::Vector3 from, fw::Vector3 to, float height) {
  startPos = from;
  targetPos = to;
  ComputeVelocity(height);
}

void ParabolaPath::ComputeVelocity(float height) {
  const float apex = fw::Mathf::Max(startPos.y, targetPos.y) + height;
  const float k = -2.0f / gravity;
  // An apex below an end point has no arc: the square roots clamp at zero instead of giving NaN.
  const float tUp = std::sqrt(fw::Mathf::Max(0.0f, (apex - startPos.y) * k));
  const float tDown = std::sqrt(fw::Mathf::Max(0.0f, (apex - targetPos.y) * k));
  const float total = tUp + tDown;
  if (total <= 0.0f) {
    // A flat arc between two points at one height: no flight time, so no horizontal speed either;
    // every sample reads the start until the caller re-aims with some height.
    velocityStart = fw::Vector3::zero();
    return;
  }
  velocityStart = {(targetPos.x - startPos.x) / total, -(tUp * gravity),
                   (targetPos.z - startPos.z) / total};
}

fw::Vector3 ParabolaPath::GetPathPoint(int count, float interval) const {
  if (count == 0) return startPos;
  const float s = std::sqrt(velocityStart.x * velocityStart.x + velocityStart.z * velocityStart.z);
  if (s == 0.0f) return startPos;
  const float t = static_cast<float>(count) * interval / s;
  return startPos + velocityStart * t + fw::Vector3(0, t * (t * (gravity * 0.5f)), 0);
}

float ParabolaPath::Distance() const {
  const float dx = targetPos.x - startPos.x;
  const float dz = targetPos.z - startPos.z;
  return std::sqrt(dx * dx + dz * dz);
}

}  // namespace fuseway
