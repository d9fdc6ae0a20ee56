// Physics: colliders, rigid bodies, contact events, queries and the debug view's wireframes, on
// Bullet (kept out of this header: game code never sees a Bullet type). The physics knows no
// renderer: its wireframes go out through the core's DebugDraw. Glass fracture, which makes
// shards that are both bodies and meshes, is a module of its own (platform/fracture).
//
// Rules the module keeps:
//  - One step of Time::fixedDeltaTime (0.02 s) inside each frame-loop physics step, after the
//    physics-step callbacks: transforms are read into the world (a collider or body moved by game
//    code or a tween is where this step sees it), the world advances, dynamic bodies write their
//    pose back to their transforms, then contact events go out.
//  - A collider belongs to the rigid body on its own object or, failing that, on its nearest
//    ancestor; without one it is static. Solid colliders of a body make up its shape.
//  - Trigger enter/exit: either collider is a trigger and at least one of the two has a rigid body
//    (dynamic or kinematic; kinematic bodies meet static triggers and static solids). Collision
//    enter/exit: two solid colliders and at least one dynamic body. Each pair enters once and exits
//    once. A collider that is disabled, deactivated or destroyed leaves its contacts silently.
//  - Events go out in a fixed order: exits before enters, each by the creation order of the two
//    colliders; for each pair the first collider's objects hear first, then the other's. They reach
//    every live component on the collider's object and, when the body is on an ancestor, on the
//    body's object.
//  - Triggers are exact: a pair touches when the shapes overlap (distance <= 0) after the step. A
//    collider on a body that moved further in one step than its own half-size is swept along its
//    path, so a fast bomb cannot jump a thin pane unseen.
//  - Queries (Raycast, OverlapSphere) see triggers and skip disabled colliders; they see the world
//    as of the last step, plus colliders enabled since.
//
// In scenes:
//   {"type": "BoxCollider", "size": [1, 1, 1], "center": [0, 0, 0], "isTrigger": false}
//   {"type": "SphereCollider", "radius": 0.5}
//   {"type": "CapsuleCollider", "radius": 0.5, "height": 2, "direction": 1}
//   {"type": "ConvexCollider", "points": [[0, 0, 0], [1, 0, 0], ...]}
//   {"type": "Rigidbody", "mass": 1, "isKinematic": false, "useGravity": true,
//    "constraints": ["FreezePositionX", "FreezeRotation"], "velocity": [0, 0, 0]}
//   {"type": "PhysicsDebugView", "visible": true}
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core.h"

namespace fw {

class Rigidbody;
class Physics;
namespace detail {
class PhysicsWorld;
struct ShapeDesc;  // the world's own description of a shape (detail/world.h)
}  // namespace detail

/// Every layer: pass as a layer mask to query them all.
inline constexpr int kAllLayers = -1;

// ---- colliders ----------------------------------------------------------------------------------

/// Base of every collider. Its enabled flag is the component's: a disabled collider is out of the
/// world (no contacts, no queries).
class Collider : public Component {
 public:
  bool isTrigger = false;
  /// Offset of the shape from the object's origin, in local units.
  Vector3 center;

  ~Collider() override;
  /// The body this collider moves with, or nullptr for a static collider.
  Rigidbody* attachedRigidbody() const;

  void OnEnable() final;
  void OnDisable() final;

 protected:
  template <class T>
  static void ReflectCollider(TypeBuilder<T>& t) {
    t.Field("isTrigger", &Collider::isTrigger).Field("center", &Collider::center);
  }

 private:
  friend class detail::PhysicsWorld;
  /// The shape, for the physics world alone.
  virtual detail::ShapeDesc Describe() const = 0;

  Physics* physics_ = nullptr;  // set while the collider is in the world
  uint64_t serial_ = 0;         // its place in the contact order, kept across re-enables
};

class BoxCollider final : public Collider {
  FW_COMPONENT(BoxCollider)
 public:
  Vector3 size = Vector3::one();

