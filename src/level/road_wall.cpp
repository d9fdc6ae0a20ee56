/*
 * Builds a column of boxes and opens it hit by hit, using two counters: currentCount falls when a
 * throw claims a box, currentActual rises when a bomb lands. Between the two a bomb is in flight,
 * so a wall can be fully claimed and still block. Boxes are hidden rather than removed, which
 * keeps boxList indices valid for the slide that follows each hit. The colour and the fade both
 * write to one shared material, which exists only after SpawnBoxes has met a box with a renderer.
 */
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
  t.Field("m_showText", &RoadWall::showText)
      .Field("m_tBoxsParent", &RoadWall::boxesParent)
      .Field("m_objFx", &RoadWall::fx)
      .Field("m_iMaxHealth", &RoadWall::maxHealth)
      .Within(0, kMaxBoxes, "a box count from 0 to " + std::to_string(kMaxBoxes))
      .Field("m_cMaterialColors", &RoadWall::materialColors)
      .Field("m_fCubeInterval", &RoadWall::cubeInterval)
      .Field("m_fCheckAreaX", &RoadWall::checkAreaX)
      .Field("m_objBoxTemplate", &RoadWall::boxTemplate)
      .Field("m_iMaxCubeCount", &RoadWall::maxCubeCount)
      .Field("m_iCurrentCount", &RoadWall::currentCount)
      .Field("m_iCurrentActual", &RoadWall::currentActual)
      .Field("m_boxList", &RoadWall::boxList)
      .Field("m_boxPositionList", &RoadWall::boxPositionList)
      .Op("Clear", &RoadWall::Clear)
      .Op("SpawnerBoxs", &RoadWall::SpawnBoxes)
      .Op("UpdateMaterialColor", &RoadWall::UpdateMaterialColor)
      .Op("ReduceCount", &RoadWall::ReduceCount)
      .Op("ReduceAll", &RoadWall::ReduceAll)
      .Op("SetWallAphla", &RoadWall::SetWallAlpha)
      .Op("ActiveExplosion", &RoadWall::ActiveExplosion);
}

void RoadWall::OnCreate() {
  // The fixed numbers are the wall's own; a scene cannot change them.
  cubeInterval = 1.2f;
  checkAreaX = 1.2f;
  currentActual = 0;
  // A failed load leaves the template null; SpawnBoxes reports it, and only if the wall was meant
  // to have boxes.
  fw::Result<fw::GameObject&> box = engine().resources().LoadTemplate(kBoxTemplate);
  boxTemplate = box.ok() ? &*box : nullptr;
}

// The order matters. Clear comes before SpawnBoxes, or it would remove the new boxes too.
// currentCount is taken afterwards because SpawnBoxes may set maxCubeCount to zero, and the effect
// can only receive the material once a box has supplied it.
void RoadWall::OnFirstFrame() {
  boxList.clear();
  boxPositionList.clear();
  // Data outside 0..kMaxBoxes is refused when it is read; a count set otherwise is held to it
  // (none for a negative one: an open wall keeps the invariants).
  maxCubeCount = std::clamp(maxHealth, 0, kMaxBoxes);
  // The effect object serves as a pattern: it stays inactive, and BombReduceCube activates a copy
  // for each hit.
  if (fw::GameObject* effect = fx.get()) effect->SetActive(false);
  Clear();
  SpawnBoxes();
  currentCount = maxCubeCount;
  if (fw::GameObject* effect = fx.get()) ShareMaterial(*effect);
  UpdateMaterialColor();
}

void RoadWall::ShareMaterial(fw::GameObject& effect) {
  if (!currentMaterial) return;
  for (fw::Transform* child : effect.transform().children())
    if (auto* r = child->gameObject().GetComponent<fw::MeshRenderer>())
      r->SetSharedMaterial(currentMaterial);
}

void RoadWall::Clear() {
  fw::Transform* parent = boxesParent.get();
  if (!parent) return;
  for (fw::Transform* child : parent->children()) engine().DestroyAtFrameEnd(child->gameObject());
}

void RoadWall::SpawnBoxes() {
  if (fw::Text* label = showText.get()) label->text = std::to_string(maxHealth);
  fw::Transform* parent = boxesParent.get();
  fw::GameObject* box = boxTemplate.get();
  if (!parent || !box) {
    if (!box && maxCubeCount > 0)
      fw::Log::Error("level: wall '" + gameObject().path() + "' has no box template '" +
                     kBoxTemplate + "'; it stands with no boxes");
    if (!parent && maxCubeCount > 0)
      fw::Log::Error("level: wall '" + gameObject().path() +
                     "' has no m_tBoxsParent; it stands with no boxes");
    // Nothing to knock out: the wall counts as open rather than blocking a strip it cannot show.
    maxCubeCount = 0;
    return;
  }
  for (int i = 0; i < maxCubeCount; ++i) {
    const fw::Vector3 local{0, cubeInterval * static_cast<float>(i), 0};
    fw::GameObject& copy = engine().Instantiate(*box, parent);
    copy.transform().SetLocalPosition(local);
    copy.name = "box " + std::to_string(i + 1);
    if (auto* r = copy.GetComponent<fw::MeshRenderer>()) {
      // The first box with a renderer supplies the material for the whole column. material() is
      // called for its effect on the renderer, so it must come before sharedMaterial() is read;
      // later boxes skip both calls.
      if (!currentMaterial) {
        r->material();
        currentMaterial = r->sharedMaterial();
      }
      r->SetSharedMaterial(currentMaterial);
    }
    // Both lists grow together, so index i is box i and its original slot. The slots stay fixed
    // while the boxes move down through them.
    boxPositionList.push_back(local);
    boxList.emplace_back(copy.transform());
  }
}

