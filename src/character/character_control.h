// The runner, the one object the player controls. Once the run starts it moves forward every
// physics step and a drag steers it within a band (character_control.cpp); it looks ahead for walls
// and throws its carried bombs at them, one per attack clip (character_throw.cpp); its contacts end
// the run at a wall, at the glass or at the chest (character_contacts.cpp); on the finish stretch
// it throws without end along a visible arc whose aim follows the drag (character_aim.cpp).
#pragma once

#include <memory>
#include <vector>
#include "platform/core.h"

#include "character/parabola_path.h"
#include "platform/anim/anim.h"
#include "platform/physics/physics.h"

namespace fuseway {

class Progress;
class AnimationEvent;
class BombsCollectControl;
class FeverControl;
class RoadWallsControl;
class TargetControl;

enum class PlayerStatus { NormalMove = 0, StopAttack = 1 };

enum class AttackModel { NormalThrow = 0, InfiniteThrow = 1 };

enum class PlayerAniamtionStatus {
  Idle = 0,
  NormalRun = 1,
  HandUpRun = 2,
  IdleAttack = 3,
  RunAttack = 4,
  Die = 5
};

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
  fw::Ref<BombsCollectControl> bombsCollectControl;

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

  // Throwing at walls.
  fw::Ref<fw::Transform> m_tHandBomb;
  fw::Ref<AnimationEvent> m_animationEvent;
  fw::Ref<fw::Transform> m_tBombsCollect;
  fw::Ref<fw::GameObject> m_objAddSpeedFx;
  fw::Ref<RoadWallsControl> m_currentFaceWall;
  float m_fCheckInterval = 0.01f;
  float m_fCheckDistance = 10;
  int m_iCollectBombCount = 0;
  AttackModel m_atkModel = AttackModel::NormalThrow;
  int m_fBombMaxCount_Camera = 20;
  float m_fCamerPushMaxValue = 4;
  fw::Ref<FeverControl> m_fever;
  int m_iFeverMaxBombs = 6;
  bool m_bIsFeverModle = false;

  // Contacts and animations.
  fw::Ref<fw::Animator> m_animator;
  PlayerAniamtionStatus m_pasAniamtionStatus = PlayerAniamtionStatus::Idle;

  // Arc aiming and the finish throws.
  fw::Ref<fw::Transform> m_tThrowTargetPoint;
  fw::Ref<fw::Transform> m_shellPath;
  fw::Ref<fw::Transform> m_tShootRay;
  fw::Ref<fw::Transform> m_tPathTarget;
  float m_fThrowMoveSpeedX = 18;
  float m_fThrowMoveSpeedZ = 30;
  float m_fStartZ = 20;
  int m_iPathPointCount = 100;
  ParabolaPath m_bombPath;
  float m_fMinPathHeight = 0;
  float m_fMaxPathHeight = 8;
  float m_fMaxDistance = 70;
  std::vector<fw::Ref<fw::Transform>> m_tListPathPoint;
  std::vector<fw::Vector3> m_vListPathPoint;
  bool m_bIsAutoShoot = false;
  bool m_bIsEndShoot = false;
  fw::Ref<TargetControl> targetControl;

  static void Reflect(fw::TypeBuilder<CharacterControl>& t);

  void OnCreate() override;
  void OnFirstFrame() override { InitValue(); }
  void OnFrame() override;
  void OnLateFrame() override;
  void OnPhysicsStep() override;

  void StartMove();
  /// Steering input: a pointer displacement in screen pixels.
  void HorizontalMove(fw::Vector3 offset);

  // Throwing.
  /// The release, from the attack clip's event: a flying bomb leaves the hand.
  void ShootBomb(fw::Transform* massgage);
  void StopShootBomb(fw::Transform* point);
  void UpdateCameraPushPull(int showCount);
  void ActiveFeverModle();
  void HideFeverModle();

  // Contacts and the ends of a run.
  void ImpactWall();
  /// Puts the body back so its front is at `faceZ` (the boxes' front) when the step that brought
  /// it to a wall carried it past that face: it falls in front of the boxes, not inside them.
  void StandClearOf(float faceZ);
  void AddSpeed(int value);
  void ShowWin();
  void OnTriggerEnter(fw::Collider& other) override;
  void OnCollisionEnter(const fw::Collision& collision) override;

  // The finish.
  void StopAutoShoot();
  void EndShoot();

  void PlayIdleAnimation();
  void PlayNormalRunAnimation();
  void PlayHandUpRunAnimation();
  void PlayIdleAttackAnimation();
  void PlayIdleHandUpAnimation();
  void PlayDieAnimation();
  void PlayCompleteAnimation();

 private:
  void InitValue();
  void CharacterMoveForward();
  void CharacterMoveHorizontal(float offsetValue);
  void UpdateProgress();
  fw::Vector3 BodyPosition() const;
  void MoveBody(fw::Vector3 target);

  fw::Routine CheckWall();
  fw::Routine CollectBomb(fw::Ref<fw::Transform> currentBomb);
  fw::Routine ReduceBomb();
  void ActiveMove();

  void ArrivalTarget();
  fw::Routine ShowTarget();
  void ArrivalGlass();
  fw::Routine ShowArriveGlass();
  fw::Routine ShowResultAfter(float seconds);
  fw::Routine DanceThenShowResult();
  void ShowResult();
  void Animate(PlayerAniamtionStatus status, const char* trigger);

  void InitPath();
  fw::Vector3 GetPathTargetPosition();
  void UpdateParabolaPath(bool isInit);
  void ThrowPointMove(float valueX, float valueZ);
  void ArrivalAutoShoot();
  fw::Routine ActiveEndShoot();
};

}  // namespace fuseway

FW_ENUM_NAMES(fuseway::PlayerStatus, "NormalMove", "StopAttack")
FW_ENUM_NAMES(fuseway::AttackModel, "NormalThrow", "InfiniteThrow")
FW_ENUM_NAMES(fuseway::PlayerAniamtionStatus, "Idle", "NormalRun", "HandUpRun", "IdleAttack",
              "RunAttack", "Die")
