// The physics components and the module's public face; the Bullet work is in world.cpp.
//
// Colliders and bodies join the world when they become live (OnEnable) and leave it when they stop
// being live (OnDisable, which also runs before destruction); leaving drops their contacts without
// exit events. The destructors cover the engine's own teardown, which frees objects without
// callbacks.
#include <cassert>

#include "platform/physics/detail/world.h"

namespace fw {

// ---- colliders

Collider::~Collider() {
  // physics_ is null while the collider is out of the world, so nothing is removed for one that
  // never joined.
  if (physics_) physics_->world_->RemoveCollider(*this);
}

// Needs the physics module: Physics::Of fails when it is missing, so InstallPhysics must run
// before a collider goes live.
void Collider::OnEnable() {
  Physics& p = Physics::Of(engine());
  p.world_->AddCollider(*this, p);
}

void Collider::OnDisable() {
  if (physics_) physics_->world_->RemoveCollider(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
  // In the world, the answer comes from the world's own records, the same ones contact callbacks
  // use. The hierarchy search below is only for a collider outside it.
  if (physics_) return physics_->world_->AttachedBody(*this);
  // Out of the world: the body it would move with.
  Rigidbody* rb = gameObject().GetComponentInParent<Rigidbody>();
  return rb && rb->isActiveAndEnabled() ? rb : nullptr;
}

// Like the other Describe methods, this reports the component's own fields unscaled; the
// transform's scale is a separate part of ShapeKey.
detail::ShapeDesc BoxCollider::Describe() const {
  detail::ShapeDesc d;
  d.kind = detail::ShapeDesc::Kind::Box;
  d.size = size;
  return d;
}

detail::ShapeDesc SphereCollider::Describe() const {
  detail::ShapeDesc d;
  d.kind = detail::ShapeDesc::Kind::Sphere;
  d.radius = radius;
  return d;
}

detail::ShapeDesc CapsuleCollider::Describe() const {
  detail::ShapeDesc d;
  d.kind = detail::ShapeDesc::Kind::Capsule;
  d.radius = radius;
  d.height = height;
  d.direction = direction;
  return d;
}

detail::ShapeDesc ConvexCollider::Describe() const {
  detail::ShapeDesc d;
  d.kind = detail::ShapeDesc::Kind::Convex;
  // Borrowed, not copied: the description must be used while this collider lives and before its
  // points change.
  d.points = &points;
  return d;
}

// ---- rigid bodies

namespace {
struct ConstraintName {
  std::string_view name;
  RigidbodyConstraints value;
};
// Order matters: Write walks the first six entries, one per axis, so combined names and None must
// stay after them. Read accepts every entry.
constexpr ConstraintName kConstraintNames[] = {
    {"FreezePositionX", RigidbodyConstraints::FreezePositionX},
    {"FreezePositionY", RigidbodyConstraints::FreezePositionY},
    {"FreezePositionZ", RigidbodyConstraints::FreezePositionZ},
    {"FreezeRotationX", RigidbodyConstraints::FreezeRotationX},
    {"FreezeRotationY", RigidbodyConstraints::FreezeRotationY},
    {"FreezeRotationZ", RigidbodyConstraints::FreezeRotationZ},
    {"FreezePosition", RigidbodyConstraints::FreezePosition},
    {"FreezeRotation", RigidbodyConstraints::FreezeRotation},
    {"FreezeAll", RigidbodyConstraints::FreezeAll},
    {"None", RigidbodyConstraints::None},
};
}  // namespace

// Combined values are written axis by axis, so FreezePosition becomes its three axis names. None
// gives an empty list, which Read turns back into None.
Json FieldCodec<RigidbodyConstraints>::Write(RigidbodyConstraints v) {
  Json out = Json::array();
  for (size_t i = 0; i < 6; ++i)
    if (HasAny(v, kConstraintNames[i].value)) out.push_back(std::string(kConstraintNames[i].name));
  return out;
}

// Takes a list of names or a number holding the bits. v is assigned only once the whole input has
// been accepted. The code after each c.Fail relies on that call not returning: found, for one, is
// dereferenced right after its check.
void FieldCodec<RigidbodyConstraints>::Read(RigidbodyConstraints& v, const Json& j,
                                            ReadContext& c) {
  // is_number_integer holds for signed and unsigned values alike, so the range check picks the
  // getter by signedness. 4294967298, for example, would become 2 in a 32-bit int, and is refused
  // here instead.
  if (j.is_number_integer()) {
    // Read whole: a number beyond an int must not wrap onto valid bits.
    const bool fits = j.is_number_unsigned() ? j.get<uint64_t>() <= 0xFFFF
                                             : j.get<int64_t>() >= 0 && j.get<int64_t>() <= 0xFFFF;
    if (!fits) c.Fail("constraints: " + j.dump() + " has bits that name no axis");
    const int bits = static_cast<int>(j.get<int64_t>());
    // The value is now within 0 to 65535, so the cast lost nothing. This is the exact test: a bit
    // outside FreezeAll is refused even though it passed the range check.
    if (bits & ~static_cast<int>(RigidbodyConstraints::FreezeAll))
      c.Fail("constraints: " + std::to_string(bits) + " has bits that name no axis");
    v = static_cast<RigidbodyConstraints>(bits);
    return;
  }
  if (!j.is_array())
    c.Fail("expected a list of constraint names or a number, got " + detail::JsonKind(j));
  // Gathered apart from v, so a bad entry late in the list cannot leave half the names applied.
  // Naming an axis twice changes nothing.
  RigidbodyConstraints out = RigidbodyConstraints::None;
  for (const Json& e : j) {
    const ConstraintName* found = nullptr;
    if (e.is_string())
      for (const auto& n : kConstraintNames)
        if (n.name == e.get<std::string>()) found = &n;
    // A non-string entry also ends up here, since found stays null; the message then gives its
    // JSON kind instead of its text.
    if (!found) {
      std::string message = "expected constraint names (";
      for (const auto& n : kConstraintNames) {
        if (&n != kConstraintNames) message.append(", ");
        message.append(n.name);
      }
      message.append("), got ");
      if (e.is_string())
        message.append("\"").append(e.get<std::string>()).append("\"");
      else
        message.append(detail::JsonKind(e));
      c.Fail(message);
    }
    out = out | found->value;
  }
  v = out;
}

void Rigidbody::Reflect(TypeBuilder<Rigidbody>& t) {
  t.Field("mass", &Rigidbody::mass)
      .Field("drag", &Rigidbody::drag)
      .Field("angularDrag", &Rigidbody::angularDrag)
      .Field("useGravity", &Rigidbody::useGravity)
      .Field("isKinematic", &Rigidbody::isKinematic)
      .Field("velocity", &Rigidbody::velocity)
      .Field("angularVelocity", &Rigidbody::angularVelocity)
      .Field("constraints", &Rigidbody::constraints)
      .Op("WakeUp", &Rigidbody::WakeUp)
      .Op("MovePosition", &Rigidbody::MovePosition);
}

Rigidbody::~Rigidbody() {
  if (physics_) physics_->world_->RemoveBody(*this);
}

void Rigidbody::OnEnable() {
  Physics& p = Physics::Of(engine());
  p.world_->AddBody(*this, p);
}

void Rigidbody::OnDisable() {
  if (physics_) physics_->world_->RemoveBody(*this);
}

// Nothing moves yet: the vector joins the sum for its mode, and the next step spends the sums. Two
// calls with (1, 0, 0) in one mode act like one with (2, 0, 0).
void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
  switch (mode) {
    case ForceMode::Force:
      force_ += force;
      break;
    case ForceMode::Acceleration:
      acceleration_ += force;
      break;
    case ForceMode::Impulse:
      impulse_ += force;
      break;
    case ForceMode::VelocityChange:
      velocityChange_ += force;
      break;
  }
}

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
  switch (mode) {
    case ForceMode::Force:
      torque_ += torque;
      break;
    // Acceleration over one step is a change of angular velocity of a * step.
    case ForceMode::Acceleration:
      // With a fixed step of 0.02, a torque of 10 adds 0.2 to the angular velocity. The step
      // length is read at the call, unlike for linear acceleration, which is queued unscaled.
      angularVelocityChange_ += torque * engine().time().fixedDeltaTime;
      break;
    case ForceMode::Impulse:
      angularImpulse_ += torque;
      break;
    case ForceMode::VelocityChange:
      angularVelocityChange_ += torque;
      break;
  }
}

