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
  t.Field("m_objModle", &FlyBomb::model)
      .Field("m_objBombFx", &FlyBomb::bombFx)
      .Field("m_rdRender", &FlyBomb::meshRenderer)
      .Field("m_fFlySpeed", &FlyBomb::flySpeed)
      .Field("m_fFollowPathSpeed", &FlyBomb::followPathSpeed)
      .Field("m_fAcceleration", &FlyBomb::acceleration)
      .Field("m_target", &FlyBomb::target)
      .Field("m_wall", &FlyBomb::wall)
      .Field("m_listPathPoints", &FlyBomb::pathPoints)
      .Field("m_iCurIndex", &FlyBomb::currentIndex)
      .Field("m_bIsFly", &FlyBomb::isFlying)
      .Field("m_bIsFollowPath", &FlyBomb::isFollowingPath)
      .Field("m_bIsbomb", &FlyBomb::isBomb)
      .Field("m_bIsFever", &FlyBomb::isFever)
      .Op("ShootFly", static_cast<void (FlyBomb::*)(fw::Ref<fw::Transform>)>(&FlyBomb::ShootFly))
      .Op("SetFlyPath", &FlyBomb::SetFlyPath)
      .Op("ChooseNextPoint", &FlyBomb::ChooseNextPoint)
      .Op("Hide", &FlyBomb::Hide)
      .Op("SetFeverModle", &FlyBomb::SetFeverMode)
      .Op("FeverAnimation", &FlyBomb::FeverAnimation)
      .Op("Bomb", &FlyBomb::Bomb)
      .Op("Explosion", &FlyBomb::Explosion);
}

void FlyBomb::OnFirstFrame() {
  if (bombFx) bombFx->SetActive(false);
}

void FlyBomb::OnPhysicsStep() {
  // In the physics step, where its trigger meets the glass: the flight is the same at any frame
  // rate, and a bomb that passes several points in a step sweeps past all of them.
  if (isFollowingPath) ShootFly();
}

void FlyBomb::ShootFly(fw::Ref<fw::Transform> aim) {
  if (isFlying) return;
  isFlying = true;
  fw::Transform* point = aim.get();
  target = point;
  wall = point ? point->gameObject().GetComponentInParent<RoadWall>() : nullptr;
  auto& tweens = fw::Tweens::Of(engine());
  const fw::Vector3 to =
      (point ? point->position() : transform().position()) + fw::Vector3(0, 0.5f, -0.5f);
  tweens.Move(transform(), to, 1).SetSpeed(flySpeed).OnComplete([this] { Arrive(); });
  if (model) tweens.RotateTo(model->transform(), RandomTurn(engine()), 0.3f);
}

void FlyBomb::Arrive() {
  if (isFever) {
    Explosion();
  } else if (RoadWall* hit = wall.get()) {
    hit->BombReduceCube(target.get());
  }
  if (model) model->SetActive(false);
  if (bombFx) bombFx->SetActive(true);
  Spent();
}

void FlyBomb::Spent() {
  if (auto* debris = GetComponent<Debris>()) debris->SetEnabled(true);
}

void FlyBomb::SetFlyPath(std::vector<fw::Vector3> pathList) {
  if (isFlying) return;
  pathPoints = std::move(pathList);
  isFlying = true;
  isFollowingPath = true;
  if (model) fw::Tweens::Of(engine()).RotateTo(model->transform(), RandomTurn(engine()), 0.5f);
}

void FlyBomb::ShootFly() {
  if (pathPoints.empty()) {
    // An arc without points has nowhere to go: end it as if its last point was reached.
    isFollowingPath = false;
    Invoke("Hide", 0.3f);
    return;
  }
  const float dt = engine().time().deltaTime;
  followPathSpeed += acceleration * dt;
  // The step's whole distance: what is left at a point reached goes on towards the next one.
  float left = followPathSpeed * dt;
  while (isFollowingPath) {
    const fw::Vector3 p = pathPoints[static_cast<size_t>(currentIndex)];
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
  if (currentIndex >= static_cast<int>(pathPoints.size()) - 1) {
    isFollowingPath = false;
    Invoke("Hide", 0.3f);
  } else {
    ++currentIndex;
  }
}

void FlyBomb::Hide() {
  if (!isBomb && model) model->SetActive(false);
  Spent();  // the arc has ended
}

void FlyBomb::SetFeverMode(float scale) {
  isFever = true;
  if (bombFx) {
    fw::Transform& fx = bombFx->transform();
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
        if (meshRenderer) meshRenderer->material().SetColor(fw::Material::kEmissionColor, c);
      },
      [this] { return !isBomb; });
}

void FlyBomb::Bomb() {
  // A straight throw that bursts on the way still flies on to its wall; an arc ends here.
  if (isFollowingPath) Spent();
  isFollowingPath = false;
  isBomb = true;
  if (model) model->SetActive(false);
  if (bombFx) bombFx->SetActive(true);
}

void FlyBomb::Explosion() {
  if (fw::Transform* point = target.get()) {
    if (auto* zone = point->gameObject().GetComponentInParent<RoadWallsControl>()) {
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
