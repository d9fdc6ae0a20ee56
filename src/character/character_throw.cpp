// The runner's throwing: a routine looks ahead for the next wall zone, a request fires the attack
// clip, the clip's release event sends a flying bomb, and the carried count drives the camera's
// pull-back, the fever meter and fever mode.
#include "bombs/bombs_collect_control.h"
#include "bombs/fever_control.h"
#include "bombs/fly_bomb.h"
#include "camera/camera_manager.h"
#include "character/animation_event.h"
#include "character/character_control.h"
#include "level/road_wall.h"
#include "level/road_walls_control.h"
#include "platform/tween/tween.h"

namespace fuseway {

namespace {
// A bit mask rather than a layer number: 1 << 8 is 256, which selects layer 8 alone for the
// look-ahead ray.
constexpr int kWallZoneLayerMask = 1 << 8;
}

fw::Routine CharacterControl::CheckWall() {
  for (;;) {
    RoadWallsControl* zone = currentFaceWall.get();
    if (zone && zone->isActive) {
      fw::Transform* point = zone->GetBombPoint(transform().position().x, 0.1f);
      if (point && collectBombCount > 0) {
        if (!isFeverMode) {
          isSlowDown = true;
          moveSpeedForward = recordSpeed * slowDownRatio;
        }
        StopShootBomb(point);
      } else if ((zone->IsNoBlock() || collectBombCount == 0) &&
                 playerStatus == PlayerStatus::StopAttack) {
        ActiveMove();
      }
    } else if (auto hit =
                   fw::Physics::Of(engine()).Raycast(transform().position(), fw::Vector3::forward(),
                                                     checkDistance, kWallZoneLayerMask)) {
      currentFaceWall = hit->collider->gameObject().GetComponent<RoadWallsControl>();
    }
    // The next pass at the first physics step once the interval has passed: the runner and the
    // walls move only in steps, so a pass between two would see what the last one saw, and the
    // checks keep the pace of the run at any frame rate.
    const double due = engine().time().fixedTime + checkInterval;
    do {
      co_await fw::WaitForPhysicsStep();
    } while (engine().time().fixedTime + 1e-9 < due);
  }
}

void CharacterControl::ActiveMove() {
  isMovingForward = true;
  if (collectBombCount == 0) PlayNormalRunAnimation();
  playerStatus = PlayerStatus::NormalMove;
}

void CharacterControl::StopShootBomb(fw::Transform* point) {
  if (isDead) return;
  playerStatus = PlayerStatus::StopAttack;
  AnimationEvent* relay = animationEvent.get();
  if (!relay || !relay->canAttack) return;
  // The wall's count drops as the throw starts, so the next look-ahead already aims further on.
  if (!point) {
    if (bombsCollectControl) bombsCollectControl->ShowStartBomb();
  } else if (isFeverMode) {
    if (auto* zone = point->gameObject().GetComponentInParent<RoadWallsControl>())
      zone->DestroyAllWall();
  } else if (auto* wall = point->gameObject().GetComponentInParent<RoadWall>()) {
    wall->ReduceCount();
  }
  relay->shootMessage = point;
  relay->canAttack = false;
  PlayIdleAttackAnimation();
}

void CharacterControl::ShootBomb(fw::Transform* aim) {
  if (isDead) return;
  const fw::Result<fw::GameObject&> original = engine().resources().LoadTemplate("Items/FlyBomb");
  if (!original.ok() || !handBomb) return;
  fw::GameObject& bomb =
      engine().Instantiate(*original, handBomb->position(), fw::Quaternion::identity());
  FlyBomb* fly = bomb.GetComponent<FlyBomb>();
  if (!fly) return;
  if (attackModel == AttackModel::InfiniteThrow) {
    fly->SetFlyPath(pathPoints);
    if (bombsCollectControl) {
      bombsCollectControl->HideStartBomb(isEndShoot);
      if (!isEndShoot && !isAutoShoot) bombsCollectControl->ShowStartBomb();
    }
    return;
  }
  if (isFeverMode && bombsCollectControl) fly->SetFeverMode(bombsCollectControl->feverScale);
  if (aim) fly->ShootFly(*aim);
  collectBombCount -= 1;
  UpdateCameraPushPull(collectBombCount);
  StartRoutine(ReduceBomb());
  if (collectBombCount == 0) {
    HideFeverMode();
    PlayNormalRunAnimation();
  }
  if (fever)
    fever->UpdateProgress(
        fw::Mathf::Min(static_cast<float>(collectBombCount) / feverMaxBombs, 1.0f));
}

fw::Routine CharacterControl::ReduceBomb() {
  fw::Transform* leaving = bombsCollectControl ? bombsCollectControl->ReduceBombs() : nullptr;
  if (leaving) {
    leaving->SetParent(bombsCollect ? bombsCollect->parent() : nullptr, true);
    fw::Ref<fw::GameObject> gone(leaving->gameObject());
    fw::Tweens::Of(engine()).ScaleTo(*leaving, 0.0f, 0.05f).OnComplete([gone, this] {
      if (gone) engine().DestroyAtFrameEnd(*gone);
    });
  }
  co_await fw::WaitForNextFrame();
}

fw::Routine CharacterControl::CollectBomb(fw::Ref<fw::Transform> currentBomb) {
  if (currentBomb) {
    currentBomb->SetParent(&transform(), true);
    if (bombsCollectControl) bombsCollectControl->AddBombs(*currentBomb);
  }
  collectBombCount += 1;
  UpdateCameraPushPull(collectBombCount);
  if (collectBombCount == 1) PlayHandUpRunAnimation();
  if (fever)
    fever->UpdateProgress(
        fw::Mathf::Min(static_cast<float>(collectBombCount) / feverMaxBombs, 1.0f));
  if (!isFeverMode && collectBombCount == feverMaxBombs) ActiveFeverMode();
  co_await fw::WaitForEndOfFrame();
}

void CharacterControl::UpdateCameraPushPull(int showCount) {
  const float d =
      fw::Mathf::Lerp(0, cameraPushMaxValue, static_cast<float>(showCount) / bombMaxCountCamera);
  if (CameraManager::instance)
    CameraManager::instance->StartRoutine(
        CameraManager::instance->ShowCameraMoveAnimation({0, 0, -d}));
}

void CharacterControl::ActiveFeverMode() {
  isFeverMode = true;
  moveSpeedForward = recordSpeed * 1.5f;
  checkDistance = 15;
  if (addSpeedFx) addSpeedFx->SetActive(true);
  if (bombsCollectControl) bombsCollectControl->ActiveFever();
}

void CharacterControl::HideFeverMode() {
  isFeverMode = false;
  checkDistance = 10;
  if (addSpeedFx) addSpeedFx->SetActive(false);
  moveSpeedForward = recordSpeed;
  if (bombsCollectControl) bombsCollectControl->HideFever();
}

}  // namespace fuseway
