// The finish target: the trigger at the head of the finish stretch, with the glass panes and the
// chest below it. It remembers the character that entered it, counts broken panes (each one speeds
// the character up, and the last one ends its automatic throwing), hands out the end shot's aim
// point, and reports the win when the chest opens.
// Rules it keeps:
//  - glasses and chest are gathered once, at the first frame, from active objects at or below
//    this one, in hierarchy order.
//  - currentBreak only grows; automatic throwing stops exactly when it reaches the pane count.
//  - With no character stored yet (a bomb can only break a pane after the character passed the
//    trigger, but data can be wrong) the count still advances and nothing is called.
#pragma once

#include <vector>

#include "platform/core.h"

namespace fw {
class Collider;
}

namespace fuseway {

class BreakGlass;
class ChestControl;
class CharacterControl;

class TargetControl final : public fw::Component {
  FW_COMPONENT(TargetControl)
 public:
  // Set by the level designer.
  fw::Ref<fw::Transform> endShootTarget;
  fw::Ref<fw::GameObject> celebrateFx;
  fw::Ref<fw::Collider> endPlaneCollider;

  // Kept at run time.
  std::vector<fw::Ref<fuseway::BreakGlass>> glasses;
  fw::Ref<ChestControl> chest;
  int currentBreak = 0;
  fw::Ref<CharacterControl> character;

  static void Reflect(fw::TypeBuilder<TargetControl>& t);

  void OnFirstFrame() override;
  void OnTriggerEnter(fw::Collider& other) override;

  void BreakGlass();
  void ActiveEndPlane();
  fw::Vector3 EndShootAim() const;
  void ActiveEndShoot();
  void EndShootWin();
  void ShowCelebrateFx();
};

}  // namespace fuseway
