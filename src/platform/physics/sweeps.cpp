// Sweeps: a collider on a body that moved further than its own half-size since the last step
// sweeps its shape from where it was to where it is, and every trigger pair it crossed counts
// as touching in this step, so a fast body cannot pass through a thin trigger between two steps.
#include "platform/physics/detail/world.h"

#include "platform/physics/detail/convert.h"

namespace fw::detail {

namespace {

struct SweepCallback final : btCollisionWorld::ConvexResultCallback {
  const btCollisionObject* self = nullptr;
  const btCollisionObject* selfBody = nullptr;
  bool selfIsTrigger = false;
  std::vector<std::pair<const btCollisionObject*, int>> hits;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o == self || o == selfBody || !o->getUserPointer()) return false;
    // Only trigger pairs come of a sweep: a solid's sweep needs only the triggers on its way (the
    // narrow test against every solid it passes, shards against shards, is most of its cost).
    return selfIsTrigger || (OwnerOf(o).collider && OwnerOf(o).collider->isTrigger);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
    const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    hits.emplace_back(r.m_hitCollisionObject, child);
    return m_closestHitFraction;  // keep sweeping: every crossing counts
  }
};

}  // namespace

void PhysicsWorld::FindSweptPairs() {
  for (ColliderRec* r : colliderOrder_) {
    if (!r->body) continue;
    const btTransform pose = r->object ? r->pose : r->body->body->getWorldTransform() * r->local;
    r->pose = pose;
    if (!r->hasPrev) continue;
    const btScalar moved = (pose.getOrigin() - r->prevPose.getOrigin()).length();
    if (moved <= r->halfSize) continue;
    SweepCallback sweep;
    sweep.self = r->object.get();
    sweep.selfBody = r->body->body.get();
    sweep.selfIsTrigger = r->isTrigger;
    world_.convexSweepTest(r->shape.get(), r->prevPose, pose, sweep, 0);
    for (auto [object, child] : sweep.hits)
      if (ColliderRec* o = Resolve(object, child)) {
        if (r->isTrigger || o->isTrigger) AddPair(*r, *o, true);
      }
  }
}

}  // namespace fw::detail