void RoadWall::UpdateMaterialColor() {
  if (!currentMaterial || materialColors.empty()) return;
  const int left = maxCubeCount - currentActual;
  const int last = static_cast<int>(materialColors.size()) - 1;
  // The inner clamp maps boxes left to steps 0 to 5, the outer one to the colours that exist. With
  // four colours, 10 left gives 8, then 5, then index 3; 3 left gives index 1; 2 or fewer give
  // index 0.
  const int index = fw::Mathf::Clamp(fw::Mathf::Clamp(left - 2, 0, 5), 0, last);
  currentMaterial->SetColor(fw::Material::kBaseColor, materialColors[static_cast<size_t>(index)]);
}

// Bombs aim at the wall's own transform, not at a box. Null means every box is claimed, even if
// some still stand.
fw::Transform* RoadWall::GetBombPoint() {
  return currentCount > 0 ? &transform() : nullptr;
}

void RoadWall::ReduceCount() {
  if (currentCount > 0) --currentCount;
}

void RoadWall::BombReduceCube(fw::Transform* /*target*/) {
  if (CameraManager* director = CameraManager::instance.get()) director->CameraShake();
  if (fw::GameObject* effect = fx.get()) {
    fw::GameObject& copy = engine().Instantiate(*effect, &transform());
    ShareMaterial(copy);  // copies make their own materials; the column's colour must reach them
    copy.SetActive(true);
  }
  if (currentActual >= maxCubeCount) return;  // opened under a bomb still in flight
  if (fw::Transform* box = boxList[static_cast<size_t>(currentActual)].get())
    box->gameObject().SetActive(false);
  ++currentActual;
  // A claimed hit changes nothing here: of 5 boxes, the claim made currentCount 4, and 4 are left.
  // An unclaimed hit finds 5 against 4 and lowers it, so no throw can claim a box that is gone.
  if (currentCount > maxCubeCount - currentActual) currentCount = maxCubeCount - currentActual;
  if (fw::Text* label = showText.get()) label->text = std::to_string(maxCubeCount - currentActual);
  UpdateMaterialColor();
  StartRoutine(UpdateBoxPosition());
}

// The half-open range gives a shared border to one wall: with walls at 0 and 1.2 and no offset, x
// = 0.6 belongs to the first. A positive offset makes such strips overlap.
bool RoadWall::IsInAreaX(float xvalue, float offsetArea) const {
  const float wallX = transform().position().x;
  const float half = checkAreaX * 0.5f + offsetArea;
  return wallX - half < xvalue && xvalue <= wallX + half;
}

// Opens the wall by its counters alone; the boxes stay visible. A bomb landing later stops at the
// early return in BombReduceCube.
void RoadWall::ReduceAll() {
  currentCount = 0;
  currentActual = maxCubeCount;
}

void RoadWall::SetWallAlpha(float value) {
  if (maxCubeCount != currentActual) StartRoutine(WallAlphaAnimation(value));
}

fw::Routine RoadWall::WallAlphaAnimation(float targetValue) {
  const float duration = 0.5f;
  float timer = 0;
  if (!currentMaterial) co_return;
  // This copy of the pointer keeps the material alive while the routine is suspended between
  // frames.
  const std::shared_ptr<fw::Material> material = currentMaterial;
  const fw::Color start = material->GetColor(fw::Material::kBaseColor);
  while (timer < duration) {
    timer += engine().time().deltaTime;
    material->SetColor(
        fw::Material::kBaseColor,
        {start.r, start.g, start.b, fw::Mathf::Lerp(start.a, targetValue, timer / duration)});
    co_await fw::WaitForEndOfFrame();
  }
  // Ends exactly on the target, however far the last frame ran past the duration.
  material->SetColor(fw::Material::kBaseColor, {start.r, start.g, start.b, targetValue});
}

// Moves the standing boxes down from the lowest, each starting 0.05 s after the one below. With 5
// boxes and currentActual at 2, boxes 2, 3 and 4 go to slots 0, 1 and 2, at heights 0, 1.2 and
// 2.4.
fw::Routine RoadWall::UpdateBoxPosition() {
  auto& tweens = fw::Tweens::Of(engine());
  const int first = currentActual;
  size_t slot = 0;
  for (int i = first; i < maxCubeCount; ++i) {
    fw::Transform* box = boxList[static_cast<size_t>(i)].get();
    if (box && slot < boxPositionList.size()) {
      // Hits in quick succession run several of these routines at once; the earlier move is
      // dropped so that two tweens do not pull one box to different heights.
      tweens.KillTweensOf(*box);
      tweens.LocalMoveY(*box, boxPositionList[slot].y, 0.1f);
    }
    ++slot;
    co_await fw::WaitForSeconds(0.05f);
  }
}

// Covers hidden boxes too, which stay inactive. An existing body or Debris is reused, so a
// repeated call adds no second one.
void RoadWall::ActiveExplosion() {
  for (const fw::Ref<fw::Transform>& ref : boxList) {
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
