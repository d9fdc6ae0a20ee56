#include "level/road_wall.h"

#include <algorithm>
#include <string>

#include "camera/camera_manager.h"
#include "level/debris.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"

namespace fuseway {

namespace {
constexpr const char* kBoxTemplate = "Items/box";
}

void RoadWall::Reflect(fw::TypeBuilder<RoadWall>& t) {
  t.Field("m_showText", &RoadWall::m_showText)
      .Field("m_tBoxsParent", &RoadWall::m_tBoxsParent)
      .Field("m_objFx", &RoadWall::m_objFx)
      .Field("m_iMaxHealth", &RoadWall::m_iMaxHealth)
      .Within(0, kMaxBoxes, "a box count from 0 to " + std::to_string(kMaxBoxes))
      .Field("m_cMaterialColors", &RoadWall::m_cMaterialColors)
      .Field("m_fCubeInterval", &RoadWall::m_fCubeInterval)
      .Field("m_fCheckAreaX", &RoadWall::m_fCheckAreaX)
      .Field("m_objBoxTemplate", &RoadWall::m_objBoxTemplate)
      .Field("m_iMaxCubeCount", &RoadWall::m_iMaxCubeCount)
      .Field("m_iCurrentCount", &RoadWall::m_iCurrentCount)
      .Field("m_iCurrentActual", &RoadWall::m_iCurrentActual)
      .Field("m_boxList", &RoadWall::m_boxList)
      .Field("m_boxPositionList", &RoadWall::m_boxPositionList)
      .Op("Clear", &RoadWall::Clear)
      .Op("SpawnerBoxs", &RoadWall::SpawnerBoxs)
      .Op("UpdateMaterialColor", &RoadWall::UpdateMaterialColor)
      .Op("ReduceCount", &RoadWall::ReduceCount)
      .Op("ReduceAll", &RoadWall::ReduceAll)
      .Op("SetWallAphla", &RoadWall::SetWallAphla)
      .Op("ActiveExplosion", &RoadWall::ActiveExplosion);
}

void RoadWall::OnCreate() {
  // The fixed numbers are the wall's own; a scene cannot change them.
  m_fCubeInterval = 1.2f;
  m_fCheckAreaX = 1.2f;
  m_iCurrentActual = 0;
  fw::Result<fw::GameObject&> box = engine().resources().LoadTemplate(kBoxTemplate);
  m_objBoxTemplate = box.ok() ? &*box : nullptr;
}

void RoadWall::OnFirstFrame() {
  m_boxList.clear();
  m_boxPositionList.clear();
  // Data outside 0..kMaxBoxes is refused when it is read; a count set otherwise is held to it
  // (none for a negative one: an open wall keeps the invariants).
  m_iMaxCubeCount = std::clamp(m_iMaxHealth, 0, kMaxBoxes);
  if (fw::GameObject* fx = m_objFx.get()) fx->SetActive(false);
  Clear();
  SpawnerBoxs();
  m_iCurrentCount = m_iMaxCubeCount;
  if (fw::GameObject* fx = m_objFx.get()) ShareMaterial(*fx);
  UpdateMaterialColor();
}

void RoadWall::ShareMaterial(fw::GameObject& fx) {
  if (!m_mtCurrentMaterial) return;
  for (fw::Transform* child : fx.transform().children())
    if (auto* r = child->gameObject().GetComponent<fw::MeshRenderer>())
      r->SetSharedMaterial(m_mtCurrentMaterial);
}

void RoadWall::Clear() {
  fw::Transform* parent = m_tBoxsParent.get();
  if (!parent) return;
  for (fw::Transform* child : parent->children()) engine().DestroyAtFrameEnd(child->gameObject());
}

void RoadWall::SpawnerBoxs() {
  if (fw::Text* label = m_showText.get()) label->text = std::to_string(m_iMaxHealth);
  fw::Transform* parent = m_tBoxsParent.get();
  fw::GameObject* box = m_objBoxTemplate.get();
  if (!parent || !box) {
    if (!box && m_iMaxCubeCount > 0)
      fw::Log::Error("level: wall '" + gameObject().path() + "' has no box template '" +
                     kBoxTemplate + "'; it stands with no boxes");
    if (!parent && m_iMaxCubeCount > 0)
      fw::Log::Error("level: wall '" + gameObject().path() +
                     "' has no m_tBoxsParent; it stands with no boxes");
    // Nothing to knock out: the wall counts as open rather than blocking a strip it cannot show.
    m_iMaxCubeCount = 0;
    return;
  }
  for (int i = 0; i < m_iMaxCubeCount; ++i) {
    const fw::Vector3 local{0, m_fCubeInterval * static_cast<float>(i), 0};
    fw::GameObject& copy = engine().Instantiate(*box, parent);
    copy.transform().SetLocalPosition(local);
    copy.name = "box " + std::to_string(i + 1);
    if (auto* r = copy.GetComponent<fw::MeshRenderer>()) {
      if (!m_mtCurrentMaterial) {
        r->material();
        m_mtCurrentMaterial = r->sharedMaterial();
      }
      r->SetSharedMaterial(m_mtCurrentMaterial);
    }
    m_boxPositionList.push_back(local);
    m_boxList.emplace_back(copy.transform());
  }
}

void RoadWall::UpdateMaterialColor() {
  if (!m_mtCurrentMaterial || m_cMaterialColors.empty()) return;
  const int left = m_iMaxCubeCount - m_iCurrentActual;
  const int last = static_cast<int>(m_cMaterialColors.size()) - 1;
  const int index = fw::Mathf::Clamp(fw::Mathf::Clamp(left - 2, 0, 5), 0, last);
  m_mtCurrentMaterial->SetColor(fw::Material::kBaseColor,
                                m_cMaterialColors[static_cast<size_t>(index)]);
}

fw::Transform* RoadWall::GetBombPoint() {
  return m_iCurrentCount > 0 ? &transform() : nullptr;
}

void RoadWall::ReduceCount() {
  if (m_iCurrentCount > 0) --m_iCurrentCount;
}

void RoadWall::BombReduceCube(fw::Transform* /*target*/) {
  if (CameraManager* director = CameraManager::instance.get()) director->CameraShake();
  if (fw::GameObject* fx = m_objFx.get()) {
    fw::GameObject& copy = engine().Instantiate(*fx, &transform());
    ShareMaterial(copy);  // copies make their own materials; the column's colour must reach them
    copy.SetActive(true);
  }
  if (m_iCurrentActual >= m_iMaxCubeCount) return;  // opened under a bomb still in flight
  if (fw::Transform* box = m_boxList[static_cast<size_t>(m_iCurrentActual)].get())
    box->gameObject().SetActive(false);
  ++m_iCurrentActual;
  if (m_iCurrentCount > m_iMaxCubeCount - m_iCurrentActual)
    m_iCurrentCount = m_iMaxCubeCount - m_iCurrentActual;
  if (fw::Text* label = m_showText.get())
    label->text = std::to_string(m_iMaxCubeCount - m_iCurrentActual);
  UpdateMaterialColor();
  StartRoutine(UpdateBoxPosition());
}

bool RoadWall::IsInAreaX(float xvalue, float offsetArea) const {
  const float wallX = transform().position().x;
  const float half = m_fCheckAreaX * 0.5f + offsetArea;
  return wallX - half < xvalue && xvalue <= wallX + half;
}

void RoadWall::ReduceAll() {
  m_iCurrentCount = 0;
  m_iCurrentActual = m_iMaxCubeCount;
}

void RoadWall::SetWallAphla(float value) {
  if (m_iMaxCubeCount != m_iCurrentActual) StartRoutine(WallAphlaAnimation(value));
}

fw::Routine RoadWall::WallAphlaAnimation(float targetValue) {
  const float duration = 0.5f;
  float timer = 0;
  if (!m_mtCurrentMaterial) co_return;
  const std::shared_ptr<fw::Material> material = m_mtCurrentMaterial;
  const fw::Color start = material->GetColor(fw::Material::kBaseColor);
  while (timer < duration) {
    timer += engine().time().deltaTime;
    material->SetColor(
        fw::Material::kBaseColor,
        {start.r, start.g, start.b, fw::Mathf::Lerp(start.a, targetValue, timer / duration)});
    co_await fw::WaitForEndOfFrame();
  }
  material->SetColor(fw::Material::kBaseColor, {start.r, start.g, start.b, targetValue});
}

fw::Routine RoadWall::UpdateBoxPosition() {
  auto& tweens = fw::Tweens::Of(engine());
  const int first = m_iCurrentActual;
  size_t slot = 0;
  for (int i = first; i < m_iMaxCubeCount; ++i) {
    fw::Transform* box = m_boxList[static_cast<size_t>(i)].get();
    if (box && slot < m_boxPositionList.size()) {
      tweens.KillTweensOf(*box);
      tweens.LocalMoveY(*box, m_boxPositionList[slot].y, 0.1f);
    }
    ++slot;
    co_await fw::WaitForSeconds(0.05f);
  }
}

void RoadWall::ActiveExplosion() {
  for (const fw::Ref<fw::Transform>& ref : m_boxList) {
    fw::Transform* box = ref.get();
    if (!box) continue;
    fw::GameObject& g = box->gameObject();
    if (auto* collider = g.GetComponent<fw::BoxCollider>()) collider->SetEnabled(true);
    fw::Rigidbody* body = g.GetComponent<fw::Rigidbody>();
    if (!body) body = &g.AddComponent<fw::Rigidbody>();
    body->mass = 0.2f;
    if (!g.GetComponent<Debris>()) g.AddComponent<Debris>();  // loose now: gone once passed
  }
}

}  // namespace fuseway
