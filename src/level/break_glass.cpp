#include "level/break_glass.h"

#include "bombs/fly_bomb.h"
#include "data/g.h"
#include "level/debris.h"
#include "level/target_control.h"
#include "platform/fracture/fracture.h"
#include "platform/physics/physics.h"

namespace fuseway {

void BreakGlass::Reflect(fw::TypeBuilder<BreakGlass>& t) {
  t.Field("m_fracture", &BreakGlass::m_fracture)
      .Field("m_bombFx", &BreakGlass::m_bombFx)
      .Field("m_objModle", &BreakGlass::m_objModle)
      .Field("m_tExplosionPoint", &BreakGlass::m_tExplosionPoint)
      .Field("target", &BreakGlass::target)
      .Field("m_bIsBroken", &BreakGlass::m_bIsBroken)
      .Op("Explosion", &BreakGlass::Explosion);
}

void BreakGlass::OnCreate() {
  target = gameObject().GetComponentInParent<TargetControl>();
}

void BreakGlass::OnFirstFrame() {
  if (fw::GameObject* fx = m_bombFx.get()) fx->SetActive(false);
}

void BreakGlass::OnTriggerEnter(fw::Collider& other) {
  if (!other.gameObject().CompareTag(Tag::FlyBomb)) return;
  if (auto* bomb = other.gameObject().GetComponent<FlyBomb>()) bomb->Bomb();
  Explosion();
}

void BreakGlass::Explosion() {
  if (m_bIsBroken) return;
  m_bIsBroken = true;
  if (fw::GameObject* fx = m_bombFx.get()) fx->SetActive(true);
  fw::GlassFracture* fracture = m_fracture.get();
  if (fracture) {
    for (fw::Collider* c : fracture->gameObject().GetComponents<fw::Collider>())
      c->SetEnabled(false);
    fracture->Initialize();
    for (const fw::Ref<fw::GameObject>& shard : fracture->shards)
      if (fw::GameObject* g = shard.get()) g->AddComponent<Debris>();
  }
  const fw::Vector3 centre =
      m_tExplosionPoint ? m_tExplosionPoint->position() : transform().position();
  for (fw::Collider* c : fw::Physics::Of(engine()).OverlapSphere(centre, 10, 1 << kShardLayer)) {
    fw::Rigidbody* body = c->attachedRigidbody();
    if (!body) continue;
    body->mass = 0.2f;
    body->AddExplosionForce(150, centre, 10, 0, fw::ForceMode::Force);
  }
  if (TargetControl* t = target.get()) t->BreakGlass();
  if (fw::GameObject* model = m_objModle.get()) model->SetActive(false);
}

}  // namespace fuseway
