// The runner's set-up, its per-frame and per-step work, the forward run and the steering.
#include "character/character_control.h"

#include "bombs/bombs_collect_control.h"
#include "bombs/fever_control.h"
#include "camera/camera_manager.h"
#include "character/animation_event.h"
#include "flow/game_manager.h"
#include "level/road_walls_control.h"
#include "level/target_control.h"
#include "ui/play_ui.h"

namespace fuseway {

void CharacterControl::Reflect(fw::TypeBuilder<CharacterControl>& t) {
  t.Field("MaxLimitValue", &CharacterControl::MaxLimitValue)
      .Field("MaxMoveDistance", &CharacterControl::MaxMoveDistance)
      .Positive()
      .Field("SlowDownRatio", &CharacterControl::SlowDownRatio)
      .Within(0, 1, "a ratio of the running speed kept while throwing, from 0 to 1")
      .Field("cameraFollowTarget", &CharacterControl::cameraFollowTarget)
      .Field("cameraLookAtTarget", &CharacterControl::cameraLookAtTarget)
      .Field("bloodFx", &CharacterControl::bloodFx)
      .Field("bombsCollectControl", &CharacterControl::bombsCollectControl)
      .Field("m_rigidbody", &CharacterControl::m_rigidbody)
      .Field("m_bIsDie", &CharacterControl::m_bIsDie)
      .Field("m_fMoveSpeedForward", &CharacterControl::m_fMoveSpeedForward)
      .Field("m_fRecordSpeed", &CharacterControl::m_fRecordSpeed)
      .Field("m_fMoveSpeedHorizontal", &CharacterControl::m_fMoveSpeedHorizontal)
      .Field("m_fMaxLimit", &CharacterControl::m_fMaxLimit)
      .Field("m_fMinLimit", &CharacterControl::m_fMinLimit)
      .Field("m_fStartZRecord", &CharacterControl::m_fStartZRecord)
      .Field("m_bIsMoveForward", &CharacterControl::m_bIsMoveForward)
      .Field("m_bIsMoveHorizontal", &CharacterControl::m_bIsMoveHorizontal)
      .Field("m_vMouseDownPoint", &CharacterControl::m_vMouseDownPoint)
      .Field("m_bLBtnDown", &CharacterControl::m_bLBtnDown)
      .Field("playerStatus", &CharacterControl::playerStatus)
      .Field("m_fShootTimer", &CharacterControl::m_fShootTimer)
      .Field("m_fSlowDownDuration", &CharacterControl::m_fSlowDownDuration)
      .Field("m_bIsSlowDown", &CharacterControl::m_bIsSlowDown)
      .Field("m_progress", &CharacterControl::m_progress)
      .Field("m_tHandBomb", &CharacterControl::m_tHandBomb)
      .Field("m_animationEvent", &CharacterControl::m_animationEvent)
      .Field("m_tBombsCollect", &CharacterControl::m_tBombsCollect)
      .Field("m_objAddSpeedFx", &CharacterControl::m_objAddSpeedFx)
      .Field("m_currentFaceWall", &CharacterControl::m_currentFaceWall)
      .Field("m_fCheckInterval", &CharacterControl::m_fCheckInterval)
      .Field("m_fCheckDistance", &CharacterControl::m_fCheckDistance)
      .Field("m_iCollectBombCount", &CharacterControl::m_iCollectBombCount)
      .Field("m_atkModel", &CharacterControl::m_atkModel)
      .Field("m_fBombMaxCount_Camera", &CharacterControl::m_fBombMaxCount_Camera)
      .Field("m_fCamerPushMaxValue", &CharacterControl::m_fCamerPushMaxValue)
      .Field("m_fever", &CharacterControl::m_fever)
      .Field("m_iFeverMaxBombs", &CharacterControl::m_iFeverMaxBombs)
      .Field("m_bIsFeverModle", &CharacterControl::m_bIsFeverModle)
      .Field("m_animator", &CharacterControl::m_animator)
      .Field("m_pasAniamtionStatus", &CharacterControl::m_pasAniamtionStatus)
      .Field("m_tThrowTargetPoint", &CharacterControl::m_tThrowTargetPoint)
      .Field("m_shellPath", &CharacterControl::m_shellPath)
      .Field("m_tShootRay", &CharacterControl::m_tShootRay)
      .Field("m_tPathTarget", &CharacterControl::m_tPathTarget)
      .Field("m_fThrowMoveSpeedX", &CharacterControl::m_fThrowMoveSpeedX)
      .Field("m_fThrowMoveSpeedZ", &CharacterControl::m_fThrowMoveSpeedZ)
      .Field("m_fStartZ", &CharacterControl::m_fStartZ)
      .Field("m_iPathPointCount", &CharacterControl::m_iPathPointCount)
      .Field("m_bombPath", &CharacterControl::m_bombPath)
      .Field("m_fMinPathHeight", &CharacterControl::m_fMinPathHeight)
      .Field("m_fMaxPathHeight", &CharacterControl::m_fMaxPathHeight)
      .Field("m_fMaxDistance", &CharacterControl::m_fMaxDistance)
      .Field("m_tListPathPoint", &CharacterControl::m_tListPathPoint)
      .Field("m_vListPathPoint", &CharacterControl::m_vListPathPoint)
      .Field("m_bIsAutoShoot", &CharacterControl::m_bIsAutoShoot)
      .Field("m_bIsEndShoot", &CharacterControl::m_bIsEndShoot)
      .Field("targetControl", &CharacterControl::targetControl)
      .Op("StartMove", &CharacterControl::StartMove)
      .Op("ImpactWall", &CharacterControl::ImpactWall)
      .Op("AddSpeed", &CharacterControl::AddSpeed)
      .Op("ShowWin", &CharacterControl::ShowWin)
      .Op("StopAutoShoot", &CharacterControl::StopAutoShoot)
      .Op("EndShoot", &CharacterControl::EndShoot);
}

void CharacterControl::OnCreate() {
  m_rigidbody = GetComponent<fw::Rigidbody>();
}

void CharacterControl::InitValue() {
  const fw::Vector3 local = transform().localPosition();
  m_fMaxLimit = local.x + MaxLimitValue * 0.5f;
  m_fMinLimit = local.x - MaxLimitValue * 0.5f;
  m_fStartZRecord = local.z;
  if (GameManager::instance && GameManager::instance->playUI) {
    m_progress = GameManager::instance->playUI->m_progress;
    m_fever = GameManager::instance->playUI->m_feverControl;
  }
  m_pasAniamtionStatus = PlayerAniamtionStatus::Idle;
  m_atkModel = AttackModel::NormalThrow;
  m_fRecordSpeed = m_fMoveSpeedForward;
  if (m_tPathTarget) m_tPathTarget->gameObject().SetActive(false);
  if (bloodFx) bloodFx->SetActive(false);
  InitPath();
  if (CameraManager::instance && cameraFollowTarget && cameraLookAtTarget)
    CameraManager::instance->SetFollowMessage(*cameraFollowTarget, *cameraLookAtTarget);
}

void CharacterControl::OnFrame() {
  if (m_rigidbody) m_rigidbody->velocity = fw::Vector3::zero();
  if (m_bIsDie) return;
  if (m_bIsEndShoot) {
    StopShootBomb(nullptr);
    m_bIsEndShoot = false;
  }
  if (m_bIsAutoShoot) {
    UpdateParabolaPath(false);
    StopShootBomb(nullptr);
  }
}

void CharacterControl::OnLateFrame() {
  if (m_bIsMoveForward) UpdateProgress();
}

void CharacterControl::OnPhysicsStep() {
  if (m_bIsDie) return;
  // The slow-down is counted in steps, the time the run it slows is made of.
  if (m_bIsSlowDown) {
    m_fShootTimer += engine().time().fixedDeltaTime;
    if (m_fShootTimer > m_fSlowDownDuration) {
      m_fShootTimer = 0;
      m_bIsSlowDown = false;
      m_fMoveSpeedForward = m_fRecordSpeed;
    }
  }
  if (m_bIsMoveForward) CharacterMoveForward();
  // The drag, press to release, as this step reads the pointer: a press anchors it where it went
  // down, every step moves by what the pointer travelled up to its own time, so a frame's motion
  // is shared among its steps and none is lost in a frame without one.
  const fw::Input& input = engine().input();
  if (input.GetMouseButtonDown(0) && !m_bLBtnDown) {
    m_vMouseDownPoint = input.mousePosition();
    m_bLBtnDown = true;
  }
  if (input.GetMouseButton(0) && m_bLBtnDown) {
    const fw::Vector3 pointer = input.mousePosition();
    HorizontalMove(pointer - m_vMouseDownPoint);
    m_vMouseDownPoint = pointer;
  }
  if (input.GetMouseButtonUp(0) && m_bLBtnDown) {
    m_bLBtnDown = false;
    if (m_tThrowTargetPoint) m_tThrowTargetPoint->SetLocalPosition({0, 0, m_fStartZ});
  }
  if (bombsCollectControl && !bombsCollectControl->m_bIsDropAll) bombsCollectControl->UpdateShow();
  if (CameraManager::instance && CameraManager::instance->followCamera)
    CameraManager::instance->followCamera->UpdateCameraFollow();
}

void CharacterControl::StartMove() {
  m_bIsMoveForward = true;
  m_bIsMoveHorizontal = true;
  playerStatus = PlayerStatus::NormalMove;
  PlayNormalRunAnimation();
  StartRoutine(CheckWall());
}

fw::Vector3 CharacterControl::BodyPosition() const {
  return m_rigidbody ? m_rigidbody->position() : transform().position();
}

void CharacterControl::MoveBody(fw::Vector3 target) {
  if (m_rigidbody)
    m_rigidbody->MovePosition(target);
  else
    transform().SetPosition(target);
}

void CharacterControl::CharacterMoveForward() {
  MoveBody(BodyPosition() +
           transform().forward() * m_fMoveSpeedForward * engine().time().fixedDeltaTime);
}

void CharacterControl::HorizontalMove(fw::Vector3 offset) {
  if (!m_bIsMoveHorizontal) return;
  const float w = static_cast<float>(engine().screen().width);
  if (w <= 0) return;
  if (m_atkModel == AttackModel::InfiniteThrow)
    ThrowPointMove(offset.x / w, offset.y / w);
  else
    CharacterMoveHorizontal(offset.x / w);
}

void CharacterControl::CharacterMoveHorizontal(float offsetValue) {
  const float v = fw::Mathf::Clamp(offsetValue, -0.03f, 0.03f);
  fw::Vector3 target = BodyPosition() + transform().right() * m_fMoveSpeedHorizontal * v;
  target.x = fw::Mathf::Clamp(target.x, m_fMinLimit, m_fMaxLimit);
  MoveBody(target);
}

void CharacterControl::UpdateProgress() {
  if (!m_progress || MaxMoveDistance == 0) return;
  m_progress->UpdateProgress(fw::Mathf::Abs(transform().localPosition().z - m_fStartZRecord) /
                             MaxMoveDistance);
}

}  // namespace fuseway
