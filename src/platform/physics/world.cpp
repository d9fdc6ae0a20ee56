// The physics step on Bullet: records for colliders and bodies, transforms in and out, exact
// contacts, queries and debug lines. See detail/world.h for how the pieces map onto Bullet.
//
// One step:
//  1. sync in: bodies moved by MovePosition take their target; every collider's shape, attachment
//     and pose is read from its component and transform; bodies take their fields (mass, kind,
//     velocity, pending forces); a dynamic body whose transform differs from what the last step
//     wrote was moved by game code and is placed there.
//  2. one Bullet step of exactly dt (no substeps, no interpolation).
//  3. write back: dynamic bodies' poses to their transforms, every body's velocity to its fields.
//  4. contacts: triggers follow their transforms, the broadphase is brought up to date, then
//     trigger pairs are the ghosts' neighbours that touch (contactPairTest, distance <= 0) plus
//     what sweeps of fast colliders crossed; collision pairs are Bullet's manifolds between solids.
//     The new set is compared with the last one: the differences are the exits and enters.
// Contacts (step 4) live in contacts.cpp, with the ghosts' touch tests in triggers.cpp and the
// sweeps of fast colliders in sweeps.cpp.
#include "platform/physics/detail/world.h"

#include <BulletCollision/CollisionShapes/btConvexHullShape.h>

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/physics/detail/convert.h"

