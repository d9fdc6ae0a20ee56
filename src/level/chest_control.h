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
  fw::Ref<fw::GameObject> m_fx;

  // Kept at run time.
  fw::Ref<fw::Animator> m_animator;
  int m_iMaxHealth = 1;
  int m_iCurrentDamage = 0;
  fw::Ref<TargetControl> target;
  bool m_bIsActive = false;
  bool m_bIsOpen = false;
  float m_fOpenTimer = 0;
  float m_fOpenDurtion = 1;

  static void Reflect(fw::TypeBuilder<ChestControl>& t);

  void OnCreate() override;
  void OnFrame() override;
  void OnTriggerEnter(fw::Collider& other) override;

  void Active() { m_bIsActive = true; }
  void Attack();
  void Open();
};

}  // namespace fuseway
