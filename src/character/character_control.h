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

enum class PlayerAnimationStatus {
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
  float maxLimitValue = 0;
  float maxMoveDistance = 0;
  float slowDownRatio = 0;
  fw::Ref<fw::Transform> cameraFollowTarget;
  fw::Ref<fw::Transform> cameraLookAtTarget;
  fw::Ref<fw::GameObject> bloodFx;
  fw::Ref<BombsCollectControl> bombsCollectControl;

  // Movement state.
  fw::Ref<fw::Rigidbody> rigidbody;
  bool isDead = false;
  float moveSpeedForward = 8;
  float recordSpeed = 8;
  float moveSpeedHorizontal = 8;
  float maxLimit = 0;
  float minLimit = 0;
  float startZRecord = 0;
  bool isMovingForward = false;
  bool isMovingHorizontal = false;
  fw::Vector3 mouseDownPoint;
  bool leftButtonDown = false;
  PlayerStatus playerStatus = PlayerStatus::NormalMove;
  float shootTimer = 0;
  float slowDownDuration = 1;
  bool isSlowDown = false;
  fw::Ref<Progress> progress;

  // Throwing at walls.
  fw::Ref<fw::Transform> handBomb;
  fw::Ref<AnimationEvent> animationEvent;
  fw::Ref<fw::Transform> bombsCollect;
  fw::Ref<fw::GameObject> addSpeedFx;
  fw::Ref<RoadWallsControl> currentFaceWall;
  float checkInterval = 0.01f;
  float checkDistance = 10;
  int collectBombCount = 0;
  AttackModel attackModel = AttackModel::NormalThrow;
  int bombMaxCountCamera = 20;
  float cameraPushMaxValue = 4;
  fw::Ref<FeverControl> fever;
  int feverMaxBombs = 6;
  bool isFeverMode = false;

  // Contacts and animations.
  fw::Ref<fw::Animator> animator;
  PlayerAnimationStatus animationStatus = PlayerAnimationStatus::Idle;

  // Arc aiming and the finish throws.
  fw::Ref<fw::Transform> throwTargetPoint;
  fw::Ref<fw::Transform> shellPath;
  fw::Ref<fw::Transform> shootRay;
  fw::Ref<fw::Transform> pathTarget;
  float throwMoveSpeedX = 18;
  float throwMoveSpeedZ = 30;
  float startZ = 20;
  int pathPointCount = 100;
  ParabolaPath bombPath;
  float minPathHeight = 0;
  float maxPathHeight = 8;
  float maxDistance = 70;
  std::vector<fw::Ref<fw::Transform>> pathPointTransforms;
  std::vector<fw::Vector3> pathPoints;
  bool isAutoShoot = false;
  bool isEndShoot = false;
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
  void ShootBomb(fw::Transform* aim);
  void StopShootBomb(fw::Transform* point);
  void UpdateCameraPushPull(int showCount);
  void ActiveFeverMode();
  void HideFeverMode();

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
  void Animate(PlayerAnimationStatus status, const char* trigger);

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
FW_ENUM_NAMES(fuseway::PlayerAnimationStatus, "Idle", "NormalRun", "HandUpRun", "IdleAttack",
              "RunAttack", "Die")
