// The runner's set-up, its per-frame and per-step work, the forward run and the steering.
#include "character/character_control.h"

#include <algorithm>

#include "bombs/bombs_collect_control.h"
#include "bombs/fever_control.h"
#include "camera/camera_manager.h"
#include "character/animation_event.h"
#include "flow/game_manager.h"
#include "level/road_walls_control.h"
#include "level/target_control.h"
#include "ui/play_ui.h"

namespace fuseway {

// Registers the runner's fields and operations by name, then sets the runner up and drives it.
// InitValue, on the first frame, takes the steering band, the start and the base speed that later
// code returns to. StartMove sets the movement flags and begins the wall look-ahead. Physics steps
// then do the moving, in a fixed order: slow-down, forward run, drag, carried bombs, camera.
// Frames only request finish throws and report progress. Reads and writes of the position go
// through BodyPosition and MoveBody, so both use the rigidbody or both the transform.
void CharacterControl::Reflect(fw::TypeBuilder<CharacterControl>& t) {
  t.Field("MaxLimitValue", &CharacterControl::maxLimitValue)
      .Field("MaxMoveDistance", &CharacterControl::maxMoveDistance)
      .Positive()
      .Field("SlowDownRatio", &CharacterControl::slowDownRatio)
      .Within(0, 1, "a ratio of the running speed kept while throwing, from 0 to 1")
      .Field("cameraFollowTarget", &CharacterControl::cameraFollowTarget)
      .Field("cameraLookAtTarget", &CharacterControl::cameraLookAtTarget)
      .Field("bloodFx", &CharacterControl::bloodFx)
      .Field("bombsCollectControl", &CharacterControl::bombsCollectControl)
      .Field("m_rigidbody", &CharacterControl::rigidbody)
      .Field("m_bIsDie", &CharacterControl::isDead)
      .Field("m_fMoveSpeedForward", &CharacterControl::moveSpeedForward)
      .Field("m_fRecordSpeed", &CharacterControl::recordSpeed)
      .Field("m_fMoveSpeedHorizontal", &CharacterControl::moveSpeedHorizontal)
      .Field("m_fMaxLimit", &CharacterControl::maxLimit)
      .Field("m_fMinLimit", &CharacterControl::minLimit)
      .Field("m_fStartZRecord", &CharacterControl::startZRecord)
      .Field("m_bIsMoveForward", &CharacterControl::isMovingForward)
      .Field("m_bIsMoveHorizontal", &CharacterControl::isMovingHorizontal)
      .Field("m_vMouseDownPoint", &CharacterControl::mouseDownPoint)
      .Field("m_bLBtnDown", &CharacterControl::leftButtonDown)
      .Field("playerStatus", &CharacterControl::playerStatus)
      .Field("m_fShootTimer", &CharacterControl::shootTimer)
      .Field("m_fSlowDownDuration", &CharacterControl::slowDownDuration)
      .Field("m_bIsSlowDown", &CharacterControl::isSlowDown)
      .Field("m_progress", &CharacterControl::progress)
      .Field("m_tHandBomb", &CharacterControl::handBomb)
      .Field("m_animationEvent", &CharacterControl::animationEvent)
      .Field("m_tBombsCollect", &CharacterControl::bombsCollect)
      .Field("m_objAddSpeedFx", &CharacterControl::addSpeedFx)
      .Field("m_currentFaceWall", &CharacterControl::currentFaceWall)
      .Field("m_fCheckInterval", &CharacterControl::checkInterval)
      .Field("m_fCheckDistance", &CharacterControl::checkDistance)
      .Field("m_iCollectBombCount", &CharacterControl::collectBombCount)
      .Field("m_atkModel", &CharacterControl::attackModel)
      .Field("m_fBombMaxCount_Camera", &CharacterControl::bombMaxCountCamera)
      .Field("m_fCamerPushMaxValue", &CharacterControl::cameraPushMaxValue)
      .Field("m_fever", &CharacterControl::fever)
      .Field("m_iFeverMaxBombs", &CharacterControl::feverMaxBombs)
      .Field("m_bIsFeverModle", &CharacterControl::isFeverMode)
      .Field("m_animator", &CharacterControl::animator)
      .Field("m_pasAniamtionStatus", &CharacterControl::animationStatus)
      .Field("m_tThrowTargetPoint", &CharacterControl::throwTargetPoint)
      .Field("m_shellPath", &CharacterControl::shellPath)
      .Field("m_tShootRay", &CharacterControl::shootRay)
      .Field("m_tPathTarget", &CharacterControl::pathTarget)
      .Field("m_fThrowMoveSpeedX", &CharacterControl::throwMoveSpeedX)
      .Field("m_fThrowMoveSpeedZ", &CharacterControl::throwMoveSpeedZ)
      .Field("m_fStartZ", &CharacterControl::startZ)
      .Field("m_iPathPointCount", &CharacterControl::pathPointCount)
      .Field("m_bombPath", &CharacterControl::bombPath)
      .Field("m_fMinPathHeight", &CharacterControl::minPathHeight)
      .Field("m_fMaxPathHeight", &CharacterControl::maxPathHeight)
      .Field("m_fMaxDistance", &CharacterControl::maxDistance)
      .Field("m_tListPathPoint", &CharacterControl::pathPointTransforms)
      .Field("m_vListPathPoint", &CharacterControl::pathPoints)
      .Field("m_bIsAutoShoot", &CharacterControl::isAutoShoot)
      .Field("m_bIsEndShoot", &CharacterControl::isEndShoot)
      .Field("targetControl", &CharacterControl::targetControl)
      .Op("StartMove", &CharacterControl::StartMove)
      .Op("ImpactWall", &CharacterControl::ImpactWall)
      .Op("AddSpeed", &CharacterControl::AddSpeed)
      .Op("ShowWin", &CharacterControl::ShowWin)
      .Op("StopAutoShoot", &CharacterControl::StopAutoShoot)
      .Op("EndShoot", &CharacterControl::EndShoot);
}

void CharacterControl::OnCreate() {
  // Without a rigidbody the runner still moves, because MoveBody falls back to the transform.
  rigidbody = GetComponent<fw::Rigidbody>();
}

void CharacterControl::InitValue() {
  const fw::Vector3 local = transform().localPosition();
  // The band is centred on the starting x: a start at 0 with a maxLimitValue of 6 allows -3 to 3.
  maxLimit = local.x + maxLimitValue * 0.5f;
  minLimit = local.x - maxLimitValue * 0.5f;
  startZRecord = local.z;
  // Both stay unset when there is no play UI, so their users test them first.
  if (GameManager::instance && GameManager::instance->playUI) {
    progress = GameManager::instance->playUI->progress;
    fever = GameManager::instance->playUI->feverControl;
  }
  animationStatus = PlayerAnimationStatus::Idle;
  attackModel = AttackModel::NormalThrow;
  // Has to be taken before any slow-down, fever or AddSpeed changes moveSpeedForward, since all
  // three work from this value and the ends of the first two return to it.
  recordSpeed = moveSpeedForward;
  if (pathTarget) pathTarget->gameObject().SetActive(false);
  if (bloodFx) bloodFx->SetActive(false);
  InitPath();
  if (CameraManager::instance && cameraFollowTarget && cameraLookAtTarget)
    CameraManager::instance->SetFollowMessage(*cameraFollowTarget, *cameraLookAtTarget);
}

void CharacterControl::OnFrame() {
  // MoveBody does the moving, so speed picked up from contacts is wiped each frame. This comes
  // before the isDead test, so it goes on after a death.
  if (rigidbody) rigidbody->velocity = fw::Vector3::zero();
  if (isDead) return;
  // One request for the end shot; clearing the flag keeps the next frame from asking again.
  if (isEndShoot) {
    StopShootBomb(nullptr);
    isEndShoot = false;
  }
  if (isAutoShoot) {
    // The arc is refreshed before the request, since the runner and the aim may have moved since
    // the last frame.
    UpdateParabolaPath(false);
    // Asked every frame, but StopShootBomb refuses while canAttack is false, so there is one throw
    // for each attack clip.
    StopShootBomb(nullptr);
  }
}

void CharacterControl::OnLateFrame() {
  if (isMovingForward) UpdateProgress();
}

void CharacterControl::OnPhysicsStep() {
  // After a death the steering, the carried bombs and the camera follow stop along with the run.
  if (isDead) return;
  // The slow-down is counted in steps, the time the run it slows is made of.
  if (isSlowDown) {
    shootTimer += engine().time().fixedDeltaTime;
    // The timer is reset only here. Throws during a slow-down do not lengthen it; the next one
    // after it ends starts a new count.
    if (shootTimer > slowDownDuration) {
      shootTimer = 0;
      isSlowDown = false;
      moveSpeedForward = recordSpeed;
    }
  }
  // Comes after the slow-down check, so the step that ends it already runs at full speed.
  if (isMovingForward) CharacterMoveForward();
  // The drag, press to release, as this step reads the pointer: a press anchors it where it went
  // down, every step moves by what the pointer travelled up to its own time, so a frame's motion
  // is shared among its steps and none is lost in a frame without one.
  const fw::Input& input = engine().input();
  // The leftButtonDown test keeps the first anchor if the same press is seen by more than one
  // step.
  if (input.GetMouseButtonDown(0) && !leftButtonDown) {
    mouseDownPoint = input.mousePosition();
    leftButtonDown = true;
  }
  if (input.GetMouseButton(0) && leftButtonDown) {
    const fw::Vector3 pointer = input.mousePosition();
    HorizontalMove(pointer - mouseDownPoint);
    // Moving the anchor along makes each offset cover only the travel since the last step: a
    // pointer going 100, 130, 150 gives 30, then 20.
    mouseDownPoint = pointer;
  }
  if (input.GetMouseButtonUp(0) && leftButtonDown) {
    // The last stretch before the finger lifted counts too (the step reads where it was lifted).
    HorizontalMove(input.mousePosition() - mouseDownPoint);
    leftButtonDown = false;
    // Each release puts the aim back straight ahead, 20 units by default, so the next drag starts
    // from the same place.
    if (throwTargetPoint) throwTargetPoint->SetLocalPosition({0, 0, startZ});
  }
  // Runs after the moves above and stops once the bombs have been dropped.
  if (bombsCollectControl && !bombsCollectControl->isAllDropped) bombsCollectControl->UpdateShow();
  if (CameraManager::instance && CameraManager::instance->followCamera)
    CameraManager::instance->followCamera->UpdateCameraFollow();
}

// Call it once per run: CheckWall loops without end, so a second call would leave two look-aheads
// running side by side.
void CharacterControl::StartMove() {
  isMovingForward = true;
  isMovingHorizontal = true;
  playerStatus = PlayerStatus::NormalMove;
  PlayNormalRunAnimation();
  StartRoutine(CheckWall());
}

fw::Vector3 CharacterControl::BodyPosition() const {
  return rigidbody ? rigidbody->position() : transform().position();
}

void CharacterControl::MoveBody(fw::Vector3 target) {
  if (rigidbody)
    rigidbody->MovePosition(target);
  else
    transform().SetPosition(target);
}

void CharacterControl::CharacterMoveForward() {
  // Scaled by the fixed step, so the pace does not depend on the frame rate: speed 8 and a step of
  // 0.02 s give 0.16 units.
  MoveBody(BodyPosition() +
           transform().forward() * moveSpeedForward * engine().time().fixedDeltaTime);
}

void CharacterControl::HorizontalMove(fw::Vector3 offset) {
  // StopAutoShoot and ImpactWall clear this flag, which makes later drags do nothing.
  if (!isMovingHorizontal) return;
  const float w = static_cast<float>(engine().screen().width);
  // Guards the divisions below against a screen without a width.
  if (w <= 0) return;
  if (attackModel == AttackModel::InfiniteThrow)
    ThrowPointMove(offset.x / w, offset.y / w);
  else
    CharacterMoveHorizontal(offset.x / w);
}

void CharacterControl::CharacterMoveHorizontal(float offsetValue) {
  // At most 3 % of the screen's width a step: a bound on how fast the hand moves. A frame longer
  // than the engine's longest runs slowed down, its steps sharing all that the hand did in it, so
  // the bound grows with the real time each step stands for.
  const fw::Time& time = engine().time();
  // A real frame of 0.5 s counted as 0.1 s gives 5, which raises the bound from 0.03 to 0.15. The
  // ratio never falls below 1, and a zero delta gives 1.
  const float slowed =
      time.unscaledDeltaTime > 0 ? std::max(1.0f, time.realDeltaTime / time.unscaledDeltaTime) : 1;
  const float v = fw::Mathf::Clamp(offsetValue, -0.03f * slowed, 0.03f * slowed);
  // At the default speed of 8, the 0.03 bound lets the runner shift 0.24 units in a step.
  fw::Vector3 target = BodyPosition() + transform().right() * moveSpeedHorizontal * v;
  // Clamped after the shift, so even a large drag stops at the edge of the band.
  target.x = fw::Mathf::Clamp(target.x, minLimit, maxLimit);
  MoveBody(target);
}

void CharacterControl::UpdateProgress() {
  // A zero maxMoveDistance would divide by zero, so nothing is reported then.
  if (!progress || maxMoveDistance == 0) return;
  // The share of the run covered since InitValue: 50 units out of 200 gives 0.25. It is not capped
  // here, so it passes 1 beyond maxMoveDistance.
  progress->UpdateProgress(fw::Mathf::Abs(transform().localPosition().z - startZRecord) /
                           maxMoveDistance);
}

}  // namespace fuseway
