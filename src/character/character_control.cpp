#include "character/character_control.h"

#include "camera/camera_manager.h"
#include "flow/game_manager.h"
#include "platform/anim/anim.h"
#include "ui/play_ui.h"

void CharacterControl::Reflect(fw::TypeBuilder<CharacterControl>& t) {
  t.Field("MaxLimitValue", &CharacterControl::MaxLimitValue)
      .Field("MaxMoveDistance", &CharacterControl::MaxMoveDistance)
      .Field("SlowDownRatio", &CharacterControl::SlowDownRatio)
      .Field("cameraFollowTarget", &CharacterControl::cameraFollowTarget)
      .Field("cameraLookAtTarget", &CharacterControl::cameraLookAtTarget)
      .Field("bloodFx", &CharacterControl::bloodFx)
      .Field("m_animator", &CharacterControl::m_animator)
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
      .Field("m_aniStatus", &CharacterControl::m_aniStatus)
      .Op("StartMove", &CharacterControl::StartMove);
}

void CharacterControl::OnCreate() { m_rigidbody = GetComponent<fw::Rigidbody>(); }

void CharacterControl::InitValue() {
  const fw::Vector3 local = transform().localPosition();
  m_fMaxLimit = local.x + MaxLimitValue * 0.5f;
  m_fMinLimit = local.x - MaxLimitValue * 0.5f;
  m_fStartZRecord = local.z;
  if (GameManager::instance && GameManager::instance->playUI)
    m_progress = GameManager::instance->playUI->m_progress;
  if (!m_animator) m_animator = gameObject().GetComponentInChildren<fw::Animator>(true);
  m_aniStatus = PlayerAniamtionStatus::Idle;
  m_fRecordSpeed = m_fMoveSpeedForward;
  if (bloodFx) bloodFx->SetActive(false);
  if (CameraManager::instance && cameraFollowTarget && cameraLookAtTarget)
    CameraManager::instance->SetFollowMessage(*cameraFollowTarget, *cameraLookAtTarget);
}

void CharacterControl::OnFrame() {
  if (m_rigidbody) m_rigidbody->velocity = fw::Vector3::zero();
  if (m_bIsDie) return;
  const fw::Input& input = engine().input();
  if (input.GetMouseButtonDown(0) && !m_bLBtnDown) {
    m_vMouseDownPoint = input.mousePosition();
    m_bLBtnDown = true;
  }
  if (input.GetMouseButtonUp(0) && m_bLBtnDown) m_bLBtnDown = false;
  if (m_bIsSlowDown) {
    m_fShootTimer += engine().time().deltaTime;
    if (m_fShootTimer > m_fSlowDownDuration) {
      m_fShootTimer = 0;
      m_bIsSlowDown = false;
      m_fMoveSpeedForward = m_fRecordSpeed;
    }
  }
}

void CharacterControl::OnLateFrame() {
  if (m_bIsMoveForward) UpdateProgress();
}

void CharacterControl::OnPhysicsStep() {
  if (m_bIsDie) return;
  if (m_bIsMoveForward) CharacterMoveForward();
  const fw::Input& input = engine().input();
  if (input.GetMouseButton(0) && m_bLBtnDown) {
    const fw::Vector3 pointer = input.mousePosition();
    HorizontalMove(pointer - m_vMouseDownPoint);
    m_vMouseDownPoint = pointer;
  }
  if (CameraManager::instance && CameraManager::instance->followCamera)
    CameraManager::instance->followCamera->UpdateCameraFollow();
}

void CharacterControl::StartMove() {
  m_bIsMoveForward = true;
  m_bIsMoveHorizontal = true;
  playerStatus = PlayerStatus::NormalMove;
  PlayNormalRunAnimation();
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
  MoveBody(BodyPosition() + transform().forward() * m_fMoveSpeedForward * engine().time().fixedDeltaTime);
}

void CharacterControl::HorizontalMove(fw::Vector3 offset) {
  if (!m_bIsMoveHorizontal) return;
  const float w = static_cast<float>(engine().screen().width);
  if (w <= 0) return;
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
  m_progress->UpdateProgress(fw::Mathf::Abs(transform().localPosition().z - m_fStartZRecord) / MaxMoveDistance);
}

void CharacterControl::SetAnimation(PlayerAniamtionStatus status, const char* trigger) {
  if (m_aniStatus == status) return;
  m_aniStatus = status;
  if (m_animator) m_animator->SetTrigger(trigger);
}

void CharacterControl::PlayNormalRunAnimation() { SetAnimation(PlayerAniamtionStatus::NormalRun, "NormalRun"); }
