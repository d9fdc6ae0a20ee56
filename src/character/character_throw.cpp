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
constexpr int kWallZoneLayerMask = 1 << 8;
}

fw::Routine CharacterControl::CheckWall() {
  for (;;) {
    RoadWallsControl* zone = m_currentFaceWall.get();
    if (zone && zone->m_bIsActive) {
      fw::Transform* point = zone->GetBombPoint(transform().position().x, 0.1f);
      if (point && m_iCollectBombCount > 0) {
        if (!m_bIsFeverModle) {
          m_bIsSlowDown = true;
          m_fMoveSpeedForward = m_fRecordSpeed * SlowDownRatio;
        }
        StopShootBomb(point);
      } else if ((zone->IsNoBlock() || m_iCollectBombCount == 0) &&
                 playerStatus == PlayerStatus::StopAttack) {
        ActiveMove();
      }
    } else if (auto hit =
                   fw::Physics::Of(engine()).Raycast(transform().position(), fw::Vector3::forward(),
                                                     m_fCheckDistance, kWallZoneLayerMask)) {
      m_currentFaceWall = hit->collider->gameObject().GetComponent<RoadWallsControl>();
    }
    // The next pass at the first physics step once the interval has passed: the runner and the
    // walls move only in steps, so a pass between two would see what the last one saw, and the
    // checks keep the pace of the run at any frame rate.
    const double due = engine().time().fixedTime + m_fCheckInterval;
    do {
      co_await fw::WaitForPhysicsStep();
    } while (engine().time().fixedTime + 1e-9 < due);
  }
}

void CharacterControl::ActiveMove() {
  m_bIsMoveForward = true;
  if (m_iCollectBombCount == 0) PlayNormalRunAnimation();
  playerStatus = PlayerStatus::NormalMove;
}

void CharacterControl::StopShootBomb(fw::Transform* point) {
  if (m_bIsDie) return;
  playerStatus = PlayerStatus::StopAttack;
  AnimationEvent* relay = m_animationEvent.get();
  if (!relay || !relay->m_bIsCanAttack) return;
  // The wall's count drops as the throw starts, so the next look-ahead already aims further on.
  if (!point) {
    if (bombsCollectControl) bombsCollectControl->ShowStartBomb();
  } else if (m_bIsFeverModle) {
    if (auto* zone = point->gameObject().GetComponentInParent<RoadWallsControl>())
      zone->DestroyAllWall();
  } else if (auto* wall = point->gameObject().GetComponentInParent<RoadWall>()) {
    wall->ReduceCount();
  }
  relay->m_tShootMassage = point;
  relay->m_bIsCanAttack = false;
  PlayIdleAttackAnimation();
}

void CharacterControl::ShootBomb(fw::Transform* massgage) {
  if (m_bIsDie) return;
  const fw::Result<fw::GameObject&> original = engine().resources().LoadTemplate("Items/FlyBomb");
  if (!original.ok() || !m_tHandBomb) return;
  fw::GameObject& bomb =
      engine().Instantiate(*original, m_tHandBomb->position(), fw::Quaternion::identity());
  FlyBomb* fly = bomb.GetComponent<FlyBomb>();
  if (!fly) return;
  if (m_atkModel == AttackModel::InfiniteThrow) {
    fly->SetFlyPath(m_vListPathPoint);
    if (bombsCollectControl) {
      bombsCollectControl->HideStartBomb(m_bIsEndShoot);
      if (!m_bIsEndShoot && !m_bIsAutoShoot) bombsCollectControl->ShowStartBomb();
    }
    return;
  }
  if (m_bIsFeverModle && bombsCollectControl)
    fly->SetFeverModle(bombsCollectControl->m_fFeverScale);
  if (massgage) fly->ShootFly(*massgage);
  m_iCollectBombCount -= 1;
  UpdateCameraPushPull(m_iCollectBombCount);
  StartRoutine(ReduceBomb());
  if (m_iCollectBombCount == 0) {
    HideFeverModle();
    PlayNormalRunAnimation();
  }
  if (m_fever)
    m_fever->UpdateProgress(
        fw::Mathf::Min(static_cast<float>(m_iCollectBombCount) / m_iFeverMaxBombs, 1.0f));
}

fw::Routine CharacterControl::ReduceBomb() {
  fw::Transform* leaving = bombsCollectControl ? bombsCollectControl->ReduceBombs() : nullptr;
  if (leaving) {
    leaving->SetParent(m_tBombsCollect ? m_tBombsCollect->parent() : nullptr, true);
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
  m_iCollectBombCount += 1;
  UpdateCameraPushPull(m_iCollectBombCount);
  if (m_iCollectBombCount == 1) PlayHandUpRunAnimation();
  if (m_fever)
    m_fever->UpdateProgress(
        fw::Mathf::Min(static_cast<float>(m_iCollectBombCount) / m_iFeverMaxBombs, 1.0f));
  if (!m_bIsFeverModle && m_iCollectBombCount == m_iFeverMaxBombs) ActiveFeverModle();
  co_await fw::WaitForEndOfFrame();
}

void CharacterControl::UpdateCameraPushPull(int showCount) {
  const float d = fw::Mathf::Lerp(0, m_fCamerPushMaxValue,
                                  static_cast<float>(showCount) / m_fBombMaxCount_Camera);
  if (CameraManager::instance)
    CameraManager::instance->StartRoutine(
        CameraManager::instance->ShowCameraMoveAnimation({0, 0, -d}));
}

void CharacterControl::ActiveFeverModle() {
  m_bIsFeverModle = true;
  m_fMoveSpeedForward = m_fRecordSpeed * 1.5f;
  m_fCheckDistance = 15;
  if (m_objAddSpeedFx) m_objAddSpeedFx->SetActive(true);
  if (bombsCollectControl) bombsCollectControl->ActiveFever();
}

void CharacterControl::HideFeverModle() {
  m_bIsFeverModle = false;
  m_fCheckDistance = 10;
  if (m_objAddSpeedFx) m_objAddSpeedFx->SetActive(false);
  m_fMoveSpeedForward = m_fRecordSpeed;
  if (bombsCollectControl) bombsCollectControl->HideFever();
}

}  // namespace fuseway
