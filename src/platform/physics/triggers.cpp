// Trigger pairs: every trigger is a ghost that follows its transform, and its broadphase
// neighbours are the candidates. A neighbour counts when Bullet's contactPairTest finds the two
// touching (distance <= 0). The test is the dear part of a step and its answer only changes when
// either side moves or is rebuilt, so each ghost keeps what its last test of each
// neighbour found (a TouchMemo) and tests again only then.
#include "platform/physics/detail/world.h"

#include <algorithm>

#include "platform/physics/detail/convert.h"

namespace fw::detail {

namespace {

struct TouchCallback final : btCollisionWorld::ContactResultCallback {
  const btCollisionObject* self = nullptr;
  std::vector<int> touched;  // child indices of the other object
  bool needsCollision(btBroadphaseProxy*) const override { return true; }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                           const btCollisionObjectWrapper* w1, int, int i1) override {
    if (cp.getDistance() > 0) return 0;
    const bool selfFirst = w0->getCollisionObject() == self;
    touched.push_back(selfFirst ? i1 : i0);
    (void)w1;
    return 0;
  }
};

}  // namespace

void PhysicsWorld::PlaceTriggers() {
  // Triggers on bodies follow their (written-back) transforms; static ones were placed in SyncIn.
  // (A solid's pose on a body comes from the body below.) Their bounds go to the broadphase every
  // step, moved or not, as the broadphase's own bookkeeping expects of moving objects.
  for (ColliderRec* r : colliderOrder_) {
    if (r->body && r->object) {
      const Collider& c = *r->collider;
      if (!r->chain.Unchanged(c.transform())) {
        r->pose = ColliderPose(c, r->key.scale);
        r->chain.Take(c.transform());
      }
      r->object->setWorldTransform(r->pose);
      world_.updateSingleAabb(r->object.get());
    }
  }
  world_.updateAabbs();
  world_.computeOverlappingPairs();
}

uint64_t PhysicsWorld::StampOf(const btCollisionObject* object) {
  if (!object->getUserPointer()) return 0;
  const Owner& o = OwnerOf(object);
  if (o.collider) return o.collider->objectStamp;
  return o.body ? o.body->shapeStamp : 0;
}

TouchMemo& PhysicsWorld::Recall(ColliderRec& trigger, const btCollisionObject* other, size_t hint) {
  auto& memos = trigger.memos;
  // Neighbours mostly keep their places in the ghost's list from step to step.
  if (hint < memos.size() && memos[hint].other == other) return memos[hint];
  for (TouchMemo& m : memos)
    if (m.other == other) return m;
  TouchMemo& m = memos.emplace_back();
  m.other = other;
  return m;
}

void PhysicsWorld::FindTriggerPairs() {
  // Each ghost's broadphase neighbours that really touch. The narrow test is the dear part, and
  // its answer only changes when either side moves or is rebuilt.
  TouchCallback touch;
  for (ColliderRec* r : colliderOrder_) {
    if (!r->isTrigger || !r->object) continue;
    auto* ghost = static_cast<btGhostObject*>(r->object.get());
    touch.self = ghost;
    const int neighbours = ghost->getNumOverlappingObjects();
    for (int i = 0; i < neighbours; ++i) {
      btCollisionObject* other = ghost->getOverlappingObject(i);
      const uint64_t stamp = StampOf(other);
      TouchMemo& memo = Recall(*r, other, static_cast<size_t>(i));
      if (!stamp || memo.otherStamp != stamp ||
          !SameBits(memo.selfPose, ghost->getWorldTransform()) ||
          !SameBits(memo.otherPose, other->getWorldTransform())) {
        touch.touched.clear();
        // Bullet's box-box and similar tests find nothing between two sleeping objects, and
        // ghosts always sleep: the ghost takes the test awake, so a body that falls asleep inside
        // a trigger is still inside it (and the answer does not depend on who is awake).
        ghost->forceActivationState(ACTIVE_TAG);
        world_.contactPairTest(ghost, other, touch);
        ghost->forceActivationState(ISLAND_SLEEPING);
        std::sort(touch.touched.begin(), touch.touched.end());
        touch.touched.erase(std::unique(touch.touched.begin(), touch.touched.end()),
                            touch.touched.end());
        memo.otherStamp = stamp;
        memo.selfPose = ghost->getWorldTransform();
        memo.otherPose = other->getWorldTransform();
        memo.touched = touch.touched;
      }
      memo.usedInStep = steps_;
      for (int child : memo.touched)
        if (ColliderRec* o = Resolve(other, child)) AddPair(*r, *o, true);
    }
    // Neighbours that left the broadphase take their memos with them.
    std::erase_if(r->memos, [this](const TouchMemo& m) { return m.usedInStep != steps_; });
  }
}

}  // namespace fw::detail
