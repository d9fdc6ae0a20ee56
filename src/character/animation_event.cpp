#include "character/animation_event.h"

#include "character/character_control.h"

namespace fuseway {

void AnimationEvent::Reflect(fw::TypeBuilder<AnimationEvent>& t) {
  t.Field("m_bIsCanAttack", &AnimationEvent::m_bIsCanAttack)
      .Field("m_tShootMassage", &AnimationEvent::m_tShootMassage)
      .Field("character", &AnimationEvent::character)
      .Op("StartAttack", &AnimationEvent::StartAttack)
      .Op("ShootBomb", &AnimationEvent::ShootBomb)
      .Op("EndAttack", &AnimationEvent::EndAttack);
}

void AnimationEvent::OnCreate() {
  m_bIsCanAttack = true;
  character = gameObject().GetComponentInParent<CharacterControl>();
}

void AnimationEvent::StartAttack() {
  if (m_bIsCanAttack) m_bIsCanAttack = false;
}

void AnimationEvent::ShootBomb() {
  if (character) character->ShootBomb(m_tShootMassage.get());
}

}  // namespace fuseway
