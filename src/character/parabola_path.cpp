#include "character/parabola_path.h"

#include <cmath>

namespace fuseway {

void ParabolaPath::InitPath(fw::Vector3 startPos, fw::Vector3 targetPos, float height,
                            float gravity) {
  m_startPos = startPos;
  m_targetPos = targetPos;
  m_gravity = gravity;
  ComputeVelocity(height);
}

void ParabolaPath::ResetTargetPos(fw::Vector3 startPos, fw::Vector3 targetPos, float height) {
  m_startPos = startPos;
  m_targetPos = targetPos;
  ComputeVelocity(height);
}

void ParabolaPath::ComputeVelocity(float height) {
  const float apex = fw::Mathf::Max(m_startPos.y, m_targetPos.y) + height;
  const float k = -2.0f / m_gravity;
  // An apex below an end point has no arc: the square roots clamp at zero instead of giving NaN.
  const float tUp = std::sqrt(fw::Mathf::Max(0.0f, (apex - m_startPos.y) * k));
  const float tDown = std::sqrt(fw::Mathf::Max(0.0f, (apex - m_targetPos.y) * k));
  const float total = tUp + tDown;
  if (total <= 0.0f) {
    // A flat arc between two points at one height: no flight time, so no horizontal speed either;
    // every sample reads the start until the caller re-aims with some height.
    m_velocityStart = fw::Vector3::zero();
    return;
  }
  m_velocityStart = {(m_targetPos.x - m_startPos.x) / total, -(tUp * m_gravity),
                     (m_targetPos.z - m_startPos.z) / total};
}

fw::Vector3 ParabolaPath::GetPathPoint(int count, float interval) const {
  if (count == 0) return m_startPos;
  const float s =
      std::sqrt(m_velocityStart.x * m_velocityStart.x + m_velocityStart.z * m_velocityStart.z);
  if (s == 0.0f) return m_startPos;
  const float t = static_cast<float>(count) * interval / s;
  return m_startPos + m_velocityStart * t + fw::Vector3(0, t * (t * (m_gravity * 0.5f)), 0);
}

float ParabolaPath::Distance() const {
  const float dx = m_targetPos.x - m_startPos.x;
  const float dz = m_targetPos.z - m_startPos.z;
  return std::sqrt(dx * dx + dz * dz);
}

}  // namespace fuseway
