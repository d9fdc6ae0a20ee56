// The ballistic arc of a throw: the launch velocity whose parabola peaks a given height above the
// higher end point and passes through the target, sampled at equal horizontal spacing.
#pragma once

#include "platform/core/math.h"
#include "platform/core/reflect.h"

namespace fuseway {

class ParabolaPath {
  FW_RECORD(ParabolaPath)

 public:
  fw::Vector3 m_startPos;
  fw::Vector3 m_targetPos;
  float m_gravity = -9.8f;
  fw::Vector3 m_velocityStart;

  static void Reflect(fw::TypeBuilder<ParabolaPath>& t) {
    t.Field("m_startPos", &ParabolaPath::m_startPos)
        .Field("m_targetPos", &ParabolaPath::m_targetPos)
        .Field("m_gravity", &ParabolaPath::m_gravity)
        .Field("m_velocityStart", &ParabolaPath::m_velocityStart);
  }

  void InitPath(fw::Vector3 startPos, fw::Vector3 targetPos, float height, float gravity);
  void ResetTargetPos(fw::Vector3 startPos, fw::Vector3 targetPos, float height);
  /// The point of the arc `count` x `interval` units from the start, measured horizontally.
  fw::Vector3 GetPathPoint(int count, float interval) const;
  void ResetVelocity(fw::Vector3 velocity) { m_velocityStart = velocity; }
  fw::Vector3 GetTargetPos() const { return m_targetPos; }
  /// Start to target on the ground plane.
  float Distance() const;

 private:
  void ComputeVelocity(float height);
};

}  // namespace fuseway
