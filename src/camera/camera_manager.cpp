/*
 * Picks a rest pose for the camera type, then moves the camera by starting routines that write its
 * local pose, so the rig above it can follow the runner independently. Most of those moves go
 * through Glide, which differs per move only in goal, length and angle function.
 * startShowCameraPos links them: the rest pose sets it, and the start glide and later pull-backs
 * measure from it. The follow rig is moved only through the forwarding calls at the end. Shaking
 * and view switching each hold a flag that turns away repeats.
 */
#include "camera/camera_manager.h"

#include "data/g.h"
#include "data/prefs.h"
#include "platform/render/render.h"
#include "platform/tween/tween.h"

namespace fuseway {

fw::Ref<CameraManager> CameraManager::instance;

namespace {

struct Pose {
  fw::Vector3 position, euler;
};

// Type 1 is the view straight from behind; every other value gets the side view, turned by a yaw
// of -14.
Pose RestPose(int cameraType) {
  if (cameraType == 1) return {{0, 1.69f, -1.08f}, {15, 0, 0}};
  return {{4.36f, 2.87f, -0.83f}, {15, -14, 0}};
}

}  // namespace

void CameraManager::Reflect(fw::TypeBuilder<CameraManager>& t) {
  t.Field("followCamera", &CameraManager::followCamera)
      .Field("showCamera", &CameraManager::showCamera)
      .Field("m_iCameraType", &CameraManager::cameraType)
      .Field("startShowCameraPos", &CameraManager::startShowCameraPos)
      .Field("m_bIsStart", &CameraManager::isStarted)
      .Field("m_bIsShake", &CameraManager::isShaking)
      .Field("m_fDuration", &CameraManager::duration)
      .Field("m_fTimer", &CameraManager::timer)
      .Field("m_bIsLockChange", &CameraManager::isChangeLocked)
      .Field("m_vDebugPositionOffset", &CameraManager::debugPositionOffset)
      .Field("m_vDebugRotationOffset", &CameraManager::debugRotationOffset)
      .Field("m_tLookAt", &CameraManager::lookAt)
      .Field("m_vEndViewPosition", &CameraManager::endViewPosition)
      .Field("m_vEndViewEuler", &CameraManager::endViewEuler)
      .Op("UpdateCameraType", &CameraManager::UpdateCameraType)
      .Op("GameStart", &CameraManager::GameStart)
      .Op("ShowCameraMove", &CameraManager::ShowCameraMove)
      .Op("ShowCameraPushAndPull", &CameraManager::ShowCameraPushAndPull)
      .Op("ShowCameraTarget", &CameraManager::ShowCameraTarget)
      .Op("GameEndShoot", &CameraManager::GameEndShoot)
      .Op("CameraShake", &CameraManager::CameraShake)
      .Op("ChangeCameraShow", &CameraManager::ChangeCameraShow)
      .Op("SmoothChange", &CameraManager::SmoothChange)
      .Op("UpdateFollow", &CameraManager::UpdateFollow);
}

// The first manager keeps the shared reference; a second one created while it is set does not
// replace it.
void CameraManager::OnCreate() {
  if (!instance) instance = this;
}

void CameraManager::OnFirstFrame() {
  isChangeLocked = false;
  UpdateCameraType();
}

// Only times the shake flag: it falls once more than `duration` seconds have passed since
// CameraShake, whatever the tween itself is doing.
void CameraManager::OnFrame() {
  if (!isShaking) return;
  timer += engine().time().deltaTime;
  if (timer > duration) isShaking = false;
}

// With the default cameraType of -1, the first call sees a stored 1 as a change and so poses the
// camera. Later calls do nothing until the stored type differs.
void CameraManager::UpdateCameraType() {
  const int type = Prefs(engine()).GetInt(G::kCameraType, 1);
  if (type == cameraType) return;
  cameraType = type;
  const Pose rest = RestPose(type);
  StartRoutine(StartShowCameraAnimation(rest.position, rest.euler));
}

// showCamera must be set: it is dereferenced unchecked, so callers test it first.
fw::Vector3 CameraManager::LocalForward() const {
  // Forward is a world direction; the rig is not scaled, so turning it into the rig's space is
  // enough to move the local position along the view.
  const fw::Transform& cam = *showCamera;
  const fw::Quaternion rig = cam.parent() ? cam.parent()->rotation() : fw::Quaternion::identity();
  return fw::Quaternion::Inverse(rig) * cam.forward();
}

// The start position is read when the routine runs, so a move begins from wherever the camera
// stands. A duration of 0 skips the loop and lands on the goal at once.
fw::Routine CameraManager::Glide(fw::Vector3 goal, float duration, AngleAt angleAt,
                                 std::optional<fw::Vector3> endAngle) {
  fw::Transform* cam = showCamera.get();
  if (!cam) co_return;
  const fw::Vector3 from = cam->localPosition();
  float timer = 0;
  while (timer < duration) {
    timer += engine().time().deltaTime;
    const float t = timer / duration;
    // The camera may be gone after a wait, so the reference is tested again before the raw pointer
    // is used.
    if (!showCamera) co_return;
    cam->SetLocalPosition(fw::Vector3::Lerp(from, goal, t));
    if (angleAt) cam->SetLocalEulerAngles(angleAt(t));
    co_await fw::WaitForEndOfFrame();
  }
  if (!showCamera) co_return;
  cam->SetLocalPosition(goal);
  if (endAngle) cam->SetLocalEulerAngles(*endAngle);
}

fw::Routine CameraManager::StartShowCameraAnimation(fw::Vector3 targetPos,
                                                    fw::Vector3 targetAngle) {
  fw::Transform* cam = showCamera.get();
  if (!cam) co_return;
  // Before the start there is no glide. The angles are set before LocalForward is read, because
  // the pull-back follows the new view direction. startShowCameraPos keeps the rest pose, not the
  // pulled-back one, so GameStart has a place to glide to.
  if (!isStarted) {
    cam->SetLocalPosition(targetPos);
    cam->SetLocalEulerAngles(targetAngle);
    startShowCameraPos = targetPos;
    // Waits 2 units behind the rest pose until the start is requested.
    cam->SetLocalPosition(cam->localPosition() - LocalForward() * 2.0f);
    co_return;
  }
  co_await Glide(
      targetPos, 0.5f,
      [targetAngle](float t) {
        return fw::Vector3(targetAngle.x, fw::Mathf::Lerp(-11.644f, targetAngle.y, t), 0);
      },
      targetAngle);
  // Updated only after the glide, so a move requested during it still measures from the previous
  // rest position.
  if (showCamera) startShowCameraPos = targetPos;
}

// A zero offset makes the goal the rest position itself. With isStarted set, later type changes
// glide instead of snapping.
void CameraManager::GameStart() {
  isStarted = true;
  StartRoutine(ShowCameraMoveAnimation(fw::Vector3::zero()));
}

// Only target.z counts, as a distance along the view from the rest position, not from the current
// one. Two calls with z = -1 therefore leave the camera 1 unit behind rest, not 2. The angles are
// left alone.
fw::Routine CameraManager::ShowCameraMoveAnimation(fw::Vector3 target) {
  const fw::Vector3 forward = showCamera ? LocalForward() : fw::Vector3::zero();
  return Glide(startShowCameraPos + forward * target.z, 0.5f, {}, std::nullopt);
}

fw::Routine CameraManager::ShowCameraAnimation() {
  // Matches the yaw of the side rest pose, so the turn to 0 starts without a jump.
  const float yawFrom = cameraType == 2 ? -14.0f : 0.0f;
  return Glide(
      {0, -0.72f, 1.13f}, 1.0f,
      [yawFrom](float t) { return fw::Vector3(15, fw::Mathf::Lerp(yawFrom, 0, t), 0); },
      fw::Vector3(15, 0, 0));
}

// The angle function ignores t, so the end angles apply from the first step while the position
// takes a second to arrive.
fw::Routine CameraManager::ShowEndCameraAnimation() {
  const fw::Vector3 euler = endViewEuler;
  return Glide(
      endViewPosition, 1.0f, [euler](float) { return euler; }, euler);
}

fw::Routine CameraManager::ShowCameraRotateAnimation(float angle) {
  float timer = 0;
  const float duration = 0.5f;
  do {
    const float dt = engine().time().deltaTime;
    timer += dt;
    // Each frame turns its share of the angle: 90 degrees at 0.02 s a frame is 3.6 degrees. The
    // pivot is read anew each time, so the orbit keeps to a moving look point.
    if (showCamera && lookAt)
      showCamera->RotateAround(lookAt->position(), lookAt->up(), angle * dt / duration);
    co_await fw::WaitForEndOfFrame();
  } while (timer < duration);
}

fw::Routine CameraManager::AlphaTarget(fw::Ref<fw::Transform>, fw::Ref<fw::MeshRenderer> renderer) {
  float timer = 0;
  const float duration = 0.3f;
  for (;;) {
    timer += engine().time().deltaTime;
    // Halfway, at 0.15 s, alpha is 0.6; the last pass writes exactly 0.2 before the routine ends.
    // Red, green and blue are read back and kept.
    const float a = timer >= duration ? 0.2f : fw::Mathf::Lerp(1.0f, 0.2f, timer / duration);
    if (!renderer) co_return;
    fw::Material& m = renderer->material();
    fw::Color c = m.GetColor("_BaseColor");
    c.a = a;
    m.SetColor("_BaseColor", c);
    if (timer >= duration) co_return;
    co_await fw::WaitForEndOfFrame();
  }
}

void CameraManager::CameraShake() {
  // A call during a shake is dropped and does not lengthen it.
  if (isShaking) return;
  isShaking = true;
  timer = 0;
  if (fw::Camera* cam = fw::Camera::main(engine()))
    fw::Tweens::Of(engine()).ShakePosition(cam->transform(), 0.1f, 0.3f, 10, 90, false, true);
}

// Type 1 adds the debug offsets and any other type subtracts them, so going to 1 and back to 2
// cancels out. The lock lasts 0.3 s, as long as the rig's turn: a second turn begun midway would
// take a half-turned angle as its start.
void CameraManager::ChangeCameraShow(int type) {
  if (isChangeLocked || type == cameraType) return;
  isChangeLocked = true;
  cameraType = type;
  if (followCamera) {
    if (type == 1)
      followCamera->AddOffsetValue(debugPositionOffset, debugRotationOffset);
    else
      followCamera->AddOffsetValue(-debugPositionOffset, -debugRotationOffset);
  }
  StartRoutine(FreedLock(0.3f));
}

fw::Routine CameraManager::FreedLock(float delay) {
  co_await fw::WaitForSeconds(delay);
  isChangeLocked = false;
}

// The rig records its offset from the target during this call, so it must already stand where it
// should follow from.
void CameraManager::SetFollowMessage(fw::Transform& target, fw::Transform& look) {
  lookAt = &look;
  if (followCamera) followCamera->SetMessage(target, look);
}

void CameraManager::SmoothChange() {
  if (followCamera) followCamera->ChangeSmoothX();
}

void CameraManager::UpdateFollow() {
  if (followCamera) followCamera->UpdateCameraFollow();
}

}  // namespace fuseway