  static void Reflect(TypeBuilder<BoxCollider>& t) {
    ReflectCollider(t);
    t.Field("size", &BoxCollider::size);
  }

 private:
  detail::ShapeDesc Describe() const override;
};

class SphereCollider final : public Collider {
  FW_COMPONENT(SphereCollider)
 public:
  float radius = 0.5f;

  static void Reflect(TypeBuilder<SphereCollider>& t) {
    ReflectCollider(t);
    t.Field("radius", &SphereCollider::radius);
  }

 private:
  detail::ShapeDesc Describe() const override;
};

/// A capsule along a local axis (direction 0 x, 1 y, 2 z); height is end to end.
class CapsuleCollider final : public Collider {
  FW_COMPONENT(CapsuleCollider)
 public:
  float radius = 0.5f;
  float height = 2.0f;
  int direction = 1;

  static void Reflect(TypeBuilder<CapsuleCollider>& t) {
    ReflectCollider(t);
    t.Field("radius", &CapsuleCollider::radius)
        .Field("height", &CapsuleCollider::height)
        .Field("direction", &CapsuleCollider::direction);
  }

 private:
  detail::ShapeDesc Describe() const override;
};

/// The convex hull of a set of local points (at least four, not all in one plane).
class ConvexCollider final : public Collider {
  FW_COMPONENT(ConvexCollider)
 public:
  std::vector<Vector3> points;

  static void Reflect(TypeBuilder<ConvexCollider>& t) {
    ReflectCollider(t);
    t.Field("points", &ConvexCollider::points);
  }

 private:
  detail::ShapeDesc Describe() const override;
};

// ---- rigid bodies -------------------------------------------------------------------------------

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

/// Axes a body may not move along or turn about, as bit flags. In scenes: a list of names
/// (["FreezePositionX", "FreezeRotation"]) or a number.
enum class RigidbodyConstraints : int {
  None = 0,
  FreezePositionX = 1 << 1,
  FreezePositionY = 1 << 2,
  FreezePositionZ = 1 << 3,
  FreezeRotationX = 1 << 4,
  FreezeRotationY = 1 << 5,
  FreezeRotationZ = 1 << 6,
  FreezePosition = (1 << 1) | (1 << 2) | (1 << 3),
  FreezeRotation = (1 << 4) | (1 << 5) | (1 << 6),
  FreezeAll = FreezePosition | FreezeRotation,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<int>(a) & static_cast<int>(b));
}
constexpr bool HasAny(RigidbodyConstraints set, RigidbodyConstraints flags) {
  return (static_cast<int>(set) & static_cast<int>(flags)) != 0;
}

template <>
struct FieldCodec<RigidbodyConstraints> {
  static Json Write(RigidbodyConstraints v);
  static void Read(RigidbodyConstraints& v, const Json& j, ReadContext& c);
};

/// A simulated body. The public fields are its state between steps: game code may write them (a
/// velocity set to zero is zero at the next step) and each step writes them back.
class Rigidbody final : public Component {
  FW_COMPONENT(Rigidbody)
 public:
  float mass = 1.0f;
  /// Linear and angular damping: the fraction of speed lost per second, roughly.
  float drag = 0.0f;
  float angularDrag = 0.05f;
  bool useGravity = true;
  /// Moved only by its transform or MovePosition/MoveRotation; pushes dynamic bodies, feels
  /// nothing.
  bool isKinematic = false;
  /// World-space metres per second.
  Vector3 velocity;
  /// World-space radians per second.
  Vector3 angularVelocity;
  RigidbodyConstraints constraints = RigidbodyConstraints::None;

  static void Reflect(TypeBuilder<Rigidbody>& t);
  ~Rigidbody() override;

