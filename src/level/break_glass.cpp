/*
 * Breaks a glass pane when a flying bomb enters its trigger, or when the Explosion operation is
 * called. The pane is split into shards, the shards are pushed outwards, and the parent target is
 * told. The isBroken flag makes this happen once.
 */
#include "level/break_glass.h"

#include "bombs/fly_bomb.h"
#include "data/g.h"
#include "level/debris.h"
#include "level/target_control.h"
#include "platform/fracture/fracture.h"
#include "platform/physics/physics.h"

namespace fuseway {

void BreakGlass::Reflect(fw::TypeBuilder<BreakGlass>& t) {
  t.Field("m_fracture", &BreakGlass::fracture)
      .Field("m_bombFx", &BreakGlass::bombFx)
      .Field("m_objModle", &BreakGlass::model)
      .Field("m_tExplosionPoint", &BreakGlass::explosionPoint)
      .Field("target", &BreakGlass::target)
      .Field("m_bIsBroken", &BreakGlass::isBroken)
      .Op("Explosion", &BreakGlass::Explosion);
}

void BreakGlass::OnCreate() {
  target = gameObject().GetComponentInParent<TargetControl>();
}

void BreakGlass::OnFirstFrame() {
  if (fw::GameObject* fx = bombFx.get()) fx->SetActive(false);
}

void BreakGlass::OnTriggerEnter(fw::Collider& other) {
  if (!other.gameObject().CompareTag(Tag::FlyBomb)) return;
  // An object with the tag but no FlyBomb component still breaks the glass.
  if (auto* bomb = other.gameObject().GetComponent<FlyBomb>()) bomb->Bomb();
  Explosion();
}

void BreakGlass::Explosion() {
  if (isBroken) return;
  isBroken = true;
  if (fw::GameObject* fx = bombFx.get()) fx->SetActive(true);
  if (fw::GlassFracture* pane = fracture.get()) {
    // The whole pane stops colliding before it is split, so it cannot block its own shards.
    for (fw::Collider* c : pane->gameObject().GetComponents<fw::Collider>()) c->SetEnabled(false);
    pane->Initialize();
    for (const fw::Ref<fw::GameObject>& shard : pane->shards)
      if (fw::GameObject* g = shard.get()) g->AddComponent<Debris>();
  }
  // Without an explosion point the blast is centred on this object.
  const fw::Vector3 centre = explosionPoint ? explosionPoint->position() : transform().position();
  for (fw::Collider* c : fw::Physics::Of(engine()).OverlapSphere(centre, 10, 1 << kShardLayer)) {
    fw::Rigidbody* body = c->attachedRigidbody();
    if (!body) continue;
    // Set before the push, since the same force moves a lighter body more: 150 on a mass of 0.2 is
    // an acceleration of 750 before any falloff.
    body->mass = 0.2f;
    body->AddExplosionForce(150, centre, 10, 0, fw::ForceMode::Force);
  }
  if (TargetControl* t = target.get()) t->BreakGlass();
  if (fw::GameObject* shape = model.get()) shape->SetActive(false);
}

}  // namespace fuseway
