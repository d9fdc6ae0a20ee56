// A bomb lying on the road. The runner picks it up by running into its trigger volume; from then on
// the bomb stack owns it (placement, scale, the shared body material). When the runner dies the
// stack drops every carried bomb: each becomes a falling body with a random push and bursts where
// it meets the ground, and stays there, untagged: a dropped bomb is no pickup. A bomb never returns
// to the road.
#pragma once

#include <memory>

#include "platform/anim/anim.h"
#include "platform/core.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"

namespace fuseway {

class PickBomb final : public fw::Component {
  FW_COMPONENT(PickBomb)
 public:
  // Set by the level designer.
  fw::Ref<fw::GameObject> explosionFx;
  fw::Ref<fw::GameObject> model;
  fw::Ref<fw::Animator> animator;
  fw::Ref<fw::MeshRenderer> meshRenderer;

  // Run-time state.
  fw::Ref<fw::Collider> collider;
  fw::Ref<fw::Rigidbody> rigidbody;
  bool isActive = false;
  bool isFever = false;

  static void Reflect(fw::TypeBuilder<PickBomb>& t);

  void OnCreate() override;
  void OnTriggerEnter(fw::Collider& other) override;

  /// The runner touched it: the model settles for carrying and the bomb cannot be picked twice.
  void PickUp();
  /// The material in that slot of the body renderer, as this bomb's own instance; null when the
  /// bomb has no renderer or no such slot (a renderer has one slot, 0).
  [[nodiscard]] std::shared_ptr<fw::Material> GetMaterial(int index);
  /// Draws the body with `material` in that slot, shared with whoever else holds it.
  void SetMaterial(int index, std::shared_ptr<fw::Material> material);
  /// Drops a carried bomb: visible again, a physics body with a random push, bursts on "Ground".
  void Active();
  /// Starts the red glow pulse; it keeps going until StopFever, finishing its cycle.
  void FeverAnimation();
  void StopFever();

 private:
  fw::Routine ColorAnimation();
};

}  // namespace fuseway
