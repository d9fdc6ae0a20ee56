// A bomb on the road, then on the runner's back, then (if the runner dies) a falling body that
// bursts on the ground. See pick_bomb.h.
#include "bombs/pick_bomb.h"

#include "data/g.h"
#include "ui/audio_manager.h"

namespace fuseway {

void PickBomb::Reflect(fw::TypeBuilder<PickBomb>& t) {
  t.Field("m_objExplosionFx", &PickBomb::m_objExplosionFx)
      .Field("m_objModle", &PickBomb::m_objModle)
      .Field("m_animator", &PickBomb::m_animator)
      .Field("m_rdRender", &PickBomb::m_rdRender)
      .Field("m_collider", &PickBomb::m_collider)
      .Field("m_rigidbody", &PickBomb::m_rigidbody)
      .Field("m_bIsActive", &PickBomb::m_bIsActive)
      .Field("m_bIsFever", &PickBomb::m_bIsFever)
      .Op("PickUp", &PickBomb::PickUp)
      .Op("Active", &PickBomb::Active)
      .Op("FeverAnimation", &PickBomb::FeverAnimation)
      .Op("StopFever", &PickBomb::StopFever);
}

void PickBomb::OnCreate() {
  m_collider = GetComponent<fw::Collider>();
}

void PickBomb::PickUp() {
  if (AudioManager::instance) AudioManager::instance->Pick();
  if (fw::GameObject* model = m_objModle.get()) {
    fw::Transform& m = model->transform();
    m.SetLocalRotation(fw::Quaternion::identity());
    if (m.childCount() > 0) {
      fw::Transform& body = m.GetChild(0);
      body.SetLocalRotation(fw::Quaternion::identity());
      body.SetLocalPosition({0, -0.24f, 0});
    }
  }
  if (m_animator) m_animator->SetEnabled(false);
  if (m_collider) m_collider->SetEnabled(false);
}

std::shared_ptr<fw::Material> PickBomb::GetMaterial(int index) {
  if (!m_rdRender || index != 0) return nullptr;
  m_rdRender->material();  // this bomb's own instance from here on
  return m_rdRender->sharedMaterial();
}

void PickBomb::SetMaterial(int index, std::shared_ptr<fw::Material> material) {
  if (!m_rdRender || index != 0 || !material) return;
  m_rdRender->SetSharedMaterial(std::move(material));
}

void PickBomb::Active() {
  // No longer a pickup: its trigger comes back on right behind the runner, whose pickup contact
  // would otherwise collect it again, dead or not.
  gameObject().tag = "Untagged";
  if (m_collider) m_collider->SetEnabled(true);
  gameObject().SetActive(true);
  fw::Rigidbody* body = GetComponent<fw::Rigidbody>();
  if (!body) body = &gameObject().AddComponent<fw::Rigidbody>();
  m_rigidbody = body;
  auto& random = engine().random();
  const float x = random.Range(-1.0f, 1.0f);
  const float y = random.Range(0.5f, 1.0f);
  const float z = random.Range(-1.0f, 1.0f);
  body->AddForce(fw::Vector3(x, y, z) * 100.0f, fw::ForceMode::Force);
  m_bIsActive = true;
}

void PickBomb::OnTriggerEnter(fw::Collider& other) {
  if (!other.gameObject().CompareTag(Tag::Ground) || !m_bIsActive) return;
  if (m_objExplosionFx) m_objExplosionFx->SetActive(true);
  if (m_objModle) m_objModle->SetActive(false);
  if (m_rigidbody) {
    m_rigidbody->isKinematic = true;
    m_rigidbody->velocity = fw::Vector3::zero();
    m_rigidbody->angularVelocity = fw::Vector3::zero();
  }
}

void PickBomb::FeverAnimation() {
  m_bIsFever = true;
  StartRoutine(ColorAnimation());
}

void PickBomb::StopFever() {
  m_bIsFever = false;
}

fw::Routine PickBomb::ColorAnimation() {
  const fw::Color black(0, 0, 0, 1);
  const fw::Color red(1, 0, 0, 1);
  constexpr float kHalf = 0.2f;
  // The bomb's own instance, taken once: the pulse is this bomb's alone.
  fw::Material* material = m_rdRender ? &m_rdRender->material() : nullptr;
  auto set = [&](fw::Color c) {
    if (material && m_rdRender) material->SetColor(fw::Material::kEmissionColor, c);
  };
  while (m_bIsFever) {
    for (float timer = 0; timer < kHalf;) {
      timer += engine().time().deltaTime;
      set(fw::Color::Lerp(black, red, timer / kHalf));
      co_await fw::WaitForEndOfFrame();
    }
    for (float timer = 0; timer < kHalf;) {
      timer += engine().time().deltaTime;
      set(fw::Color::Lerp(red, black, timer / kHalf));
      co_await fw::WaitForEndOfFrame();
    }
  }
  set(black);
}

}  // namespace fuseway
