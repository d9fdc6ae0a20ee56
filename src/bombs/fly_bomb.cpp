// A thrown bomb: a straight flight at a wall point, or an arc of points followed at its speed.
// See fly_bomb.h. The straight flight's arrival is the tween's end, not a contact: a bomb that
// bursts on the ground on the way still hits its wall, so one normal bomb removes exactly one box.
#include "bombs/fly_bomb.h"

#include <string>

#include "bombs/bomb_look.h"
#include "data/g.h"
#include "level/debris.h"
#include "level/road_wall.h"
#include "level/road_walls_control.h"
#include "platform/tween/tween.h"

namespace fuseway {

namespace {
constexpr int kBlastLayerMask = 1 << 14;
constexpr float kBlastRadius = 10;
constexpr float kBlastForce = 150;
constexpr float kBlastMass = 0.2f;
constexpr float kArrivalDistance = 0.03f;
using bomb_look::RandomTurn;

}  // namespace

void FlyBomb::Reflect(fw::TypeBuilder<FlyBomb>& t) {
  t.Field("m_objModle", &FlyBomb::m_objModle)
      .Field("m_objBombFx", &FlyBomb::m_objBombFx)
      .Field("m_rdRender", &FlyBomb::m_rdRender)
      .Field("m_fFlySpeed", &FlyBomb::m_fFlySpeed)
      .Field("m_fFollowPathSpeed", &FlyBomb::m_fFollowPathSpeed)
      .Field("m_fAcceleration", &FlyBomb::m_fAcceleration)
      .Field("m_target", &FlyBomb::m_target)
      .Field("m_wall", &FlyBomb::m_wall)
      .Field("m_listPathPoints", &FlyBomb::m_listPathPoints)
      .Field("m_iCurIndex", &FlyBomb::m_iCurIndex)
      .Field("m_bIsFly", &FlyBomb::m_bIsFly)
      .Field("m_bIsFollowPath", &FlyBomb::m_bIsFollowPath)
      .Field("m_bIsbomb", &FlyBomb::m_bIsbomb)
      .Field("m_bIsFever", &FlyBomb::m_bIsFever)
      .Op("ShootFly", static_cast<void (FlyBomb::*)(fw::Ref<fw::Transform>)>(&FlyBomb::ShootFly))
      .Op("SetFlyPath", &FlyBomb::SetFlyPath)
      .Op("ChooseNextPoint", &FlyBomb::ChooseNextPoint)
      .Op("Hide", &FlyBomb::Hide)
      .Op("SetFeverModle", &FlyBomb::SetFeverModle)
      .Op("FeverAnimation", &FlyBomb::FeverAnimation)
      .Op("Bomb", &FlyBomb::Bomb)
      .Op("Explosion", &FlyBomb::Explosion);
}

void FlyBomb::OnFirstFrame() {
  if (m_objBombFx) m_objBombFx->SetActive(false);
}

void FlyBomb::OnPhysicsStep() {
  // In the physics step, where its trigger meets the glass: the flight is the same at any frame
  // rate, and a bomb that passes several points in a step sweeps past all of them.
  if (m_bIsFollowPath) ShootFly();
}

void FlyBomb::ShootFly(fw::Ref<fw::Transform> target) {
  if (m_bIsFly) return;
  m_bIsFly = true;
  fw::Transform* point = target.get();
  m_target = point;
  m_wall = point ? point->gameObject().GetComponentInParent<RoadWall>() : nullptr;
  auto& tweens = fw::Tweens::Of(engine());
  const fw::Vector3 to =
      (point ? point->position() : transform().position()) + fw::Vector3(0, 0.5f, -0.5f);
  tweens.Move(transform(), to, 1).SetSpeed(m_fFlySpeed).OnComplete([this] { Arrive(); });
  if (m_objModle) tweens.RotateTo(m_objModle->transform(), RandomTurn(engine()), 0.3f);
}

void FlyBomb::Arrive() {
  if (m_bIsFever) {
    Explosion();
  } else if (RoadWall* wall = m_wall.get()) {
    wall->BombReduceCube(m_target.get());
  }
  if (m_objModle) m_objModle->SetActive(false);
  if (m_objBombFx) m_objBombFx->SetActive(true);
  Spent();
}

void FlyBomb::Spent() {
  if (auto* debris = GetComponent<Debris>()) debris->SetEnabled(true);
}

void FlyBomb::SetFlyPath(std::vector<fw::Vector3> pathList) {
  if (m_bIsFly) return;
  m_listPathPoints = std::move(pathList);
  m_bIsFly = true;
  m_bIsFollowPath = true;
  if (m_objModle)
    fw::Tweens::Of(engine()).RotateTo(m_objModle->transform(), RandomTurn(engine()), 0.5f);
}

void FlyBomb::ShootFly() {
  if (m_listPathPoints.empty()) {
    // An arc without points has nowhere to go: end it as if its last point was reached.
    m_bIsFollowPath = false;
    Invoke("Hide", 0.3f);
    return;
  }
  const float dt = engine().time().deltaTime;
  m_fFollowPathSpeed += m_fAcceleration * dt;
  // The step's whole distance: what is left at a point reached goes on towards the next one.
  float left = m_fFollowPathSpeed * dt;
  while (m_bIsFollowPath) {
    const fw::Vector3 p = m_listPathPoints[static_cast<size_t>(m_iCurIndex)];
    const fw::Vector3 from = transform().position();
    transform().LookAt(p);
    const fw::Vector3 to = fw::Vector3::MoveTowards(from, p, left);
    left -= fw::Vector3::Distance(from, to);
    transform().SetPosition(to);
    if (fw::Vector3::Distance(to, p) >= kArrivalDistance) break;
    ChooseNextPoint();
    if (left <= 0) break;
  }
}

void FlyBomb::ChooseNextPoint() {
  if (m_iCurIndex >= static_cast<int>(m_listPathPoints.size()) - 1) {
    m_bIsFollowPath = false;
    Invoke("Hide", 0.3f);
  } else {
    ++m_iCurIndex;
  }
}

void FlyBomb::Hide() {
  if (!m_bIsbomb && m_objModle) m_objModle->SetActive(false);
  Spent();  // the arc has ended
}

void FlyBomb::SetFeverModle(float scale) {
  m_bIsFever = true;
  if (m_objBombFx) {
    fw::Transform& fx = m_objBombFx->transform();
    fx.SetLocalScale(fx.localScale() * 2.0f);
  }
  transform().SetLocalScale({scale, scale, scale});
  FeverAnimation();
}

void FlyBomb::FeverAnimation() {
  StartRoutine(PulseFeverGlow());
}

fw::Routine FlyBomb::PulseFeverGlow() {
  return bomb_look::PulseGlow(
      engine(),
      [this](fw::Color c) {
        if (m_rdRender) m_rdRender->material().SetColor(fw::Material::kEmissionColor, c);
      },
      [this] { return !m_bIsbomb; });
}

void FlyBomb::Bomb() {
  // A straight throw that bursts on the way still flies on to its wall; an arc ends here.
  if (m_bIsFollowPath) Spent();
  m_bIsFollowPath = false;
  m_bIsbomb = true;
  if (m_objModle) m_objModle->SetActive(false);
  if (m_objBombFx) m_objBombFx->SetActive(true);
}

void FlyBomb::Explosion() {
  if (fw::Transform* target = m_target.get()) {
    if (auto* zone = target->gameObject().GetComponentInParent<RoadWallsControl>()) {
      // A throw asked for before fever began claimed one box only; the blast still blows the
      // whole zone apart, so every wall counts as open, or the runner would die at boxes it can
      // see flying away.
      zone->DestroyAllWall();
      zone->ActiveBombsExplosion();
    }
  }
  const fw::Vector3 c = transform().position() + fw::Vector3(0, 0, -1);
  for (fw::Collider* collider :
       fw::Physics::Of(engine()).OverlapSphere(c, kBlastRadius, kBlastLayerMask)) {
    fw::Rigidbody* body = collider->gameObject().GetComponent<fw::Rigidbody>();
    if (!body) continue;
    body->mass = kBlastMass;
    body->AddExplosionForce(kBlastForce, c, kBlastRadius, 0, fw::ForceMode::Force);
  }
}

void FlyBomb::OnTriggerEnter(fw::Collider& other) {
  const std::string& tag = other.gameObject().tag;
  fw::Log::Debug("FlyBomb: touched " + tag);
  if (tag == Tag::Glass || tag == Tag::Ground) Bomb();
}

}  // namespace fuseway
