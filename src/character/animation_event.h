// The relay on the runner's model that receives the attack clip's events: the start of the attack,
// the release of the bomb and the end of the attack. Its flag is the throw lock.
#pragma once

#include "platform/core.h"

namespace fuseway {

class CharacterControl;

class AnimationEvent final : public fw::Component {
  FW_COMPONENT(AnimationEvent)
 public:
  bool canAttack = true;
  fw::Ref<fw::Transform> shootMessage;
  fw::Ref<CharacterControl> character;

  static void Reflect(fw::TypeBuilder<AnimationEvent>& t);

  void OnCreate() override;
  void StartAttack();
  void ShootBomb();
  void EndAttack() { canAttack = true; }
};

}  // namespace fuseway
