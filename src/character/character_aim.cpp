// The finish stretch: the visible arc from the hand to a landing point, the aim point the drag
// moves, auto-shoot mode and the end shot at the chest.
#include "bombs/bombs_collect_control.h"
#include "character/character_control.h"
#include "level/target_control.h"
#include "platform/render/render.h"
#include "ui/progress.h"

namespace fuseway {

namespace {
constexpr int kLandingLayerMask = (1 << 9) | (1 << 12);
}

void CharacterControl::InitPath() {
  m_vListPathPoint.clear();
  m_tListPathPoint.clear();
  m_bombPath = ParabolaPath{};
  const fw::Vector3 target =
      m_tThrowTargetPoint ? m_tThrowTargetPoint->position() : transform().position();
  m_bombPath.InitPath(transform().position(), target, m_fMinPathHeight, -9.8f);
  if (!m_shellPath) return;
  for (int i = 0; i < m_iPathPointCount; ++i) {
    fw::GameObject& dot = engine().CreateObject("PathPoint", m_shellPath.get());
    dot.transform().SetLocalScale({0.15f, 0.15f, 0.15f});
    auto& renderer = dot.AddComponent<fw::MeshRenderer>();
    renderer.mesh.mesh = fw::Mesh::Primitive("Sphere");
    renderer.color = fw::Color(1, 1, 1, 1);
    renderer.unlit = true;
    m_tListPathPoint.emplace_back(dot.transform());
  }
  m_shellPath->gameObject().SetActive(false);
}

fw::Vector3 CharacterControl::GetPathTargetPosition() {
  const fw::Vector3 aim =
      m_tThrowTargetPoint ? m_tThrowTargetPoint->position() : transform().position();
  std::optional<fw::RaycastHit> hit;
  if (!m_bIsEndShoot && m_tShootRay) {
    const fw::Vector3 origin = m_tShootRay->position();
    hit = fw::Physics::Of(engine()).Raycast(origin, (aim - origin).normalized(), 100,
                                            kLandingLayerMask);
  }
  if (!m_tPathTarget) return hit ? hit->point : aim;
  m_tPathTarget->gameObject().SetActive(hit.has_value());
  m_tPathTarget->SetPosition(hit ? hit->point : aim);
  return m_tPathTarget->position();
}

void CharacterControl::UpdateParabolaPath(bool isInit) {
  const fw::Vector3 p = GetPathTargetPosition();
  const fw::Vector3 hand = m_tHandBomb ? m_tHandBomb->position() : transform().position();
  const float d = fw::Vector3::Distance(hand, p);
  const float height = fw::Mathf::Lerp(m_fMinPathHeight, m_fMaxPathHeight, d / m_fMaxDistance);
  m_bombPath.ResetTargetPos(hand, p, height);
  if (isInit) m_vListPathPoint.clear();
  for (int j = 0; j < m_iPathPointCount; ++j) {
    const fw::Vector3 q = m_bombPath.GetPathPoint(j + 1, 0.5f);
    if (static_cast<size_t>(j) < m_tListPathPoint.size()) {
      if (fw::Transform* dot = m_tListPathPoint[static_cast<size_t>(j)].get()) {
        dot->SetPosition(q);
        dot->gameObject().SetActive(q.z < p.z);
      }
    }
    if (isInit)
      m_vListPathPoint.push_back(q);
    else if (static_cast<size_t>(j) < m_vListPathPoint.size())
      m_vListPathPoint[static_cast<size_t>(j)] = q;
  }
}

void CharacterControl::ThrowPointMove(float valueX, float valueZ) {
  fw::Log::Debug("ThrowPointMove ");
  if (!m_tThrowTargetPoint) return;
  fw::Vector3 local = m_tThrowTargetPoint->localPosition() +
                      fw::Vector3(m_fThrowMoveSpeedX * valueX, 0, m_fThrowMoveSpeedZ * valueZ);
  local.z = fw::Mathf::Max(local.z, 3.0f);
  m_tThrowTargetPoint->SetLocalPosition(local);
  UpdateParabolaPath(false);
}

void CharacterControl::ArrivalAutoShoot() {
  if (m_progress) m_progress->Hide();
  if (m_shellPath) m_shellPath->gameObject().SetActive(true);
  UpdateParabolaPath(true);
  m_atkModel = AttackModel::InfiniteThrow;
  m_bIsAutoShoot = true;
  HideFeverModle();
  if (m_iCollectBombCount == 0) {
    m_iCollectBombCount = 1;
    PlayHandUpRunAnimation();
  }
}

void CharacterControl::StopAutoShoot() {
  m_bIsMoveHorizontal = false;
  if (m_shellPath) m_shellPath->gameObject().SetActive(false);
  if (m_tPathTarget) m_tPathTarget->gameObject().SetActive(false);
  m_bIsAutoShoot = false;
  if (bombsCollectControl) bombsCollectControl->ShowStartBomb();
}

void CharacterControl::EndShoot() {
  m_bIsAutoShoot = false;
  m_bIsMoveForward = false;
  PlayIdleHandUpAnimation();
  if (bombsCollectControl) bombsCollectControl->ShowStartBomb();
  StartRoutine(ActiveEndShoot());
}

fw::Routine CharacterControl::ActiveEndShoot() {
  co_await fw::WaitForSeconds(0.1f);
  if (targetControl) {
    targetControl->ActiveEndShoot();
    if (m_tThrowTargetPoint) m_tThrowTargetPoint->SetPosition(targetControl->EndShootAim());
  }
  UpdateParabolaPath(false);
  m_bIsEndShoot = true;
}

}  // namespace fuseway