// The push fades linearly from full force at the centre to nothing at the radius. With force 100,
// radius 10, upwardsModifier 4, the blast at the origin and the body at (3, 0, 0), the centre
// drops to (0, -4, 0), the distance is 5, the scale 0.5, and the body gets (30, 40, 0).
void Rigidbody::AddExplosionForce(float force, Vector3 position, float radius,
                                  float upwardsModifier, ForceMode mode) {
  // Lowering the centre tilts the push upwards. Distance is measured from the lowered centre too,
  // so a large modifier also weakens the push or puts the body out of reach.
  const Vector3 centre = position - Vector3::up() * upwardsModifier;
  const Vector3 offset = this->position() - centre;
  const float distance = offset.magnitude();
  // A radius of zero or less means no limit and no fading: the full force applies at any distance.
  if (radius > 0 && distance >= radius) return;
  const float scale = radius > 0 ? 1.0f - distance / radius : 1.0f;
  // A body exactly at the centre goes straight up.
  const Vector3 direction = distance > 1e-6f ? offset / distance : Vector3::up();
  AddForce(direction * (force * scale), mode);
}

// Only queued until the step; a second call replaces the first target.
void Rigidbody::MovePosition(Vector3 p) {
  movePosition_ = p;
}
void Rigidbody::MoveRotation(Quaternion rotation) {
  moveRotation_ = rotation.normalized();
}

