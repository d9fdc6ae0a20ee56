// The finish stretch: the visible arc from the hand to a landing point, the aim point the drag
// moves, auto-shoot mode and the end shot at the chest.
#include "bombs/bombs_collect_control.h"
#include "character/character_control.h"
#include "level/target_control.h"
#include "platform/render/render.h"
#include "ui/progress.h"

namespace fuseway {

namespace {
// Turns the aim point into the path a bomb flies. The first-frame set-up calls InitPath to make
// the dots; after that UpdateParabolaPath finds the landing point, bends the arc from the hand to
// it and rewrites pathPoints, the list ShootBomb gives to a bomb. ArrivalAutoShoot has to come
// first, because it fills that list and later updates only overwrite its entries. The drag, the
// auto-shoot frames and the end shot share that one update.
constexpr int kLandingLayerMask = (1 << 9) | (1 << 12);
}

void CharacterControl::InitPath() {
  pathPoints.clear();
  pathPointTransforms.clear();
  bombPath = ParabolaPath{};
  const fw::Vector3 target =
      throwTargetPoint ? throwTargetPoint->position() : transform().position();
  bombPath.InitPath(transform().position(), target, minPathHeight, -9.8f);
  if (!shellPath) return;
  for (int i = 0; i < pathPointCount; ++i) {
    fw::GameObject& dot = engine().CreateObject("PathPoint", shellPath.get());
    dot.transform().SetLocalScale({0.15f, 0.15f, 0.15f});
    auto& renderer = dot.AddComponent<fw::MeshRenderer>();
    renderer.mesh.mesh = fw::Mesh::Primitive("Sphere");
    renderer.color = fw::Color(1, 1, 1, 1);
    renderer.unlit = true;
    pathPointTransforms.emplace_back(dot.transform());
  }
  // The dots are children of shellPath, so this one switch hides them until auto-shoot starts.
  shellPath->gameObject().SetActive(false);
}

fw::Vector3 CharacterControl::GetPathTargetPosition() {
  const fw::Vector3 aim = throwTargetPoint ? throwTargetPoint->position() : transform().position();
  std::optional<fw::RaycastHit> hit;
  // The end shot keeps the aim as it is, and without a hit the marker below is hidden too.
  if (!isEndShoot && shootRay) {
    const fw::Vector3 origin = shootRay->position();
    hit = fw::Physics::Of(engine()).Raycast(origin, (aim - origin).normalized(), 100,
                                            kLandingLayerMask);
  }
  if (!pathTarget) return hit ? hit->point : aim;
  pathTarget->gameObject().SetActive(hit.has_value());
  pathTarget->SetPosition(hit ? hit->point : aim);
  return pathTarget->position();
}

void CharacterControl::UpdateParabolaPath(bool isInit) {
  const fw::Vector3 p = GetPathTargetPosition();
  const fw::Vector3 hand = handBomb ? handBomb->position() : transform().position();
  const float d = fw::Vector3::Distance(hand, p);
  // With the defaults, a throw of 35 units out of 70 gets a height of 4, halfway between 0 and 8.
  const float height = fw::Mathf::Lerp(minPathHeight, maxPathHeight, d / maxDistance);
  bombPath.ResetTargetPos(hand, p, height);
  if (isInit) pathPoints.clear();
  for (int j = 0; j < pathPointCount; ++j) {
    // Point 0 is left out, so entry 0 of the list holds point 1 of the path.
    const fw::Vector3 q = bombPath.GetPathPoint(j + 1, 0.5f);
    if (static_cast<size_t>(j) < pathPointTransforms.size()) {
      if (fw::Transform* dot = pathPointTransforms[static_cast<size_t>(j)].get()) {
        dot->SetPosition(q);
        dot->gameObject().SetActive(q.z < p.z);
      }
    }
    if (isInit)
      pathPoints.push_back(q);
    else if (static_cast<size_t>(j) < pathPoints.size())
      pathPoints[static_cast<size_t>(j)] = q;
  }
}

void CharacterControl::ThrowPointMove(float valueX, float valueZ) {
  fw::Log::Debug("ThrowPointMove ");
  if (!throwTargetPoint) return;
  fw::Vector3 local = throwTargetPoint->localPosition() +
                      fw::Vector3(throwMoveSpeedX * valueX, 0, throwMoveSpeedZ * valueZ);
  // The aim stays at least 3 units ahead. At the default speeds, a drag of 0.1 of the screen's
  // width moves it 1.8 sideways or 3 in depth.
  local.z = fw::Mathf::Max(local.z, 3.0f);
  throwTargetPoint->SetLocalPosition(local);
  UpdateParabolaPath(false);
}

void CharacterControl::ArrivalAutoShoot() {
  if (progress) progress->Hide();
  if (shellPath) shellPath->gameObject().SetActive(true);
  UpdateParabolaPath(true);
  attackModel = AttackModel::InfiniteThrow;
  isAutoShoot = true;
  HideFeverMode();
  // ShootBomb leaves the count alone in InfiniteThrow, so this 1 is not used up by the throws.
  if (collectBombCount == 0) {
    collectBombCount = 1;
    PlayHandUpRunAnimation();
  }
}

void CharacterControl::StopAutoShoot() {
  isMovingHorizontal = false;
  if (shellPath) shellPath->gameObject().SetActive(false);
  if (pathTarget) pathTarget->gameObject().SetActive(false);
  isAutoShoot = false;
  if (bombsCollectControl) bombsCollectControl->ShowStartBomb();
}

void CharacterControl::EndShoot() {
  isAutoShoot = false;
  isMovingForward = false;
  PlayIdleHandUpAnimation();
  if (bombsCollectControl) bombsCollectControl->ShowStartBomb();
  StartRoutine(ActiveEndShoot());
}

fw::Routine CharacterControl::ActiveEndShoot() {
  co_await fw::WaitForSeconds(0.1f);
  if (targetControl) {
    targetControl->ActiveEndShoot();
    if (throwTargetPoint) throwTargetPoint->SetPosition(targetControl->EndShootAim());
  }
  UpdateParabolaPath(false);
  // While this is still false the update above casts its ray; OnFrame then turns the flag into one
  // throw request.
  isEndShoot = true;
}

}  // namespace fuseway
