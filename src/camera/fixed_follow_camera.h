// The camera rig that follows the runner: each physics step it moves towards the follow point plus
// a fixed offset, each axis smoothed on its own. Across the road it follows smoothly only while the
// look point stays inside a central band of the screen; outside it, the rig moves rigidly with the
// look point so the runner never drifts towards the edge.
#pragma once

#include "platform/core.h"

namespace fuseway {

class FixedFollowCamera final : public fw::Component {
  FW_COMPONENT(FixedFollowCamera)
 public:
  fw::Ref<fw::Transform> cameraTarget;
  fw::Ref<fw::Transform> lookTarget;
  float lockScreenWithRatio = 0;
  bool freezeX = false;
  bool freezeY = false;
  bool freezeZ = false;
  float smoothTimeX = 0.3f;
  float smoothTimeY = 0.3f;
  float smoothTimeZ = 0.3f;

  bool isStart = false;
  fw::Vector3 offset;
  fw::Vector3 startPosition;
  float xVelocity = 0;
  float yVelocity = 0;
  float zVelocity = 0;
  fw::Vector3 lastPos;
  fw::Vector3 oldPosition;

  static void Reflect(fw::TypeBuilder<FixedFollowCamera>& t);

  void SetMessage(fw::Transform& follow, fw::Transform& look);
  void UpdateCameraFollow();
  /// Whether a world point lies strictly inside the central band of the main camera's view.
  bool IsInViewX(fw::Vector3 position) const;
  void FollowEnd() { isStart = false; }
  void ChangeSmoothX() { freezeX = !freezeX; }
  void TargetSmoothX() { smoothTimeX = 0.05f; }
  void MoveX();
  void MoveY();
  void MoveZ();
  void ResetPosition() { transform().SetPosition(startPosition); }
  void AddOffsetValue(fw::Vector3 posOffset, fw::Vector3 angleOffset);

 private:
  fw::Routine RotationChange(fw::Vector3 angleOffset, float duration);
  float Step() const;
};

}  // namespace fuseway
