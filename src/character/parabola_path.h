// The ballistic arc of a throw: the launch velocity whose parabola peaks a given height above the
// higher end point and passes through the target, sampled at equal horizontal spacing.
#pragma once

#include "platform/core/math.h"
#include "platform/core/reflect.h"

namespace fuseway {

class ParabolaPath {
  FW_RECORD(ParabolaPath)

 public:
  fw::Vector3 startPos;
  fw::Vector3 targetPos;
  float gravity = -9.8f;
  fw::Vector3 velocityStart;

  static void Reflect(fw::TypeBuilder<ParabolaPath>& t) {
    t.Field("m_startPos", &ParabolaPath::startPos)
        .Field("m_targetPos", &ParabolaPath::targetPos)
        .Field("m_gravity", &ParabolaPath::gravity)
        .Field("m_velocityStart", &ParabolaPath::velocityStart);
  }

  void InitPath(fw::Vector3 from, fw::Vector3 to, float height, float g);
  void ResetTargetPos(fw::Vector3 from, fw::Vector3 to, float height);
  /// The point of the arc `count` x `interval` units from the start, measured horizontally.
  fw::Vector3 GetPathPoint(int count, float interval) const;
  void ResetVelocity(fw::Vector3 velocity) { velocityStart = velocity; }
  fw::Vector3 GetTargetPos() const { return targetPos; }
  /// Start to target on the ground plane.
  float Distance() const;

 private:
  void ComputeVelocity(float height);
};

}  // namespace fuseway
