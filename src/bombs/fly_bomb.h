// A thrown bomb. On the road it flies straight at a wall point and, on arrival, knocks one box out
// of that wall, or in fever mode blows the whole wall zone apart. On the finish stretch it follows
// its own copy of the throw arc at its speed, every physics step, until its trigger meets the glass
// or the ground or the points run out. A bomb is started once; a second start is ignored. A spent
// bomb (its flight over: arrived, burst on the arc, or at the arc's end) becomes debris: its
// Debris, off until then, removes it once the camera has left it behind.
#pragma once

#include <vector>

#include "platform/core.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"

namespace fuseway {

class RoadWall;

class FlyBomb final : public fw::Component {
  FW_COMPONENT(FlyBomb)
 public:
  // Set by the level designer.
  fw::Ref<fw::GameObject> model;
  fw::Ref<fw::GameObject> bombFx;
  fw::Ref<fw::MeshRenderer> meshRenderer;

  // Fixed speeds.
  float flySpeed = 40;
  float followPathSpeed = 100;
  float acceleration = 30;

  // Run-time state.
  fw::Ref<fw::Transform> target;
  fw::Ref<RoadWall> wall;
  std::vector<fw::Vector3> pathPoints;
  int currentIndex = 0;
  bool isFlying = false;
  bool isFollowingPath = false;
  bool isBomb = false;
  bool isFever = false;

  static void Reflect(fw::TypeBuilder<FlyBomb>& t);

  void OnFirstFrame() override;
  void OnPhysicsStep() override;
  void OnTriggerEnter(fw::Collider& other) override;

  /// Straight throw at a wall point (the runner's throws on the road).
  void ShootFly(fw::Ref<fw::Transform> aim);
  /// Flight along the arc's points, in world space (the finish's throws).
  void SetFlyPath(std::vector<fw::Vector3> pathList);
  /// One physics step's flight along the arc: its whole distance, past as many points as it takes.
  void ShootFly();
  void ChooseNextPoint();
  void Hide();
  /// Fever look: `scale` is the stack's fever scale.
  void SetFeverMode(float scale);
  void FeverAnimation();
  /// Burst on contact: model hidden, effect shown, the arc left.
  void Bomb();
  /// Fever arrival: every box of the zone loose, and a blast pushes them.
  void Explosion();

 private:
  fw::Routine PulseFeverGlow();
  void Arrive();
  void Spent();
};

}  // namespace fuseway
