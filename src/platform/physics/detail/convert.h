// Small pieces shared by the physics world's source files: conversions between our maths types
// and Bullet's, pose comparisons and the owners behind Bullet objects. Private to
// src/platform/physics.
#pragma once

#include <bit>
#include <cstdint>

#include "platform/physics/detail/world.h"

namespace fw::detail {

// A solid pair counts as touching from the first contact point this close (Bullet keeps points
// up to its breaking threshold, 2 cm, which would enter collisions early).
inline constexpr float kTouchSlop = 0.005f;

inline btVector3 Bt(Vector3 v) {
  return {v.x, v.y, v.z};
}
inline Vector3 Fw(const btVector3& v) {
  return {static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z())};
}
inline btQuaternion Bt(Quaternion q) {
  return {q.x, q.y, q.z, q.w};
}
inline Quaternion Fw(const btQuaternion& q) {
  return {static_cast<float>(q.x()), static_cast<float>(q.y()), static_cast<float>(q.z()),
          static_cast<float>(q.w())};
}

// Bit for bit: what a cached result may be reused for (-0 and 0 differ, a NaN equals itself).
static_assert(sizeof(btScalar) == sizeof(uint32_t));
inline bool SameBits(const btTransform& a, const btTransform& b) {
  auto same = [](btScalar x, btScalar y) {
    return std::bit_cast<uint32_t>(x) == std::bit_cast<uint32_t>(y);
  };
  for (int i = 0; i < 3; ++i) {
    if (!same(a.getOrigin()[i], b.getOrigin()[i])) return false;
    for (int j = 0; j < 3; ++j)
      if (!same(a.getBasis()[i][j], b.getBasis()[i][j])) return false;
  }
  return true;
}

inline Owner& OwnerOf(const btCollisionObject* o) {
  return *static_cast<Owner*>(o->getUserPointer());
}

inline bool IsDynamic(const BodyRec* b) {
  return b && !b->kinematic;
}

/// The collider's pose in the body on `bodyObject` (its own object or an ancestor's), from the
/// local poses in between: it stays bit for bit the same while the body moves, where one worked
/// out from the two world poses would differ in its last bits at nearly every step.
inline btTransform PoseInBody(const Collider& c, const Transform& bodyObject, Vector3 scale) {
  Matrix4x4 below;  // the collider's object in the body's object, unscaled by the body
  Quaternion turn = Quaternion::identity();
  for (const Transform* t = &c.transform(); t && t != &bodyObject; t = t->parent()) {
    below = Matrix4x4::TRS(t->localPosition(), t->localRotation(), t->localScale()) * below;
    turn = t->localRotation() * turn;
  }
  turn = turn.normalized();
  const Vector3 origin = Vector3::Scale(bodyObject.lossyScale(), below.GetPosition());
  return btTransform(Bt(turn), Bt(origin + turn * Vector3::Scale(scale, c.center)));
}

inline btTransform ColliderPose(const Collider& c, Vector3 scale) {
  const Transform& t = c.transform();
  const Quaternion q = t.rotation();
  return btTransform(Bt(q), Bt(t.position() + q * Vector3::Scale(scale, c.center)));
}

}  // namespace fw::detail
