// The Bullet side of the physics module: one record per live collider and per live rigid body,
// the Bullet objects they own, and the contact bookkeeping. Private to src/platform/physics.
//
// How the pieces map onto Bullet:
//  - A rigid body is one btRigidBody (no motion state: kinematic bodies are placed directly, so
//    Bullet never overwrites their pose). Its shape is its solid colliders: the collider's own
//    shape when there is one at the body's origin, else a compound of them.
//  - A static solid collider is a btCollisionObject of its own. Every trigger, static or on a body,
//    is a btGhostObject of its own that follows its transform; the ghost pair callback keeps each
//    ghost's list of broadphase neighbours, the candidates for its contacts.
//  - Our overlap filter decides which pairs Bullet tracks: triggers meet anything when one side has
//    a body (so kinematic bodies meet static triggers, which Bullet's default filter would drop),
//    solids meet when one side is dynamic. Pairs with a ghost skip Bullet's narrow phase; their
//    contacts come from contactPairTest.
//  - Contacts are keyed by the two colliders' serials, never by Bullet objects, so rebuilding a
//    body's shape (a collider added, a body made kinematic) neither exits nor re-enters its pairs.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/physics/physics.h"

namespace fw::detail {

struct BodyRec;
struct ColliderRec;

/// What a Bullet object stands for (its user pointer).
struct Owner {
  ColliderRec* collider = nullptr;  // set on a collider's own object (static solid or trigger)
  BodyRec* body = nullptr;          // the body: its btRigidBody, or the body a trigger moves with
};

/// Everything a collider's Bullet shape was built from; a change rebuilds it.
struct ShapeKey {
  ShapeDesc::Kind kind = ShapeDesc::Kind::Box;
  Vector3 size, scale;
  float radius = 0, height = 0;
  int direction = 1;
  std::vector<Vector3> points;
  bool operator==(const ShapeKey&) const = default;
};

struct ColliderRec {
  Collider* collider = nullptr;
  uint64_t serial = 0;
  bool isTrigger = false;
  ShapeKey key;
  std::unique_ptr<btConvexShape> shape;
  float halfSize = 0;  // smallest half extent: moves longer than this in one step are swept
  Owner owner;
  std::unique_ptr<btCollisionObject> object;  // static solids and triggers only
  BodyRec* body = nullptr;
  btTransform local = btTransform::getIdentity();  // pose in the body (solid on a body)
  btTransform pose = btTransform::getIdentity();   // world pose at the last sync
  btTransform prevPose = btTransform::getIdentity();
  bool hasPrev = false;
};

struct BodyRec {
  Rigidbody* rigidbody = nullptr;
  uint64_t serial = 0;
  Owner owner;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  btEmptyShape empty;
  std::vector<ColliderRec*> solids;  // in the shape's child order
  bool dirty = true;                 // the shape or the kind must be rebuilt
  bool inWorld = false;
  // What was applied to the Bullet body, to see changes to the component's fields.
  bool kinematic = false;
  float mass = -1, drag = -1, angularDrag = -1;
  bool useGravity = true;
  RigidbodyConstraints constraints = RigidbodyConstraints::None;
  Vector3 gravity;
  // The transform as the last write-back left it; anything else is a move by game code.
  Vector3 writtenPosition;
  Quaternion writtenRotation;
  bool written = false;
  Vector3 writtenVelocity, writtenAngularVelocity;
  btTransform pose = btTransform::getIdentity();
};

class PhysicsWorld {
 public:
  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  void AddCollider(Collider& c, Physics& physics);
  void RemoveCollider(Collider& c);
  void AddBody(Rigidbody& rb, Physics& physics);
  void RemoveBody(Rigidbody& rb);
  Rigidbody* AttachedBody(const Collider& c) const;
  bool IsSleeping(const Rigidbody& rb) const;
  void WakeUp(const Rigidbody& rb);

  void Step(float dt);

  std::optional<RaycastHit> Raycast(Vector3 origin, Vector3 direction, float maxDistance,
                                    int layerMask) const;
  std::vector<Collider*> OverlapSphere(Vector3 center, float radius, int layerMask) const;
  void DebugLines(std::vector<DebugLine>& out) const;

  Vector3 gravity() const { return gravity_; }
  void SetGravity(Vector3 g);

  /// The collider behind a Bullet object and, for a compound, the child index.
  ColliderRec* Resolve(const btCollisionObject* object, int childIndex) const;

 private:
  struct Contact {
    uint64_t a = 0, b = 0;  // serials, a < b
    bool trigger = false;
    Ref<Collider> colliderA, colliderB;
    std::vector<ContactPoint> points;  // as seen from a
    bool operator<(const Contact& o) const {
      return a != o.a ? a < o.a : (b != o.b ? b < o.b : trigger < o.trigger);
    }
    bool SameKey(const Contact& o) const { return a == o.a && b == o.b && trigger == o.trigger; }
  };

  void SyncIn();
  void WriteBack();
  void FindContacts(std::vector<Contact>& out);
  void Dispatch(const std::vector<Contact>& exits, const std::vector<Contact>& enters);

  void BuildShape(ColliderRec& r, const ShapeKey& key);
  void Attach(ColliderRec& r, BodyRec* body);
  void MakeOwnObject(ColliderRec& r);
  void DropOwnObject(ColliderRec& r);
  void RebuildBody(BodyRec& b);
  void ApplyBodyProperties(BodyRec& b);
  void Detach(ColliderRec& r);
  BodyRec* NearestBody(const GameObject& g) const;
  void AddPair(std::vector<Contact>& out, ColliderRec& x, ColliderRec& y, bool trigger) const;

  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_;
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_;
  btGhostPairCallback ghostCallback_;
  std::unique_ptr<btOverlapFilterCallback> filter_;
  std::unique_ptr<btIDebugDraw> drawer_;
  Vector3 gravity_{0, -9.81f, 0};

  std::unordered_map<const Collider*, std::unique_ptr<ColliderRec>> colliders_;
  std::vector<ColliderRec*> colliderOrder_;  // by serial
  std::unordered_map<const Rigidbody*, std::unique_ptr<BodyRec>> bodies_;
  std::vector<BodyRec*> bodyOrder_;  // by serial
  std::unordered_map<const GameObject*, BodyRec*> bodyByObject_;
  uint64_t nextSerial_ = 1;
  std::vector<Contact> contacts_;  // sorted
};

}  // namespace fw::detail