// A queued move counts as done, so relative moves add up: from x = 0, calling
// MovePosition(position() + (1, 0, 0)) twice before a step targets x = 2.
Vector3 Rigidbody::position() const {
  return movePosition_ ? *movePosition_ : transform().position();
}

// A body out of the world counts as awake.
bool Rigidbody::IsSleeping() const {
  return physics_ && physics_->world_->IsSleeping(*this);
}

void Rigidbody::WakeUp() {
  if (physics_) physics_->world_->WakeUp(*this);
}

// ---- the module

Physics::Physics(Engine& engine)
    : engine_(engine), world_(std::make_unique<detail::PhysicsWorld>()) {}

// Defined here because deleting through the unique_ptr needs PhysicsWorld to be a complete type.
Physics::~Physics() = default;

Physics& Physics::Of(Engine& engine) {
  if (Physics* p = engine.GetModule<Physics>()) return *p;
  FailMissingModule("physics", "InstallPhysics(engine)");
}

std::optional<RaycastHit> Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance,
                                           int layerMask) const {
  return world_->Raycast(origin, direction, maxDistance, layerMask);
}

std::vector<Collider*> Physics::OverlapSphere(Vector3 center, float radius, int layerMask) const {
  return world_->OverlapSphere(center, radius, layerMask);
}

Vector3 Physics::gravity() const {
  return world_->gravity();
}
void Physics::SetGravity(Vector3 g) {
  world_->SetGravity(g);
}

void Physics::DrawDebug(Engine&, DebugDraw& draw) {
  world_->DrawDebug(draw);
}

void Physics::StepPhysics(Engine&, float step) {
  world_->Step(step);
}

void PhysicsDebugView::OnEnable() {
  engine().SetDebugView(visible);
}

// Flip first, then pass on: the engine is handed the new value.
void PhysicsDebugView::Toggle() {
  visible = !visible;
  engine().SetDebugView(visible);
}

// Registers the component types, then hands the module to the engine, which owns it; the returned
// reference is valid only as long as the engine keeps the module.
Physics& InstallPhysics(Engine& engine) {
  TypeRegistry& types = engine.types();
  types.Add<BoxCollider>();
  types.Add<SphereCollider>();
  types.Add<CapsuleCollider>();
  types.Add<ConvexCollider>();
  types.Add<Rigidbody>();
  types.Add<PhysicsDebugView>();
  return static_cast<Physics&>(engine.AddModule(std::make_unique<Physics>(engine)));
}

}  // namespace fw
