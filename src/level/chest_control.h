// The chest at the end of the finish. Once made ready for the end shot it takes bomb hits (a hit
// effect and a shake each) and opens at the first one, or by itself a second after it was made
// ready. Opening turns its animator on (off until then, so nothing plays early) and fires "Open",
// which swings the lid, and tells the target, which starts the win.
// Rules it keeps:
//  - It opens once; later hits still shake it and spawn the effect but start no second win.
//  - Bombs that arrive before it is made ready pass without effect on it.
#pragma once

#include "platform/core.h"

namespace fw {
class Animator;
class Collider;
}  // namespace fw

namespace fuseway {

class TargetControl;

class ChestControl final : public fw::Component {
  FW_COMPONENT(ChestControl)
 public:
  // Set by the level designer.
  fw::Ref<fw::GameObject> fx;

  // Kept at run time.
  fw::Ref<fw::Animator> animator;
  int maxHealth = 1;
  int currentDamage = 0;
  fw::Ref<TargetControl> target;
  bool isActive = false;
  bool isOpen = false;
  float openTimer = 0;
  float openDuration = 1;

  static void Reflect(fw::TypeBuilder<ChestControl>& t);

  void OnCreate() override;
  void OnFrame() override;
  void OnTriggerEnter(fw::Collider& other) override;

  void Active() { isActive = true; }
  void Attack();
  void Open();
};

}  // namespace fuseway