  /// Force applies over the next step (N); Impulse changes momentum at once (N s); Acceleration and
  /// VelocityChange ignore the mass.
  void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
  void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
  /// Pushes away from `position`: full `force` there, falling linearly to zero at `radius` (no
  /// fall-off when radius <= 0). The centre is lowered by `upwardsModifier` for more lift.
  void AddExplosionForce(float force, Vector3 position, float radius, float upwardsModifier = 0.0f,
                         ForceMode mode = ForceMode::Force);
  /// The body's position at the next step. Kinematic bodies sweep there (they push and meet
  /// triggers on the way); dynamic bodies are placed there, keeping their velocity.
  void MovePosition(Vector3 position);
  void MoveRotation(Quaternion rotation);
  /// The world position the next step starts from.
  Vector3 position() const;
  bool IsSleeping() const;
  void WakeUp();

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class detail::PhysicsWorld;
  Physics* physics_ = nullptr;
  Vector3 force_, acceleration_, impulse_, velocityChange_;
  Vector3 torque_, angularImpulse_, angularVelocityChange_;
  std::optional<Vector3> movePosition_;
  std::optional<Quaternion> moveRotation_;
};

// ---- contacts and queries -----------------------------------------------------------------------

struct ContactPoint {
  Vector3 point;
  /// Points from the other collider towards this one.
  Vector3 normal;
  /// Negative while the shapes overlap.
  float separation = 0;
};

/// What a collision callback hears about the other side. Valid during the callback; keep the Refs,
/// not the struct.
struct Collision {
  Ref<Collider> collider;    // the other collider
  Ref<Rigidbody> rigidbody;  // its body, empty when it is static
  /// Velocity of the other body relative to this one, after the step.
  Vector3 relativeVelocity;
  /// Where they touch (empty on exit).
  std::vector<ContactPoint> contacts;

  GameObject& gameObject() const { return collider->gameObject(); }
  Transform& transform() const { return collider->transform(); }
};

struct RaycastHit {
  Ref<Collider> collider;
  Vector3 point;
  Vector3 normal;
  float distance = 0;

  GameObject& gameObject() const { return collider->gameObject(); }
  Transform& transform() const { return collider->transform(); }
  Rigidbody* rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
};

/// The physics world of an engine: steps, contacts, queries, the debug view.
class Physics final : public EngineModule {
 public:
  explicit Physics(Engine& engine);
  ~Physics() override;

  /// The module of this engine; without one (no InstallPhysics) a fatal error naming it.
  static Physics& Of(Engine& engine);

  /// The nearest collider hit by a ray from `origin` along `direction` (any length, need not be
  /// unit) within `maxDistance`, on layers in `layerMask` (bit 1 << layer). Triggers count. A
  /// collider the ray starts inside is not hit.
  std::optional<RaycastHit> Raycast(Vector3 origin, Vector3 direction,
                                    float maxDistance = Mathf::Infinity,
                                    int layerMask = kAllLayers) const;
  /// Every collider on `layerMask` touching the ball, in creation order.
  std::vector<Collider*> OverlapSphere(Vector3 center, float radius,
                                       int layerMask = kAllLayers) const;

  Vector3 gravity() const;
  void SetGravity(Vector3 g);

  /// Collider wireframes: static grey, triggers green, kinematic yellow, dynamic blue (sleeping
  /// dynamic bodies darker). The renderer asks for them while the engine's debug view is on.
  void DrawDebug(Engine& engine, DebugDraw& draw) override;

  void StepPhysics(Engine& engine, float step) override;

 private:
  friend class Collider;
  friend class Rigidbody;
  Engine& engine_;
  std::unique_ptr<detail::PhysicsWorld> world_;
};

/// Sets the engine's debug view on enable; Toggle flips it (a key or a button binds it).
class PhysicsDebugView final : public Component {
  FW_COMPONENT(PhysicsDebugView)
 public:
  bool visible = true;

  static void Reflect(TypeBuilder<PhysicsDebugView>& t) {
    t.Field("visible", &PhysicsDebugView::visible).Op("Toggle", &PhysicsDebugView::Toggle);
  }
  void OnEnable() override;
  void Toggle();
};

/// Registers the physics component types and adds the physics module.
Physics& InstallPhysics(Engine& engine);

}  // namespace fw
