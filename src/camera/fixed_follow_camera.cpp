/*
 * Moves the rig towards a target plus the offset recorded by SetMessage, which must come first.
 * UpdateCameraFollow gathers the new position in oldPosition, axis by axis, and writes the
 * transform once at the end. It has no frame hook of its own, so the rig follows only when its
 * owner calls it. AddOffsetValue shifts the view by changing that offset and turning the rig in a
 * routine.
 */
#include "camera/fixed_follow_camera.h"

#include "platform/render/render.h"

namespace fuseway {

void FixedFollowCamera::Reflect(fw::TypeBuilder<FixedFollowCamera>& t) {
  t.Field("cameraTarget", &FixedFollowCamera::cameraTarget)
      .Field("lookTarget", &FixedFollowCamera::lookTarget)
      .Field("lockScreenWithRatio", &FixedFollowCamera::lockScreenWithRatio)
      .Field("freazeX", &FixedFollowCamera::freezeX)
      .Field("freazeY", &FixedFollowCamera::freezeY)
      .Field("freazeZ", &FixedFollowCamera::freezeZ)
      .Field("smoothTimeX", &FixedFollowCamera::smoothTimeX)
      .Field("smoothTimeY", &FixedFollowCamera::smoothTimeY)
      .Field("smoothTimeZ", &FixedFollowCamera::smoothTimeZ)
      .Field("isStart", &FixedFollowCamera::isStart)
      .Field("offset", &FixedFollowCamera::offset)
      .Field("startPosition", &FixedFollowCamera::startPosition)
      .Field("xVelocity", &FixedFollowCamera::xVelocity)
      .Field("yVelocity", &FixedFollowCamera::yVelocity)
      .Field("zVelocity", &FixedFollowCamera::zVelocity)
      .Field("m_vLastPos", &FixedFollowCamera::lastPos)
      .Field("oldPosition", &FixedFollowCamera::oldPosition)
      .Op("UpdateCameraFollow", &FixedFollowCamera::UpdateCameraFollow)
      .Op("FollowEnd", &FixedFollowCamera::FollowEnd)
      .Op("ChangeSmoothX", &FixedFollowCamera::ChangeSmoothX)
      .Op("TargetSmoothX", &FixedFollowCamera::TargetSmoothX)
      .Op("MoveX", &FixedFollowCamera::MoveX)
      .Op("MoveY", &FixedFollowCamera::MoveY)
      .Op("MoveZ", &FixedFollowCamera::MoveZ)
      .Op("ResetPosition", &FixedFollowCamera::ResetPosition);
}

float FixedFollowCamera::Step() const {
  return engine().time().deltaTime;
}

// The offset is the gap between rig and target at this moment, so place the rig before calling.
void FixedFollowCamera::SetMessage(fw::Transform& follow, fw::Transform& look) {
  isStart = true;
  cameraTarget = &follow;
  lookTarget = &look;
  startPosition = transform().position();
  offset = transform().position() - follow.position();
}

// A ratio of 0.2 accepts x between 0.2 and 0.8, edges excluded; 0.5 or more accepts nothing.
// Without a main camera the answer is true, which keeps the smooth follow.
bool FixedFollowCamera::IsInViewX(fw::Vector3 position) const {
  const fw::Camera* cam = fw::Camera::main(engine());
  if (!cam) return true;
  const float x = cam->WorldToViewportPoint(position).x;
  return lockScreenWithRatio < x && x < 1.0f - lockScreenWithRatio;
}

// Fills oldPosition.x only; the rig does not move until UpdateCameraFollow writes it. xVelocity
// carries the damping speed from one call to the next and must not be shared between axes.
void FixedFollowCamera::MoveX() {
  if (!cameraTarget) return;
  oldPosition.x =
      fw::Mathf::SmoothDamp(transform().position().x, cameraTarget->position().x + offset.x,
                            xVelocity, smoothTimeX, Step());
}

void FixedFollowCamera::MoveY() {
  if (!cameraTarget) return;
  oldPosition.y =
      fw::Mathf::SmoothDamp(transform().position().y, cameraTarget->position().y + offset.y,
                            yVelocity, smoothTimeY, Step());
}

void FixedFollowCamera::MoveZ() {
  if (!cameraTarget) return;
  oldPosition.z =
      fw::Mathf::SmoothDamp(transform().position().z, cameraTarget->position().z + offset.z,
                            zVelocity, smoothTimeZ, Step());
}

void FixedFollowCamera::UpdateCameraFollow() {
  if (!isStart || !cameraTarget || !lookTarget) return;
  // Starting from the current position leaves a frozen X or Y where it is.
  oldPosition = transform().position();
  const fw::Vector3 look = lookTarget->position();
  if (!freezeX) {
    // Outside the band the rig shifts by what the look point moved since the last call: from 1.0
    // to 1.2 adds 0.2.
    if (IsInViewX(look))
      MoveX();
    else
      oldPosition.x = oldPosition.x + (look.x - lastPos.x);
  }
  if (!freezeY) MoveY();
  // Unlike the other two flags, this one does not stop the axis but drops its smoothing: a target
  // at 10 with an offset of -5 puts the rig at 5 at once.
  if (freezeZ)
    oldPosition.z = cameraTarget->position().z + offset.z;
  else
    MoveZ();
  transform().SetPosition(oldPosition);
  // Stored on smoothed steps too, so the shift on leaving the band covers one step only.
  lastPos = look;
}

// The offset changes at once and the smoothed axes catch up over the following updates, while the
// turn takes 0.3 s.
void FixedFollowCamera::AddOffsetValue(fw::Vector3 posOffset, fw::Vector3 angleOffset) {
  offset += posOffset;
  StartRoutine(RotationChange(angleOffset, 0.3f));
}

fw::Routine FixedFollowCamera::RotationChange(fw::Vector3 angleOffset, float duration) {
  float timer = 0;
  const fw::Vector3 start = transform().eulerAngles();
  // Adding to the start angle keeps the direction of the turn: 350 plus 20 runs on to 370 rather
  // than back to 10.
  const fw::Vector3 goal = start + angleOffset;
  for (;;) {
    if (timer >= duration) {
      transform().SetEulerAngles(goal);
      co_return;
    }
    timer += engine().time().deltaTime;
    transform().SetEulerAngles(fw::Vector3::Lerp(start, goal, timer / duration));
    co_await fw::WaitForEndOfFrame();
  }
}

}  // namespace fuseway
