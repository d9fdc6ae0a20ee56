// One glass pane of the finish. A flying bomb that touches the intact pane bursts there, and the
// pane shatters: its effect plays, its collider goes off, the fracture splits it into shard bodies
// that a blast throws away from the explosion point, its model hides and the target counts it.
// Rules it keeps:
//  - The contact is heard on the pane's own collider, the one the break disables, so a pane counts
//    once however many bombs reach it.
//  - Only bodies on physics layer 10 near the pane are thrown; other layers are left alone.
#pragma once

#include "platform/core.h"

namespace fw {
class Collider;
class GlassFracture;
}  // namespace fw

namespace fuseway {

class TargetControl;

class BreakGlass final : public fw::Component {
  FW_COMPONENT(BreakGlass)
 public:
  static constexpr int kShardLayer = 10;

  // Set by the level designer.
  fw::Ref<fw::GlassFracture> fracture;
  fw::Ref<fw::GameObject> bombFx;
  fw::Ref<fw::GameObject> model;
  fw::Ref<fw::Transform> explosionPoint;

  // Kept at run time.
  fw::Ref<TargetControl> target;
  bool isBroken = false;

  static void Reflect(fw::TypeBuilder<BreakGlass>& t);

  void OnCreate() override;
  void OnFirstFrame() override;
  void OnTriggerEnter(fw::Collider& other) override;

  void Explosion();
};

}  // namespace fuseway
