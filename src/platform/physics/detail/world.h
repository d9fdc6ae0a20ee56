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
//  - A step costs what changed and what touches. Each record keeps the transform versions of its
//    object and ancestors from when it last read their world pose (a Chain), so a collider or body
//    nobody moved is not read again; a trigger keeps what its last touch test of each neighbour
//    found, and tests again only when either side moved or was rebuilt. Every Bullet call the step
//    makes stays the same (the broadphase's bookkeeping, and with it Bullet's contact order,
//    depends on them), so skipping reads never changes what the world simulates.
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

/// What a collider's shape is made of, in its object's local units (before the object's scale).
struct ShapeDesc {
  enum class Kind { Box, Sphere, Capsule, Convex } kind = Kind::Box;
  Vector3 size;                                  // box: full size
  float radius = 0;                              // sphere, capsule
  float height = 0;                              // capsule: end to end
  int direction = 1;                             // capsule: 0 x, 1 y, 2 z
  const std::vector<Vector3>* points = nullptr;  // convex
};

struct BodyRec;
struct ColliderRec;

/// The versions of a transform and of each of its ancestors, nearest first, when the world pose
/// was last read. A transform's version grows with each write of its local pose or parent, so equal
/// versions all the way up mean the world pose (and scale) read then is still the world pose.
class Chain {
 public:
  bool Unchanged(const Transform& t) const {
    size_t i = 0;
    for (const Transform* p = &t; p; p = p->parent(), ++i)
      if (i == versions_.size() || p->version() != versions_[i]) return false;
    return i == versions_.size();
  }
  void Take(const Transform& t) {
    versions_.clear();
    for (const Transform* p = &t; p; p = p->parent()) versions_.push_back(p->version());
  }
  /// Read again at the next look.
  void Forget() { versions_.clear(); }

 private:
  std::vector<uint64_t> versions_;  // empty: never read (no transform has an empty chain)
};

/// What a trigger's last touch test against one broadphase neighbour found, and the inputs it was
/// found from: the same shapes at the same poses touch the same way.
struct TouchMemo {
  const btCollisionObject* other = nullptr;
  uint64_t otherStamp = 0;  // the neighbour's shape stamp then
  btTransform selfPose, otherPose;
  std::vector<int> touched;  // child indices of the neighbour, sorted, unique
  uint64_t usedInStep = 0;
};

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
  // Change tracking: the chain when `pose` was last computed from the transform, the centre it
  // used, and whether the next sync must read everything regardless (a new record, a new body).
  Chain chain;
  Vector3 center;
  bool resync = true;
  uint64_t objectStamp = 0;      // new for each own object: the touch memos of others compare it
  std::vector<TouchMemo> memos;  // a trigger's own object: one per broadphase neighbour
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
  // The chain when `pose` and when the written pose were last read from the transform.
  Chain poseChain, writtenChain;
  uint64_t shapeStamp = 0;  // new for each rebuild of the Bullet body
};

class PhysicsWorld {
 public:
  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  /// A collider's shape: only the world reads it.
  static ShapeDesc ShapeOf(const Collider& c) { return c.Describe(); }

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
  void DrawDebug(DebugDraw& out) const;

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
  };

  /// One sighting of a pair in a step's search: a ghost's touch, a sweep, a manifold's point.
  struct Sighting {
    uint64_t a = 0, b = 0;  // serials, a < b
    bool trigger = false;
    bool pointFacesB = false;       // the point's normal points towards b
    ColliderRec* first = nullptr;   // serial a
    ColliderRec* second = nullptr;  // serial b
    const btManifoldPoint* point = nullptr;
    // The order of Contact: sorting sightings permutes them exactly as sorting contacts would.
    bool operator<(const Sighting& o) const { return o.After(a, b, trigger); }
    bool After(uint64_t oa, uint64_t ob, bool otrigger) const {
      return oa != a ? oa < a : (ob != b ? ob < b : otrigger < trigger);
    }
    bool SamePair(const Sighting& o) const { return a == o.a && b == o.b && trigger == o.trigger; }
    /// The contact point as seen from a.
    ContactPoint Point() const;
  };
  /// A solid pair that did not touch after the last step, and what this step's sightings say.
  struct Fresh {
    uint64_t a = 0, b = 0;
    int points = 0;
    bool touches = false;
    const Sighting* only = nullptr;  // its first sighting
  };

  /// Step 1: what the scene changed since the last step, into Bullet. In this order: bodies'
  /// poses, then colliders (placed in their bodies), then bodies' properties and motion.
  void SyncIn();
  void ReadBodyPose(BodyRec& b);
  void SyncCollider(ColliderRec& r);
  /// A collider whose shape, body and kind stayed: only its pose may have changed.
  void MoveCollider(ColliderRec& r, Vector3 scale);
  static bool MovedSinceWriteBack(const BodyRec& b);
  /// A dynamic body's velocities, forces and any move made by the scene, into Bullet.
  void PushMotion(BodyRec& b);
  /// The moves, forces and impulses queued on the body are spent by the step.
  static void ClearQueuedMotion(Rigidbody& rb);
  void WriteBack();
  /// Step 4's search, in this order: triggers placed and the broadphase brought up to date,
  /// then the pairs each kind of search sees, merged into `out`.
  void FindContacts(std::vector<Contact>& out);
  void PlaceTriggers();
  void FindTriggerPairs();
  void FindSweptPairs();
  void FindSolidPairs();
  void MergeSightings(std::vector<Contact>& out);
  void Dispatch(const std::vector<Contact>& exits, const std::vector<Contact>& enters);

  void BuildShape(ColliderRec& r, const ShapeKey& key);
  void Attach(ColliderRec& r, BodyRec* body);
  void MakeOwnObject(ColliderRec& r);
  void DropOwnObject(ColliderRec& r);
  void RebuildBody(BodyRec& b);
  void ApplyBodyProperties(BodyRec& b);
  void Detach(ColliderRec& r);
  BodyRec* NearestBody(const GameObject& g) const;
  /// The records of the live colliders at or below g.
  void CollectBelow(const GameObject& g, std::vector<ColliderRec*>& out) const;
  /// Notes a sighting of the pair when it can report (a trigger pair, or a solid pair with a
  /// dynamic body); false when it cannot.
  bool AddPair(ColliderRec& x, ColliderRec& y, bool trigger);
  /// Whether the pair was touching after the last step.
  bool Touching(uint64_t a, uint64_t b, bool trigger) const;
  /// Identifies the shape an object carries now: a rebuilt or new object gets a new stamp.
  static uint64_t StampOf(const btCollisionObject* object);
  static TouchMemo& Recall(ColliderRec& trigger, const btCollisionObject* other, size_t hint);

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
  uint64_t nextStamp_ = 1;
  uint64_t steps_ = 0;
  std::vector<Contact> contacts_;  // sorted
  // Scratch of FindContacts, kept to reuse its memory.
  std::vector<Sighting> sightings_;
  std::vector<Sighting> distinctPairs_;  // sightings_ without runs of one pair
  std::vector<Fresh> fresh_;
};

}  // namespace fw::detail
