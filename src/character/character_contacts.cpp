// What happens to the runner because of where it is: pickups, the finish volumes, the glass and the
// walls; the ends of a run and their report; and the animation requests.
#include "bombs/bombs_collect_control.h"
#include "bombs/pick_bomb.h"
#include "camera/camera_manager.h"
#include "character/character_control.h"
#include "data/g.h"
#include "flow/game_manager.h"
#include "level/target_control.h"
#include "platform/render/render.h"

namespace fuseway {

// Sorts what the runner touches by tag and starts the matching stage of the run. The target volume
// stores targetControl, which the end shot and the end camera use later, so it has to be met
// before them. A wall, the glass or a win each stop or tidy up the run, wait in a routine and
// finish in ShowResult, where isDead alone decides between win and loss. Animation requests
// compare themselves with animationStatus, so a repeated request does not restart its clip.
void CharacterControl::OnTriggerEnter(fw::Collider& other) {
  fw::GameObject& g = other.gameObject();
  if (g.CompareTag(Tag::PickBomb)) {
    if (auto* pick = g.GetComponent<PickBomb>()) pick->PickUp();
    StartRoutine(CollectBomb(fw::Ref<fw::Transform>(g.transform())));
  } else if (g.CompareTag(Tag::Target)) {
    targetControl = g.GetComponent<TargetControl>();
    ArrivalTarget();
  } else if (g.CompareTag(Tag::AutoShoot)) {
    ArrivalAutoShoot();
  } else if (g.CompareTag(Tag::EndShoot)) {
    EndShoot();
  } else if (g.CompareTag(Tag::EndCameraMove)) {
    // With the volume off, touching it again cannot start the end camera a second time.
    g.SetActive(false);
    // Drops whatever slow-down, fever or AddSpeed had made of the speed.
    moveSpeedForward = recordSpeed;
    if (CameraManager::instance) CameraManager::instance->GameEndShoot();
    if (targetControl) targetControl->ActiveEndPlane();
  }
}

void CharacterControl::OnCollisionEnter(const fw::Collision& collision) {
  if (collision.collider && collision.collider->gameObject().CompareTag(Tag::Glass)) ArrivalGlass();
}

void CharacterControl::ArrivalTarget() {
  if (bombsCollectControl && handBomb)
    bombsCollectControl->StartRoutine(
        bombsCollectControl->ShowTargetRoutine(fw::Ref<fw::Transform>(*handBomb)));
  if (CameraManager::instance) CameraManager::instance->ShowCameraTarget();
  StartRoutine(ShowTarget());
}

fw::Routine CharacterControl::ShowTarget() {
  float timer = 0;
  const float duration = 1.5f;
  const float x0 = BodyPosition().x;
  while (timer < duration) {
    timer += engine().time().fixedDeltaTime;
    const fw::Vector3 p = BodyPosition();
    // Only x is led to the middle: from x = 2 it is at 1 after 0.75 s. The other two are read
    // afresh each step, so the routine holds no old z.
    MoveBody({fw::Mathf::Lerp(x0, 0, timer / duration), p.y, p.z});
    co_await fw::WaitForPhysicsStep();
  }
  if (rigidbody) {
    // Z stays free, so the runner can still go forward along the centre line.
    rigidbody->constraints = fw::RigidbodyConstraints::FreezePositionX |
                             fw::RigidbodyConstraints::FreezePositionY |
                             fw::RigidbodyConstraints::FreezeRotation;
  }
  const fw::Vector3 p = BodyPosition();
  MoveBody({0, p.y, p.z});
}

void CharacterControl::ArrivalGlass() {
  // The renderer is switched off, not the object, because GetPathTargetPosition makes the object
  // active again whenever its ray hits.
  if (pathTarget)
    if (auto* r = pathTarget->gameObject().GetComponent<fw::MeshRenderer>()) r->SetEnabled(false);
  if (shellPath) shellPath->gameObject().SetActive(false);
  isMovingForward = false;
  isAutoShoot = false;
  // A win at a standing pane: the chest stays shut, so the coins fly from the runner.
  if (GameManager::instance)
    GameManager::instance->PayReward(transform().position() + fw::Vector3(0, 1.2f, 0));
  StartRoutine(ShowArriveGlass());
}

fw::Routine CharacterControl::ShowArriveGlass() {
  float timer = 0;
  const float duration = 0.5f;
  const fw::Vector3 a = transform().eulerAngles();
  // Adding 180 to the angle itself fixes the way the turn goes: from 0 it passes 90 at 0.25 s.
  const fw::Vector3 b = a + fw::Vector3(0, 180, 0);
  while (timer < duration) {
    timer += engine().time().deltaTime;
    transform().SetEulerAngles(fw::Vector3::Lerp(a, b, timer / duration));
    co_await fw::WaitForEndOfFrame();
  }
  transform().SetEulerAngles(b);
  if (bombsCollectControl) bombsCollectControl->HideBombs();
  PlayCompleteAnimation();
  co_await fw::WaitForSeconds(2.0f);
  ShowResult();
}

void CharacterControl::ImpactWall() {
  isMovingForward = false;
  isMovingHorizontal = false;
  // From here on, throw requests, release events and physics steps return early, and ShowResult
  // reports a loss.
  isDead = true;
  if (bombsCollectControl) bombsCollectControl->DropAllBombs();
  PlayDieAnimation();
  StartRoutine(ShowResultAfter(2.0f));
}

void CharacterControl::StandClearOf(float faceZ) {
  // The body's front: its capsule's centre plus its radius, along the run (+z).
  const auto* capsule = GetComponent<fw::CapsuleCollider>();
  if (!capsule) return;
  const fw::Vector3 scale = transform().lossyScale();
  const fw::Vector3 at = transform().position();
  // For example, z = 10 with a centred capsule of radius 0.5 at scale 1 gives a front of 10.5; a
  // face at 10.2 puts the runner back to 9.7.
  const float front = at.z + capsule->center.z * scale.z + capsule->radius * scale.z;
  if (front <= faceZ) return;
  transform().SetPosition({at.x, at.y, at.z - (front - faceZ)});
}

fw::Routine CharacterControl::ShowResultAfter(float seconds) {
  co_await fw::WaitForSeconds(seconds);
  ShowResult();
}

void CharacterControl::AddSpeed(int value) {
  // Counted from recordSpeed, so repeated calls don't add up: at 8, a value of 1 gives 11.2 and 0
  // gives 8 again.
  moveSpeedForward = recordSpeed + recordSpeed * static_cast<float>(value) * 0.4f;
}

void CharacterControl::ShowWin() {
  if (bombsCollectControl) bombsCollectControl->HideBombs();
  // The aim's marker and dots have done their work; the chest and its coins are what to see.
  if (pathTarget)
    if (auto* r = pathTarget->gameObject().GetComponent<fw::MeshRenderer>()) r->SetEnabled(false);
  if (shellPath) shellPath->gameObject().SetActive(false);
  // Cancels an end throw that OnFrame has not yet requested.
  isEndShoot = false;
  StartRoutine(DanceThenShowResult());
}

fw::Routine CharacterControl::DanceThenShowResult() {
  co_await fw::WaitForSeconds(0.3f);
  PlayCompleteAnimation();
  // The result comes 4 seconds after the win, with the 0.3 before the dance taken off.
  co_await fw::WaitForSeconds(4.0f - 0.3f);
  ShowResult();
}

void CharacterControl::ShowResult() {
  if (GameManager::instance) GameManager::instance->ShowResult(!isDead);
}

void CharacterControl::Animate(PlayerAnimationStatus status, const char* trigger) {
  if (animator) animator->SetTrigger(trigger);
  // Recorded even without an animator, so the guards in the Play methods work the same either way.
  animationStatus = status;
}

void CharacterControl::PlayNormalRunAnimation() {
  if (animationStatus != PlayerAnimationStatus::NormalRun)
    Animate(PlayerAnimationStatus::NormalRun, "NormalRun");
}

void CharacterControl::PlayHandUpRunAnimation() {
  if (animationStatus != PlayerAnimationStatus::HandUpRun)
    Animate(PlayerAnimationStatus::HandUpRun, "HandUpRun");
}

void CharacterControl::PlayIdleAttackAnimation() {
  // IdleAttack is never recorded, so every accepted throw fires "Atk" and restarts the clip.
  if (animationStatus != PlayerAnimationStatus::IdleAttack)
    Animate(PlayerAnimationStatus::RunAttack, "Atk");
}

// Shares the Idle status with PlayIdleAnimation, so right after one of them the other fires
// nothing.
void CharacterControl::PlayIdleHandUpAnimation() {
  if (animationStatus != PlayerAnimationStatus::Idle)
    Animate(PlayerAnimationStatus::Idle, "IdleHandUp");
}

void CharacterControl::PlayDieAnimation() {
  if (animationStatus != PlayerAnimationStatus::Die) Animate(PlayerAnimationStatus::Die, "Death");
}

// Leaves animationStatus as it was and has no guard, so each call fires the trigger.
void CharacterControl::PlayCompleteAnimation() {
  if (animator) animator->SetTrigger("Dance");
}

void CharacterControl::PlayIdleAnimation() {
  if (animationStatus != PlayerAnimationStatus::Idle) Animate(PlayerAnimationStatus::Idle, "Idle");
}

}  // namespace fuseway
