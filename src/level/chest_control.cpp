/*
 * Opens the chest once, from a bomb hit or from a timer that runs while the chest is active and
 * shut. Both ways end in Open, whose isOpen guard lets the lid trigger, the target's win call and
 * the reward happen a single time. The trigger handler and the timer both wait for isActive.
 */
#include "level/chest_control.h"

#include "bombs/fly_bomb.h"
#include "data/g.h"
#include "flow/game_manager.h"
#include "level/target_control.h"
#include "platform/anim/anim.h"
#include "platform/physics/physics.h"
#include "platform/tween/tween.h"

namespace fuseway {

void ChestControl::Reflect(fw::TypeBuilder<ChestControl>& t) {
  t.Field("m_fx", &ChestControl::fx)
      .Field("m_animator", &ChestControl::animator)
      .Field("m_iMaxHealth", &ChestControl::maxHealth)
      .Field("m_iCurrentDamage", &ChestControl::currentDamage)
      .Field("target", &ChestControl::target)
      .Field("m_bIsActive", &ChestControl::isActive)
      .Field("m_bIsOpen", &ChestControl::isOpen)
      .Field("m_fOpenTimer", &ChestControl::openTimer)
      .Field("m_fOpenDurtion", &ChestControl::openDuration)
      .Op("Active", &ChestControl::Active)
      .Op("Attack", &ChestControl::Attack)
      .Op("Open", &ChestControl::Open);
}

void ChestControl::OnCreate() {
  // With 1 set here, the first hit takes currentDamage from 0 to 1 and meets the test in Attack.
  maxHealth = 1;
  openDuration = 1;
  animator = GetComponent<fw::Animator>();
  if (fw::Animator* a = animator.get()) a->SetEnabled(false);
  target = gameObject().GetComponentInParent<TargetControl>();
}

void ChestControl::OnFrame() {
  if (!isActive || isOpen) return;
  openTimer += engine().time().deltaTime;
  if (openTimer > openDuration) {
    openTimer = 0;
    Open();
  }
}

void ChestControl::OnTriggerEnter(fw::Collider& other) {
  if (!isActive || !other.gameObject().CompareTag(Tag::FlyBomb)) return;
  if (auto* bomb = other.gameObject().GetComponent<FlyBomb>()) bomb->Bomb();
  Attack();
}

void ChestControl::Attack() {
  if (fw::GameObject* effect = fx.get())
    engine().Instantiate(*effect, &transform()).SetActive(true);
  ++currentDamage;
  auto& tweens = fw::Tweens::Of(engine());
  // Finishes a shake still under way, so that the next one starts from the rest position and quick
  // hits do not add up to a drift.
  tweens.CompleteTweensOf(transform());
  tweens.ShakePosition(transform(), 0.03f, 0.3f, 3, 90, false, true);
  if (currentDamage == maxHealth) Open();
}

void ChestControl::Open() {
  if (isOpen) return;
  // Set before the calls below, so that a call back into Open returns at once.
  isOpen = true;
  // Enabling starts the machine in its shut state; the trigger is what swings the lid.
  if (fw::Animator* a = animator.get()) {
    a->SetEnabled(true);
    a->SetTrigger("Open");
  }
  if (TargetControl* t = target.get()) t->EndShootWin();
  // The win's coins burst from the open chest towards the counter.
  if (GameManager::instance)
    GameManager::instance->PayReward(transform().position() + fw::Vector3(0, 1, 0));
}

}  // namespace fuseway
