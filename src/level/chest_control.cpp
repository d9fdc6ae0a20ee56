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
  t.Field("m_fx", &ChestControl::m_fx)
      .Field("m_animator", &ChestControl::m_animator)
      .Field("m_iMaxHealth", &ChestControl::m_iMaxHealth)
      .Field("m_iCurrentDamage", &ChestControl::m_iCurrentDamage)
      .Field("target", &ChestControl::target)
      .Field("m_bIsActive", &ChestControl::m_bIsActive)
      .Field("m_bIsOpen", &ChestControl::m_bIsOpen)
      .Field("m_fOpenTimer", &ChestControl::m_fOpenTimer)
      .Field("m_fOpenDurtion", &ChestControl::m_fOpenDurtion)
      .Op("Active", &ChestControl::Active)
      .Op("Attack", &ChestControl::Attack)
      .Op("Open", &ChestControl::Open);
}

void ChestControl::OnCreate() {
  m_iMaxHealth = 1;
  m_fOpenDurtion = 1;
  m_animator = GetComponent<fw::Animator>();
  if (fw::Animator* a = m_animator.get()) a->SetEnabled(false);
  target = gameObject().GetComponentInParent<TargetControl>();
}

void ChestControl::OnFrame() {
  if (!m_bIsActive || m_bIsOpen) return;
  m_fOpenTimer += engine().time().deltaTime;
  if (m_fOpenTimer > m_fOpenDurtion) {
    m_fOpenTimer = 0;
    Open();
  }
}

void ChestControl::OnTriggerEnter(fw::Collider& other) {
  if (!m_bIsActive || !other.gameObject().CompareTag(Tag::FlyBomb)) return;
  if (auto* bomb = other.gameObject().GetComponent<FlyBomb>()) bomb->Bomb();
  Attack();
}

void ChestControl::Attack() {
  if (fw::GameObject* fx = m_fx.get()) engine().Instantiate(*fx, &transform()).SetActive(true);
  ++m_iCurrentDamage;
  auto& tweens = fw::Tweens::Of(engine());
  tweens.CompleteTweensOf(transform());
  tweens.ShakePosition(transform(), 0.03f, 0.3f, 3, 90, false, true);
  if (m_iCurrentDamage == m_iMaxHealth) Open();
}

void ChestControl::Open() {
  if (m_bIsOpen) return;
  m_bIsOpen = true;
  // Enabling starts the machine in its shut state; the trigger is what swings the lid.
  if (fw::Animator* a = m_animator.get()) {
    a->SetEnabled(true);
    a->SetTrigger("Open");
  }
  if (TargetControl* t = target.get()) t->EndShootWin();
  // The win's coins burst from the open chest towards the counter.
  if (GameManager::instance)
    GameManager::instance->PayReward(transform().position() + fw::Vector3(0, 1, 0));
}

}  // namespace fuseway
