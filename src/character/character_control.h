// The runner: once the run starts it moves forward every physics step at its run speed, and a drag
// steers it sideways within a band around its start. It reports its progress along the road.
#pragma once

#include "platform/core.h"
#include "platform/anim/anim.h"
#include "platform/physics/physics.h"

class Progress;

enum class PlayerStatus { NormalMove = 0, StopAttack = 1 };
FW_ENUM_NAMES(PlayerStatus, "NormalMove", "StopAttack")

enum class PlayerAniamtionStatus { Idle = 0, NormalRun = 1, HandUpRun = 2, IdleAttack = 3, RunAttack = 4, Die = 5 };
FW_ENUM_NAMES(PlayerAniamtionStatus, "Idle", "NormalRun", "HandUpRun", "IdleAttack", "RunAttack", "Die")

class CharacterControl final : public fw::Component {
  FW_COMPONENT(CharacterControl)
 public:
  // Set by the level designer.
  float MaxLimitValue = 0;
  float MaxMoveDistance = 0;
  float SlowDownRatio = 0;
  fw::Ref<fw::Transform> cameraFollowTarget;
  fw::Ref<fw::Transform> cameraLookAtTarget;
  fw::Ref<fw::GameObject> bloodFx;
  fw::Ref<fw::Animator> m_animator;

  // Movement state.
  fw::Ref<fw::Rigidbody> m_rigidbody;
  bool m_bIsDie = false;
  float m_fMoveSpeedForward = 8;
  float m_fRecordSpeed = 8;
  float m_fMoveSpeedHorizontal = 8;
  float m_fMaxLimit = 0;
  float m_fMinLimit = 0;
  float m_fStartZRecord = 0;
  bool m_bIsMoveForward = false;
  bool m_bIsMoveHorizontal = false;
  fw::Vector3 m_vMouseDownPoint;
  bool m_bLBtnDown = false;
  PlayerStatus playerStatus = PlayerStatus::NormalMove;
  float m_fShootTimer = 0;
  float m_fSlowDownDuration = 1;
  bool m_bIsSlowDown = false;
  fw::Ref<Progress> m_progress;
  PlayerAniamtionStatus m_aniStatus = PlayerAniamtionStatus::Idle;

  static void Reflect(fw::TypeBuilder<CharacterControl>& t);

  void OnCreate() override;
  void OnFirstFrame() override { InitValue(); }
  void OnFrame() override;
  void OnLateFrame() override;
  void OnPhysicsStep() override;

  void StartMove();
  /// Steering input: a pointer displacement in screen pixels.
  void HorizontalMove(fw::Vector3 offset);
  void PlayNormalRunAnimation();

 private:
  void InitValue();
  void CharacterMoveForward();
  void CharacterMoveHorizontal(float offsetValue);
  void UpdateProgress();
  void SetAnimation(PlayerAniamtionStatus status, const char* trigger);
  fw::Vector3 BodyPosition() const;
  void MoveBody(fw::Vector3 target);
};
