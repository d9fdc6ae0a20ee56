/*
 * Holds the attack hooks exposed by name and passes the throw on to the CharacterControl found at
 * creation on this object or above it.
 */
#include "character/animation_event.h"

#include "character/character_control.h"

namespace fuseway {

void AnimationEvent::Reflect(fw::TypeBuilder<AnimationEvent>& t) {
  t.Field("m_bIsCanAttack", &AnimationEvent::canAttack)
      .Field("m_tShootMassage", &AnimationEvent::shootMessage)
      .Field("character", &AnimationEvent::character)
      .Op("StartAttack", &AnimationEvent::StartAttack)
      .Op("ShootBomb", &AnimationEvent::ShootBomb)
      .Op("EndAttack", &AnimationEvent::EndAttack);
}

void AnimationEvent::OnCreate() {
  canAttack = true;
  character = gameObject().GetComponentInParent<CharacterControl>();
}

void AnimationEvent::StartAttack() {
  if (canAttack) canAttack = false;
}

// Without a character nothing is thrown; otherwise shootMessage goes along as the argument.
void AnimationEvent::ShootBomb() {
  if (character) character->ShootBomb(shootMessage.get());
}

}  // namespace fuseway
