// A bomb on the road, then on the runner's back, then (if the runner dies) a falling body that
// bursts on the ground. See pick_bomb.h.
#include "bombs/pick_bomb.h"

#include "data/g.h"
#include "ui/audio_manager.h"

namespace fuseway {

void PickBomb::Reflect(fw::TypeBuilder<PickBomb>& t) {
  t.Field("m_objExplosionFx", &PickBomb::explosionFx)
      .Field("m_objModle", &PickBomb::model)
      .Field("m_animator", &PickBomb::animator)
      .Field("m_rdRender", &PickBomb::meshRenderer)
      .Field("m_collider", &PickBomb::collider)
      .Field("m_rigidbody", &PickBomb::rigidbody)
      .Field("m_bIsActive", &PickBomb::isActive)
      .Field("m_bIsFever", &PickBomb::isFever)
      .Op("PickUp", &PickBomb::PickUp)
      .Op("Active", &PickBomb::Active)
      .Op("FeverAnimation", &PickBomb::FeverAnimation)
      .Op("StopFever", &PickBomb::StopFever);
}

void PickBomb::OnCreate() {
  collider = GetComponent<fw::Collider>();
}

void PickBomb::PickUp() {
  if (AudioManager::instance) AudioManager::instance->Pick();
  if (fw::GameObject* shape = model.get()) {
    fw::Transform& m = shape->transform();
    m.SetLocalRotation(fw::Quaternion::identity());
    if (m.childCount() > 0) {
      fw::Transform& body = m.GetChild(0);
      body.SetLocalRotation(fw::Quaternion::identity());
      body.SetLocalPosition({0, -0.24f, 0});
    }
  }
  if (animator) animator->SetEnabled(false);
  if (collider) collider->SetEnabled(false);
}

std::shared_ptr<fw::Material> PickBomb::GetMaterial(int index) {
  if (!meshRenderer || index != 0) return nullptr;
  meshRenderer->material();  // this bomb's own instance from here on
  return meshRenderer->sharedMaterial();
}

void PickBomb::SetMaterial(int index, std::shared_ptr<fw::Material> material) {
  if (!meshRenderer || index != 0 || !material) return;
  meshRenderer->SetSharedMaterial(std::move(material));
}

void PickBomb::Active() {
  // No longer a pickup: its trigger comes back on right behind the runner, whose pickup contact
  // would otherwise collect it again, dead or not.
  gameObject().tag = "Untagged";
  if (collider) collider->SetEnabled(true);
  gameObject().SetActive(true);
  fw::Rigidbody* body = GetComponent<fw::Rigidbody>();
  if (!body) body = &gameObject().AddComponent<fw::Rigidbody>();
  rigidbody = body;
  auto& random = engine().random();
  const float x = random.Range(-1.0f, 1.0f);
  const float y = random.Range(0.5f, 1.0f);
  const float z = random.Range(-1.0f, 1.0f);
  body->AddForce(fw::Vector3(x, y, z) * 100.0f, fw::ForceMode::Force);
  isActive = true;
}

void PickBomb::OnTriggerEnter(fw::Collider& other) {
  if (!other.gameObject().CompareTag(Tag::Ground) || !isActive) return;
  if (explosionFx) explosionFx->SetActive(true);
  if (model) model->SetActive(false);
  if (rigidbody) {
    rigidbody->isKinematic = true;
    rigidbody->velocity = fw::Vector3::zero();
    rigidbody->angularVelocity = fw::Vector3::zero();
  }
}

void PickBomb::FeverAnimation() {
  isFever = true;
  StartRoutine(ColorAnimation());
}

void PickBomb::StopFever() {
  isFever = false;
}

fw::Routine PickBomb::ColorAnimation() {
  const fw::Color black(0, 0, 0, 1);
  const fw::Color red(1, 0, 0, 1);
  constexpr float kHalf = 0.2f;
  // The bomb's own instance, taken once: the pulse is this bomb's alone.
  fw::Material* material = meshRenderer ? &meshRenderer->material() : nullptr;
  auto set = [&](fw::Color c) {
    if (material && meshRenderer) material->SetColor(fw::Material::kEmissionColor, c);
  };
  while (isFever) {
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
