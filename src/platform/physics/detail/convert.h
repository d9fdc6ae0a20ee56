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

inline btTransform ColliderPose(const Collider& c, Vector3 scale) {
  const Transform& t = c.transform();
  const Quaternion q = t.rotation();
  return btTransform(Bt(q), Bt(t.position() + q * Vector3::Scale(scale, c.center)));
}

}  // namespace fw::detail