namespace fw::detail {

namespace {

// Hull shapes grow by their margin; keep it small so shards fit together.
constexpr float kHullMargin = 0.005f;
constexpr float kFriction = 0.6f;
constexpr float kRayLength = 100000.0f;

Vector3 Abs(Vector3 v) {
  return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

bool SameTransform(const btTransform& a, const btTransform& b) {
  return a.getOrigin() == b.getOrigin() && a.getRotation() == b.getRotation();
}

// False for a pose with a NaN in it: such a pose never compares equal, so the full sync, which
// keeps re-placing it, must run every step.
bool Comparable(const btTransform& t) {
  return SameTransform(t, t);
}
// The same for a position, a rotation or a scale kept to compare with later.
bool Comparable(Vector3 v) {
  return !std::isnan(v.x) && !std::isnan(v.y) && !std::isnan(v.z);
}
bool Comparable(Quaternion q) {
  return !std::isnan(q.x) && !std::isnan(q.y) && !std::isnan(q.z) && !std::isnan(q.w);
}

bool IsTrigger(const Owner& o) {
  return o.collider && o.collider->isTrigger;
}

// Which pairs Bullet should track (see the header of detail/world.h).
bool PairWanted(const Owner& a, const Owner& b) {
  auto solidShapeless = [](const Owner& o) {
    return !o.collider && o.body && o.body->solids.empty();
  };
  if (solidShapeless(a) || solidShapeless(b)) return false;
  if (a.body && a.body == b.body) return false;
  if (IsTrigger(a) || IsTrigger(b)) return a.body || b.body;
  // Two solids: a static solid object has no body; a body's object carries its solids.
  return (!a.collider && IsDynamic(a.body)) || (!b.collider && IsDynamic(b.body));
}

class PairFilter final : public btOverlapFilterCallback {
 public:
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
    if (!a->getUserPointer() || !b->getUserPointer()) return true;
    return PairWanted(OwnerOf(a), OwnerOf(b));
  }
};

// Ghost pairs have no physical response and get their contacts from contactPairTest: skip their
// narrow phase inside the step.
void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                  const btDispatcherInfo& info) {
  const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  if (!a->hasContactResponse() || !b->hasContactResponse()) return;
  btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

class LineCollector final : public btIDebugDraw {
 public:
  DebugDraw* out = nullptr;
  void drawLine(const btVector3& from, const btVector3& to, const btVector3& color) override {
    if (out)
      out->Line(Fw(from), Fw(to),
                Color(static_cast<float>(color.x()), static_cast<float>(color.y()),
                      static_cast<float>(color.z())));
  }
  void drawContactPoint(const btVector3&, const btVector3&, btScalar, int,
                        const btVector3&) override {}
  void reportErrorWarning(const char* warning) override {
    Log::Warning(std::string("physics: ") + warning);
  }
  void draw3dText(const btVector3&, const char*) override {}
  void setDebugMode(int) override {}
  int getDebugMode() const override { return DBG_DrawWireframe; }
};

const btVector3 kStaticColor(0.6, 0.6, 0.6);
const btVector3 kTriggerColor(0.2, 0.9, 0.3);
const btVector3 kKinematicColor(0.95, 0.85, 0.2);
const btVector3 kDynamicColor(0.3, 0.55, 1.0);

btTransform PoseOf(const Transform& t) {
  return btTransform(Bt(t.rotation()), Bt(t.position()));
}

// KeyOf(c, key.scale) == key, without building the key (a convex collider's points stay put).
bool SameShape(const Collider& c, const ShapeKey& key) {
  const ShapeDesc d = PhysicsWorld::ShapeOf(c);
  if (d.kind != key.kind || !(d.size == key.size) || d.radius != key.radius ||
      d.height != key.height || d.direction != key.direction || !Comparable(key.scale))
    return false;
  return d.points ? *d.points == key.points : key.points.empty();
}

ShapeKey KeyOf(const Collider& c, Vector3 scale) {
  const ShapeDesc d = PhysicsWorld::ShapeOf(c);
  ShapeKey k;
  k.kind = d.kind;
  k.size = d.size;
  k.radius = d.radius;
  k.height = d.height;
  k.direction = d.direction;
  k.scale = scale;
  if (d.points) k.points = *d.points;
  return k;
}

}  // namespace

// ---- set-up

PhysicsWorld::PhysicsWorld()
    : dispatcher_(&config_),
      world_(&dispatcher_, &broadphase_, &solver_, &config_),
      filter_(std::make_unique<PairFilter>()),
      drawer_(std::make_unique<LineCollector>()) {
  world_.setGravity(Bt(gravity_));
  world_.setForceUpdateAllAabbs(false);
  world_.getPairCache()->setInternalGhostPairCallback(&ghostCallback_);
  world_.getPairCache()->setOverlapFilterCallback(filter_.get());
  dispatcher_.setNearCallback(&NearCallback);
  world_.setDebugDrawer(drawer_.get());
}

PhysicsWorld::~PhysicsWorld() {
  // Bullet's world cleans up after its objects when it goes: take them out while they exist.
  for (BodyRec* b : bodyOrder_)
    if (b->inWorld) world_.removeRigidBody(b->body.get());
  for (ColliderRec* r : colliderOrder_) {
    if (r->object) world_.removeCollisionObject(r->object.get());
    if (r->collider) {
      r->collider->physics_ = nullptr;
    }
  }
  for (BodyRec* b : bodyOrder_) b->rigidbody->physics_ = nullptr;
}

void PhysicsWorld::SetGravity(Vector3 g) {
  gravity_ = g;
  world_.setGravity(Bt(g));
  for (BodyRec* b : bodyOrder_) b->mass = -1;  // re-applies gravity at the next sync
}

// ---- colliders

void PhysicsWorld::AddCollider(Collider& c, Physics& physics) {
  if (c.physics_) return;
  auto rec = std::make_unique<ColliderRec>();
  ColliderRec& r = *rec;
  r.collider = &c;
  if (!c.serial_) c.serial_ = nextSerial_++;
  r.serial = c.serial_;
  r.isTrigger = c.isTrigger;
  r.owner.collider = &r;
  const Vector3 scale = c.transform().lossyScale();
  BuildShape(r, KeyOf(c, scale));
  r.pose = ColliderPose(c, scale);
  c.physics_ = &physics;
  colliders_.emplace(&c, std::move(rec));
  auto at = std::lower_bound(colliderOrder_.begin(), colliderOrder_.end(), r.serial,
                             [](const ColliderRec* x, uint64_t s) { return x->serial < s; });
  colliderOrder_.insert(at, &r);
  Attach(r, NearestBody(c.gameObject()));
}

void PhysicsWorld::RemoveCollider(Collider& c) {
  auto it = colliders_.find(&c);
  if (it == colliders_.end()) return;
  ColliderRec& r = *it->second;
  Detach(r);
  std::erase(colliderOrder_, &r);
  std::erase_if(contacts_, [&](const Contact& k) { return k.a == r.serial || k.b == r.serial; });
  c.physics_ = nullptr;
  colliders_.erase(it);
}

void PhysicsWorld::BuildShape(ColliderRec& r, const ShapeKey& key) {
  const Vector3 s = Abs(key.scale);
  std::unique_ptr<btConvexShape> shape;
  float half = 0;
  switch (key.kind) {
    case ShapeDesc::Kind::Box: {
      const Vector3 h = Vector3::Scale(Abs(key.size), s) * 0.5f;
      const Vector3 safe = Vector3::Max(h, Vector3(1e-4f, 1e-4f, 1e-4f));
      shape = std::make_unique<btBoxShape>(Bt(safe));
      half = Mathf::Min(safe.x, Mathf::Min(safe.y, safe.z));
      break;
    }
    case ShapeDesc::Kind::Sphere: {
      const float radius =
          Mathf::Max(std::fabs(key.radius) * Mathf::Max(s.x, Mathf::Max(s.y, s.z)), 1e-4f);
      shape = std::make_unique<btSphereShape>(radius);
      half = radius;
      break;
    }
    case ShapeDesc::Kind::Capsule: {
      const int axis = Mathf::Clamp(key.direction, 0, 2);
      const float along = s[axis];
      const float across = Mathf::Max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
      const float radius = Mathf::Max(std::fabs(key.radius) * across, 1e-4f);
      const float straight = Mathf::Max(std::fabs(key.height) * along - 2 * radius, 0.0f);
      if (axis == 0)
        shape = std::make_unique<btCapsuleShapeX>(radius, straight);
      else if (axis == 1)
        shape = std::make_unique<btCapsuleShape>(radius, straight);
      else
        shape = std::make_unique<btCapsuleShapeZ>(radius, straight);
      half = radius;
      break;
    }
    case ShapeDesc::Kind::Convex: {
      auto hull = std::make_unique<btConvexHullShape>();
      Vector3 lo = Vector3::one() * Mathf::Infinity, hi = Vector3::one() * -Mathf::Infinity;
      for (Vector3 p : key.points) {
        const Vector3 q = Vector3::Scale(p, key.scale);
        hull->addPoint(Bt(q), false);
        lo = Vector3::Min(lo, q);
        hi = Vector3::Max(hi, q);
      }
      if (key.points.size() < 4) {
        Log::Warning("physics: '" + r.collider->gameObject().path() +
                     "': ConvexCollider needs at least 4 points, has " +
                     std::to_string(key.points.size()) + "; using a small box");
        shape = std::make_unique<btBoxShape>(btVector3(0.05, 0.05, 0.05));
        half = 0.05f;
        break;
      }
      hull->recalcLocalAabb();
      hull->setMargin(kHullMargin);
      hull->initializePolyhedralFeatures();
      const Vector3 ext = (hi - lo) * 0.5f;
      half = Mathf::Max(Mathf::Min(ext.x, Mathf::Min(ext.y, ext.z)), 1e-4f);
      shape = std::move(hull);
      break;
    }
  }
  r.key = key;
  r.halfSize = half;
  r.shape = std::move(shape);
}

void PhysicsWorld::MakeOwnObject(ColliderRec& r) {
  std::unique_ptr<btCollisionObject> o;
  if (r.isTrigger) {
    o = std::make_unique<btGhostObject>();
    o->setCollisionFlags(o->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE |
                         btCollisionObject::CF_STATIC_OBJECT);
  } else {
    o = std::make_unique<btCollisionObject>();
    o->setCollisionFlags(o->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
    o->setFriction(kFriction);
  }
  o->setCollisionShape(r.shape.get());
  o->setWorldTransform(r.pose);
  o->setUserPointer(&r.owner);
  // Static objects sleep as Bullet's own static bodies do; we move their bounds ourselves.
  o->forceActivationState(ISLAND_SLEEPING);
  o->setCustomDebugColor(r.isTrigger ? kTriggerColor : kStaticColor);
  world_.addCollisionObject(o.get(), btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
  r.object = std::move(o);
  r.objectStamp = nextStamp_++;
  r.memos.clear();
}

void PhysicsWorld::DropOwnObject(ColliderRec& r) {
  if (!r.object) return;
  world_.removeCollisionObject(r.object.get());
  r.object.reset();
  r.memos.clear();
}

void PhysicsWorld::Detach(ColliderRec& r) {
  if (BodyRec* b = r.body;
      b && std::find(b->solids.begin(), b->solids.end(), &r) != b->solids.end()) {
    std::erase(b->solids, &r);
    RebuildBody(*b);
  }
  DropOwnObject(r);
  r.body = nullptr;
  r.owner.body = nullptr;
}

void PhysicsWorld::Attach(ColliderRec& r, BodyRec* body) {
  // Called with the current attachment too: re-adding refreshes the pairs Bullet tracks for an
  // object whose role changed.
  Detach(r);
  r.body = body;
  r.owner.body = body;
  r.hasPrev = false;
  r.resync = true;  // the local pose below may come from a pose the step has not read
  if (body && !r.isTrigger) {
    r.local = PoseInBody(*r.collider, body->rigidbody->transform(), r.key.scale);
    body->solids.push_back(&r);
    RebuildBody(*body);
  } else {
    MakeOwnObject(r);
  }
}

BodyRec* PhysicsWorld::NearestBody(const GameObject& g) const {
  if (bodyByObject_.empty()) return nullptr;
  for (const Transform* t = &g.transform(); t; t = t->parent())
    if (auto it = bodyByObject_.find(&t->gameObject()); it != bodyByObject_.end())
      return it->second;
  return nullptr;
}

Rigidbody* PhysicsWorld::AttachedBody(const Collider& c) const {
  auto it = colliders_.find(&c);
  return it != colliders_.end() && it->second->body ? it->second->body->rigidbody : nullptr;
}

ColliderRec* PhysicsWorld::Resolve(const btCollisionObject* object, int childIndex) const {
  if (!object || !object->getUserPointer()) return nullptr;
  const Owner& o = OwnerOf(object);
  if (o.collider) return o.collider;
  if (!o.body || o.body->solids.empty()) return nullptr;
  const size_t i = childIndex < 0 ? 0 : static_cast<size_t>(childIndex);
  return i < o.body->solids.size() ? o.body->solids[i] : nullptr;
}

// ---- bodies

void PhysicsWorld::AddBody(Rigidbody& rb, Physics& physics) {
  if (rb.physics_) return;
  auto rec = std::make_unique<BodyRec>();
  BodyRec& b = *rec;
  b.rigidbody = &rb;
  b.serial = nextSerial_++;
  b.owner.body = &b;
  b.pose = PoseOf(rb.transform());
  b.poseChain.Take(rb.transform());
  btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &b.empty);
  info.m_friction = kFriction;
  b.body = std::make_unique<btRigidBody>(info);
  b.body->setUserPointer(&b.owner);
  b.body->setWorldTransform(b.pose);
  b.body->setInterpolationWorldTransform(b.pose);
  b.body->setLinearVelocity(Bt(rb.velocity));
  b.body->setAngularVelocity(Bt(rb.angularVelocity));
  b.writtenVelocity = rb.velocity;
  b.writtenAngularVelocity = rb.angularVelocity;
  rb.physics_ = &physics;
  bodies_.emplace(&rb, std::move(rec));
  bodyOrder_.push_back(&b);
  bodyByObject_.emplace(&rb.gameObject(), &b);
  RebuildBody(b);
  // Colliders at or below the object that now move with this body, in contact order (the order
  // of the body's shape). Only the object's own tree can hold them.
  std::vector<ColliderRec*> below;
  CollectBelow(rb.gameObject(), below);
  std::sort(below.begin(), below.end(),
            [](const ColliderRec* x, const ColliderRec* y) { return x->serial < y->serial; });
  for (ColliderRec* r : below)
    if (NearestBody(r->collider->gameObject()) == &b) Attach(*r, &b);
}

void PhysicsWorld::CollectBelow(const GameObject& g, std::vector<ColliderRec*>& out) const {
  for (const auto& component : g.components())
    if (auto* c = dynamic_cast<const Collider*>(component.get()))
      if (auto it = colliders_.find(c); it != colliders_.end()) out.push_back(it->second.get());
  for (const Transform* child : g.transform().children()) CollectBelow(child->gameObject(), out);
}

void PhysicsWorld::RemoveBody(Rigidbody& rb) {
  auto it = bodies_.find(&rb);
  if (it == bodies_.end()) return;
  BodyRec& b = *it->second;
  if (b.inWorld) world_.removeRigidBody(b.body.get());
  b.inWorld = false;
  if (auto o = bodyByObject_.find(&rb.gameObject()); o != bodyByObject_.end() && o->second == &b)
    bodyByObject_.erase(o);
  // Its colliders stay where they are, static (or on an ancestor's body at the next sync).
  // Only records are read here: during engine teardown the components may already be gone.
  const auto solids = b.solids;
  b.solids.clear();
  for (ColliderRec* r : solids) {
    r->body = nullptr;
    r->owner.body = nullptr;
    r->pose = b.pose * r->local;
    r->resync = true;
    MakeOwnObject(*r);
  }
  for (ColliderRec* r : colliderOrder_)
    if (r->body == &b) {
      r->body = nullptr;
      r->owner.body = nullptr;
      r->resync = true;
      DropOwnObject(*r);
      MakeOwnObject(*r);
    }
  std::erase(bodyOrder_, &b);
  rb.physics_ = nullptr;
  bodies_.erase(it);
}

void PhysicsWorld::RebuildBody(BodyRec& b) {
  if (b.inWorld) world_.removeRigidBody(b.body.get());
  b.compound.reset();
  btCollisionShape* shape = &b.empty;
  if (b.solids.size() == 1 && SameTransform(b.solids[0]->local, btTransform::getIdentity())) {
    shape = b.solids[0]->shape.get();
  } else if (!b.solids.empty()) {
    b.compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b.solids.size()));
    for (ColliderRec* r : b.solids) b.compound->addChildShape(r->local, r->shape.get());
    shape = b.compound.get();
  }
  b.body->setCollisionShape(shape);
  b.shapeStamp = nextStamp_++;
  b.dirty = true;
  b.mass = -1;  // re-applies every property
  ApplyBodyProperties(b);
  world_.addRigidBody(b.body.get(), btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
  b.inWorld = true;
  // Bullet puts massless bodies to sleep when they are added; a kinematic one must stay awake to be
  // moved and to wake what it touches.
  if (b.kinematic) b.body->forceActivationState(DISABLE_DEACTIVATION);
  // addRigidBody gives every body the world's gravity; ours may have it off.
  b.body->setGravity(b.useGravity && !b.kinematic ? Bt(gravity_) : btVector3(0, 0, 0));
  b.dirty = false;
}

void PhysicsWorld::ApplyBodyProperties(BodyRec& b) {
  const Rigidbody& rb = *b.rigidbody;
  btRigidBody& body = *b.body;
  const bool kindChanged = rb.isKinematic != b.kinematic;
  if (kindChanged && !b.dirty) {
    // A change of kind changes which pairs Bullet tracks: rebuild, which re-adds the body.
    b.kinematic = rb.isKinematic;
    RebuildBody(b);
    return;
  }
  b.kinematic = rb.isKinematic;
  const float mass = Mathf::Max(rb.mass, 1e-4f);
  if (mass != b.mass || b.useGravity != rb.useGravity || b.constraints != rb.constraints ||
      b.drag != rb.drag || b.angularDrag != rb.angularDrag || b.gravity != gravity_) {
    b.mass = mass;
    b.useGravity = rb.useGravity;
    b.constraints = rb.constraints;
    b.drag = rb.drag;
    b.angularDrag = rb.angularDrag;
    b.gravity = gravity_;
    int flags = body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (b.kinematic) {
      flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
      body.setMassProps(0, btVector3(0, 0, 0));
      body.forceActivationState(DISABLE_DEACTIVATION);
    } else {
      btVector3 inertia(0, 0, 0);
      body.getCollisionShape()->calculateLocalInertia(mass, inertia);
      body.setMassProps(mass, inertia);
      if (body.getActivationState() == DISABLE_DEACTIVATION) body.forceActivationState(ACTIVE_TAG);
      body.activate(true);
    }
    body.setCollisionFlags(flags);
    body.updateInertiaTensor();
    body.setFlags(rb.useGravity ? body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY
                                : body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(rb.useGravity && !b.kinematic ? Bt(gravity_) : btVector3(0, 0, 0));
    using C = RigidbodyConstraints;
    const auto c = rb.constraints;
    body.setLinearFactor(btVector3(HasAny(c, C::FreezePositionX) ? 0 : 1,
                                   HasAny(c, C::FreezePositionY) ? 0 : 1,
                                   HasAny(c, C::FreezePositionZ) ? 0 : 1));
    body.setAngularFactor(btVector3(HasAny(c, C::FreezeRotationX) ? 0 : 1,
                                    HasAny(c, C::FreezeRotationY) ? 0 : 1,
                                    HasAny(c, C::FreezeRotationZ) ? 0 : 1));
    // Bullet keeps this fraction of speed per second; convert from the per-step rule v / (1 + k
    // dt).
    auto damping = [](float k) {
      const float dt = 0.02f;
      return Mathf::Clamp(1.0f - std::pow(1.0f / (1.0f + Mathf::Max(k, 0.0f) * dt), 1.0f / dt),
                          0.0f, 1.0f);
    };
    body.setDamping(damping(rb.drag), damping(rb.angularDrag));
    if (!b.solids.empty()) {
      float smallest = Mathf::Infinity;
      for (const ColliderRec* r : b.solids) smallest = Mathf::Min(smallest, r->halfSize);
      body.setCcdMotionThreshold(smallest);
      body.setCcdSweptSphereRadius(smallest * 0.8f);
    } else {
      body.setCcdMotionThreshold(0);
    }
    body.setCustomDebugColor(b.kinematic ? kKinematicColor : kDynamicColor);
  }
}

bool PhysicsWorld::IsSleeping(const Rigidbody& rb) const {
  auto it = bodies_.find(&rb);
  return it != bodies_.end() && it->second->body->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsWorld::WakeUp(const Rigidbody& rb) {
  if (auto it = bodies_.find(&rb); it != bodies_.end()) it->second->body->activate(true);
}

// ---- the step

void PhysicsWorld::Step(float dt) {
  ++steps_;
  SyncIn();
  world_.stepSimulation(dt, 0, dt);
  WriteBack();
  std::vector<Contact> now;
  FindContacts(now);
  std::vector<Contact> exits, enters;
  std::set_difference(contacts_.begin(), contacts_.end(), now.begin(), now.end(),
                      std::back_inserter(exits));
  std::set_difference(now.begin(), now.end(), contacts_.begin(), contacts_.end(),
                      std::back_inserter(enters));
  contacts_ = std::move(now);
  for (ColliderRec* r : colliderOrder_) {
    r->prevPose = r->pose;
    r->hasPrev = true;
  }
  Dispatch(exits, enters);
}

void PhysicsWorld::SyncIn() {
  // Bodies' poses first: their colliders' places in them depend on them.
  for (BodyRec* b : bodyOrder_) ReadBodyPose(*b);
  for (ColliderRec* r : colliderOrder_) SyncCollider(*r);
  for (BodyRec* b : bodyOrder_) {
    ApplyBodyProperties(*b);
    if (b->kinematic)
      b->body->setWorldTransform(b->pose);
    else
      PushMotion(*b);
    ClearQueuedMotion(*b->rigidbody);
  }
}

void PhysicsWorld::ReadBodyPose(BodyRec& b) {
  Rigidbody& rb = *b.rigidbody;
  Transform& t = rb.transform();
  if (rb.movePosition_) t.SetPosition(*rb.movePosition_);
  if (rb.moveRotation_) t.SetRotation(*rb.moveRotation_);
  if (!b.poseChain.Unchanged(t)) {
    b.pose = PoseOf(t);
    b.poseChain.Take(t);
  }
}

void PhysicsWorld::SyncCollider(ColliderRec& r) {
  Collider& c = *r.collider;
  // Nothing it is built or placed from changed since the last read: reading again would find
  // the same shape, body and pose, and change nothing.
  if (!r.resync && c.isTrigger == r.isTrigger && c.center == r.center && SameShape(c, r.key) &&
      r.chain.Unchanged(c.transform()))
    return;
  r.resync = false;
  const Vector3 scale = c.transform().lossyScale();
  const ShapeKey key = KeyOf(c, scale);
  r.pose = ColliderPose(c, scale);
  r.chain.Take(c.transform());
  r.center = c.center;
  BodyRec* body = NearestBody(c.gameObject());
  const bool reshape = !(key == r.key);
  if (reshape) {
    // The old shape may be referenced by a body or an object: take it out of both first.
    Detach(r);
    BuildShape(r, key);
  }
  if (reshape || body != r.body || c.isTrigger != r.isTrigger) {
    r.isTrigger = c.isTrigger;
    Attach(r, body);
    return;
  }
  MoveCollider(r, scale);
}

void PhysicsWorld::MoveCollider(ColliderRec& r, Vector3 scale) {
  const Collider& c = *r.collider;
  if (r.object) {
    if (!SameTransform(r.object->getWorldTransform(), r.pose)) {
      r.object->setWorldTransform(r.pose);
      world_.updateSingleAabb(r.object.get());
    }
  } else if (r.body) {
    const btTransform local = PoseInBody(c, r.body->rigidbody->transform(), scale);
    if (!SameTransform(local, r.local)) {
      r.local = local;
      RebuildBody(*r.body);
    }
    if (!Comparable(r.local)) r.resync = true;
  }
  if (!Comparable(r.pose)) r.resync = true;
}

bool PhysicsWorld::MovedSinceWriteBack(const BodyRec& b) {
  const Rigidbody& rb = *b.rigidbody;
  const Transform& t = rb.transform();
  // The chain says whether anyone wrote the transform since the last write-back; the values
  // say whether the write moved it.
  return !b.written || rb.movePosition_ || rb.moveRotation_ ||
         ((!b.writtenChain.Unchanged(t) ||
           !(Comparable(b.writtenPosition) && Comparable(b.writtenRotation))) &&
          (t.position() != b.writtenPosition || t.rotation() != b.writtenRotation));
}

void PhysicsWorld::PushMotion(BodyRec& b) {
  const Rigidbody& rb = *b.rigidbody;
  btRigidBody& body = *b.body;
  if (MovedSinceWriteBack(b)) {
    body.setWorldTransform(b.pose);
    body.setInterpolationWorldTransform(b.pose);
    body.activate(true);
  }
  const btVector3 lin = body.getLinearFactor();
  Vector3 v = Vector3::Scale(rb.velocity, Fw(lin));
  Vector3 w = rb.angularVelocity;
  const float inv = 1.0f / b.mass;
  v += Vector3::Scale(rb.impulse_ * inv + rb.velocityChange_, Fw(lin));
  const btVector3 invInertiaTimesImpulse = body.getInvInertiaTensorWorld() * Bt(rb.angularImpulse_);
  w += Fw(invInertiaTimesImpulse) + rb.angularVelocityChange_;
  w = Vector3::Scale(w, Fw(body.getAngularFactor()));
  if (v != b.writtenVelocity || w != b.writtenAngularVelocity) body.activate(true);
  body.setLinearVelocity(Bt(v));
  body.setAngularVelocity(Bt(w));
  const Vector3 force = rb.force_ + rb.acceleration_ * b.mass;
  if (force != Vector3::zero()) {
    body.applyCentralForce(Bt(force));
    body.activate(true);
  }
  const btVector3 torque = Bt(rb.torque_);
  if (!torque.isZero()) {
    body.applyTorque(torque);
    body.activate(true);
  }
}

void PhysicsWorld::ClearQueuedMotion(Rigidbody& rb) {
  rb.movePosition_.reset();
  rb.moveRotation_.reset();
  rb.force_ = rb.acceleration_ = rb.impulse_ = rb.velocityChange_ = Vector3::zero();
  rb.torque_ = rb.angularImpulse_ = rb.angularVelocityChange_ = Vector3::zero();
}

void PhysicsWorld::WriteBack() {
  for (BodyRec* b : bodyOrder_) {
    Rigidbody& rb = *b->rigidbody;
    const btRigidBody& body = *b->body;
    Transform& t = rb.transform();
    if (!b->kinematic && (body.isActive() || !b->written)) {
      const btTransform& w = body.getWorldTransform();
      t.SetPositionAndRotation(Fw(w.getOrigin()), Fw(w.getRotation()));
    }
    // A sleeping or resting body nobody moved reads as it did after the last step.
    if (!b->writtenChain.Unchanged(t) || !b->poseChain.Unchanged(t)) {
      b->pose = PoseOf(t);
      b->writtenPosition = t.position();
      b->writtenRotation = t.rotation();
      b->writtenChain.Take(t);
      b->poseChain = b->writtenChain;
    }
    b->written = true;
    rb.velocity = Fw(body.getLinearVelocity());
    rb.angularVelocity = Fw(body.getAngularVelocity());
    b->writtenVelocity = rb.velocity;
    b->writtenAngularVelocity = rb.angularVelocity;
  }
}

// ---- queries

std::optional<RaycastHit> PhysicsWorld::Raycast(Vector3 origin, Vector3 direction,
                                                float maxDistance, int layerMask) const {
  const Vector3 dir = direction.normalized();
  if (dir == Vector3::zero() || !(maxDistance > 0)) return std::nullopt;
  const float length = Mathf::Min(maxDistance, kRayLength);
  const btVector3 from = Bt(origin), to = Bt(origin + dir * length);

  struct Callback final : btCollisionWorld::RayResultCallback {
    const PhysicsWorld* world = nullptr;
    int mask = 0;
    ColliderRec* best = nullptr;
    btVector3 normal;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      return static_cast<const btCollisionObject*>(proxy->m_clientObject)->getUserPointer() !=
             nullptr;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r,
                             bool normalInWorldSpace) override {
      const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
      ColliderRec* rec = world->Resolve(r.m_collisionObject, child);
      if (!rec || !(mask & (1 << (rec->collider->gameObject().layer & 31))))
        return m_closestHitFraction;
      if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
      m_closestHitFraction = r.m_hitFraction;
      m_collisionObject = r.m_collisionObject;
      best = rec;
      normal = normalInWorldSpace
                   ? r.m_hitNormalLocal
                   : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      return m_closestHitFraction;
    }
  } cb;
  cb.world = this;
  cb.mask = layerMask;
  world_.rayTest(from, to, cb);
  if (!cb.best) return std::nullopt;
  RaycastHit hit;
  hit.collider = cb.best->collider;
  hit.distance = static_cast<float>(cb.m_closestHitFraction) * length;
  hit.point = origin + dir * hit.distance;
  hit.normal = Fw(cb.normal).normalized();
  return hit;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vector3 center, float radius,
                                                   int layerMask) const {
  std::vector<Collider*> out;
  if (!(radius >= 0)) return out;
  btSphereShape ball(Mathf::Max(radius, 1e-4f));
  btCollisionObject probe;
  probe.setCollisionShape(&ball);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(center)));
  struct Gather final : btCollisionWorld::ContactResultCallback {
    const PhysicsWorld* world = nullptr;
    const btCollisionObject* self = nullptr;
    std::vector<ColliderRec*> found;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      return static_cast<const btCollisionObject*>(proxy->m_clientObject)->getUserPointer() !=
             nullptr;
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                             const btCollisionObjectWrapper* w1, int, int i1) override {
      if (cp.getDistance() > 0) return 0;
      const bool selfFirst = w0->getCollisionObject() == self;
      const btCollisionObject* other =
          selfFirst ? w1->getCollisionObject() : w0->getCollisionObject();
      if (ColliderRec* r = world->Resolve(other, selfFirst ? i1 : i0)) found.push_back(r);
      return 0;
    }
  } gather;
  gather.world = this;
  gather.self = &probe;
  const_cast<btDiscreteDynamicsWorld&>(world_).contactTest(&probe, gather);
  std::sort(gather.found.begin(), gather.found.end(),
            [](const ColliderRec* a, const ColliderRec* b) { return a->serial < b->serial; });
  gather.found.erase(std::unique(gather.found.begin(), gather.found.end()), gather.found.end());
  for (ColliderRec* r : gather.found)
    if (layerMask & (1 << (r->collider->gameObject().layer & 31))) out.push_back(r->collider);
  return out;
}

void PhysicsWorld::DrawDebug(DebugDraw& out) const {
  auto* drawer = static_cast<LineCollector*>(drawer_.get());
  drawer->out = &out;
  const_cast<btDiscreteDynamicsWorld&>(world_).debugDrawWorld();
  drawer->out = nullptr;
}

}  // namespace fw::detail
