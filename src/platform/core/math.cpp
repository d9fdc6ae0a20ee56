// Maths implementation on GLM. GLM's formulas are the textbook right-handed ones; the engine's
// left-handedness is only a reading of the axes, so the numbers carry over unchanged.
#include "platform/core/math.h"

#include <algorithm>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat4x4.hpp>

namespace fw {
namespace {

// GLM's constructor takes w first, while Quaternion puts it last.
glm::quat ToGlm(Quaternion q) {
  return glm::quat(q.w, q.x, q.y, q.z);
}
Quaternion FromGlm(glm::quat q) {
  return {q.x, q.y, q.z, q.w};
}
glm::vec3 ToGlm(Vector3 v) {
  return {v.x, v.y, v.z};
}
Vector3 FromGlm(glm::vec3 v) {
  return {v.x, v.y, v.z};
}

// Brings any finite angle into [0, 360): -30 gives 330 and 725 gives 5.
float Wrap360(float degrees) {
  float d = std::fmod(degrees, 360.0f);
  if (d < 0.0f) d += 360.0f;
  // fmod of a tiny negative number plus 360 rounds to 360 in float.
  if (d >= 360.0f) d = 0.0f;
  return d;
}

}  // namespace

float Mathf::Round(float v) {
  // Ties go to even only under the default floating-point rounding mode.
  return std::nearbyint(v);
}
int Mathf::RoundToInt(float v) {
  return static_cast<int>(std::nearbyint(v));
}

// Velocity carries the spring's state between calls, so the caller must keep it and pass it back.
// From 0 towards 10 at rest, with smoothTime 1 and deltaTime 0.5, omega is 2, x is 1 and decay
// about 0.368, giving output 2.63 and velocity 7.37.
float Mathf::SmoothDamp(float current, float target, float& velocity, float smoothTime,
                        float deltaTime, float maxSpeed) {
  // Keeps omega finite when smoothTime is zero or negative.
  smoothTime = Max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  // A polynomial approximation of exp(-x), which stays between 0 and 1 for any x >= 0, so long
  // frames do not make the spring blow up.
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float originalTarget = target;
  const float maxChange = maxSpeed * smoothTime;
  const float change = Clamp(current - target, -maxChange, maxChange);
  target = current - change;
  const float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * decay;
  float output = target + (change + temp) * decay;
  // True when the output lies beyond the target on the side current was heading for.
  if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
    output = originalTarget;
    velocity = deltaTime > 0.0f ? (output - originalTarget) / deltaTime : 0.0f;
  }
  return output;
}

Vector2 Vector2::normalized() const {
  const float m = magnitude();
  return m > 1e-5f ? *this / m : zero();
}

Vector2 Vector2::MoveTowards(Vector2 current, Vector2 target, float maxDelta) {
  const Vector2 d = target - current;
  const float dist = d.magnitude();
  // The zero test matters for a negative maxDelta, where the division below would otherwise be 0 /
  // 0.
  if (dist <= maxDelta || dist == 0.0f) return target;
  return current + d / dist * maxDelta;
}

Vector3 Vector3::normalized() const {
  const float m = magnitude();
  return m > 1e-5f ? *this / m : zero();
}

float Vector3::Angle(Vector3 from, Vector3 to) {
  const float denom = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
  if (denom < 1e-15f) return 0.0f;
  // Rounding can push the cosine of parallel vectors just past 1, where acos returns NaN.
  const float c = Mathf::Clamp(Dot(from, to) / denom, -1.0f, 1.0f);
  return std::acos(c) * Mathf::Rad2Deg;
}

Vector3 Vector3::Slerp(Vector3 a, Vector3 b, float t) {
  return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

// Splits both vectors into length and direction, turns the direction and blends the length. From
// (2, 0, 0) to (0, 4, 0) at t = 0.5, the length is 3 and the turn 45 degrees about z, giving about
// (2.12, 2.12, 0).
Vector3 Vector3::SlerpUnclamped(Vector3 a, Vector3 b, float t) {
  const float la = a.magnitude();
  const float lb = b.magnitude();
  // A vector this short has no reliable direction to turn.
  if (la < 1e-6f || lb < 1e-6f) return LerpUnclamped(a, b, t);
  const Vector3 da = a / la;
  const Vector3 db = b / lb;
  const float length = la + (lb - la) * t;
  const float c = Mathf::Clamp(Dot(da, db), -1.0f, 1.0f);
  const float angle = std::acos(c);
  // Nearly parallel directions give a cross product too small for an axis, and a straight blend is
  // indistinguishable from the arc here.
  if (angle < 1e-5f) return LerpUnclamped(da, db, t).normalized() * length;
  Vector3 axis = Cross(da, db);
  if (axis.sqrMagnitude() < 1e-12f) {
    // Opposite directions: any perpendicular axis is a shortest way round.
    axis = Cross(da, std::fabs(da.x) < 0.9f ? right() : up());
  }
  const Quaternion turn = Quaternion::AngleAxis(angle * t * Mathf::Rad2Deg, axis.normalized());
  return (turn * da) * length;
}

Vector3 Vector3::MoveTowards(Vector3 current, Vector3 target, float maxDelta) {
  const Vector3 d = target - current;
  const float dist = d.magnitude();
  if (dist <= maxDelta || dist == 0.0f) return target;
  return current + d / dist * maxDelta;
}

Vector3 Vector3::ClampMagnitude(Vector3 v, float maxLength) {
  const float m = v.magnitude();
  return m > maxLength ? v / m * maxLength : v;
}

// Dividing by the squared length means onNormal need not be a unit vector: (3, 4, 0) onto (2, 0,
// 0) scales it by 6 / 4, giving (3, 0, 0).
Vector3 Vector3::Project(Vector3 v, Vector3 onNormal) {
  const float sq = onNormal.sqrMagnitude();
  if (sq < Mathf::Epsilon) return zero();
  return onNormal * (Dot(v, onNormal) / sq);
}

Vector3 Vector3::ProjectOnPlane(Vector3 v, Vector3 planeNormal) {
  // A zero normal projects to zero, so v comes back unchanged.
  return v - Project(v, planeNormal);
}

Vector3 Vector3::SmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime,
                            float deltaTime, float maxSpeed) {
  smoothTime = Mathf::Max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  Vector3 change = current - target;
  const Vector3 originalTarget = target;
  // The cap applies to the length of the whole offset, not to each axis, so diagonal motion is no
  // faster than motion along one axis.
  change = ClampMagnitude(change, maxSpeed * smoothTime);
  target = current - change;
  const Vector3 temp = (velocity + change * omega) * deltaTime;
  velocity = (velocity - temp * omega) * decay;
  Vector3 output = target + (change + temp) * decay;
  // Passing the target would be an overshoot: land on it instead.
  if (Dot(originalTarget - current, output - originalTarget) > 0.0f) {
    output = originalTarget;
    velocity = deltaTime > 0.0f ? (output - originalTarget) / deltaTime : zero();
  }
  return output;
}

Quaternion Quaternion::Euler(float x, float y, float z) {
  const glm::quat qx = glm::angleAxis(x * Mathf::Deg2Rad, glm::vec3(1, 0, 0));
  const glm::quat qy = glm::angleAxis(y * Mathf::Deg2Rad, glm::vec3(0, 1, 0));
  const glm::quat qz = glm::angleAxis(z * Mathf::Deg2Rad, glm::vec3(0, 0, 1));
  // The rightmost factor acts first, so this order must match the one eulerAngles takes apart.
  return FromGlm(qy * qx * qz);
}

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
  const Vector3 n = axis.normalized();
  // normalized() returns exact zero for a tiny axis, so the exact comparison is enough.
  if (n.sqrMagnitude() == 0.0f) return identity();
  return FromGlm(glm::angleAxis(degrees * Mathf::Deg2Rad, ToGlm(n)));
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
  const Vector3 z = forward.normalized();
  if (z.sqrMagnitude() == 0.0f) return identity();
  // The order up, then z, makes x point right: +y cross +z is +x.
  Vector3 x = Vector3::Cross(up, z);
  if (x.sqrMagnitude() < 1e-12f) {
    // Looking straight along `up`: turn from +z the shortest way instead.
    return FromToRotation(Vector3::forward(), z);
  }
  x = x.normalized();
  // z and x are perpendicular unit vectors, so y needs no normalising. It replaces `up`, which may
  // lean towards z.
  const Vector3 y = Vector3::Cross(z, x);
  // The columns are the images of the x, y and z axes.
  glm::mat3 m(ToGlm(x), ToGlm(y), ToGlm(z));
  return FromGlm(glm::normalize(glm::quat_cast(m)));
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
  const Vector3 a = from.normalized();
  const Vector3 b = to.normalized();
  if (a.sqrMagnitude() == 0.0f || b.sqrMagnitude() == 0.0f) return identity();
  const float d = Vector3::Dot(a, b);
  // Near opposite directions both the cross product and 1 + d approach zero, leaving nothing
  // dependable to normalise.
  if (d < -0.999999f) {
    // Opposite: half a turn about any axis perpendicular to `from`.
    Vector3 axis = Vector3::Cross(a, std::fabs(a.x) < 0.9f ? Vector3::right() : Vector3::up());
    return AngleAxis(180.0f, axis);
  }
  const Vector3 c = Vector3::Cross(a, b);
  // The cross product has length sin(angle) and w is 1 + cos(angle), which is the half-angle
  // quaternion up to scale. From +x to +y this is (0, 0, 1, 1), normalised to 90 degrees about z.
  return Quaternion{c.x, c.y, c.z, 1.0f + d}.normalized();
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
  return FromGlm(glm::slerp(ToGlm(a), ToGlm(b), Mathf::Clamp01(t)));
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) {
  t = Mathf::Clamp01(t);
  // q and -q are the same rotation; flipping the sign makes the blend take the shorter way.
  if (Dot(a, b) < 0.0f) b = {-b.x, -b.y, -b.z, -b.w};
  return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                    a.w + (b.w - a.w) * t}
      .normalized();
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
  // The absolute value treats q and -q as equal, so the result is at most 180 degrees.
  const float d = Mathf::Min(std::fabs(Dot(a, b)), 1.0f);
  // acos is very coarse near 1 in float, so rotations closer than about 0.16 degrees count as
  // equal.
  return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * Mathf::Rad2Deg;
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegrees) {
  const float angle = Angle(from, to);
  // Avoids dividing by zero below, and snaps to the exact target once Angle reads the two as
  // equal.
  if (angle == 0.0f) return to;
  return FromGlm(glm::slerp(ToGlm(from), ToGlm(to), Mathf::Min(1.0f, maxDegrees / angle)));
}

Vector3 Quaternion::eulerAngles() const {
  // For R = Ry * Rx * Rz: m12 = -sin x, m02 / m22 give y, m10 / m11 give z.
  const glm::mat3 m = glm::mat3_cast(ToGlm(*this));
  // GLM indexes [column][row].
  const float m12 = m[2][1], m02 = m[2][0], m22 = m[2][2], m10 = m[0][1], m11 = m[1][1];
  const float m00 = m[0][0], m20 = m[0][2];
  // atan2 rather than asin: asin loses most of its precision near +-90 degrees.
  const float cx = std::sqrt(m10 * m10 + m11 * m11);
  // cx is never negative, so x comes out within -90 to 90 before wrapping; a pitch of 120 reads
  // back as 60 with y and z changed to match.
  const float ex = std::atan2(-m12, cx);
  float ey, ez;
  // cx is |cos x|. Near zero, y and z turn about the same axis and the terms used here vanish.
  if (cx > 1e-4f) {
    ey = std::atan2(m02, m22);
    ez = std::atan2(m10, m11);
  } else {
    // Gimbal lock: fold the roll into the yaw.
    ey = std::atan2(-m20, m00);
    ez = 0.0f;
  }
  return {Wrap360(ex * Mathf::Rad2Deg), Wrap360(ey * Mathf::Rad2Deg), Wrap360(ez * Mathf::Rad2Deg)};
}

Quaternion Quaternion::normalized() const {
  const float m = std::sqrt(x * x + y * y + z * z + w * w);
  return m > 1e-12f ? Quaternion{x / m, y / m, z / m, w / m} : identity();
}

Quaternion Quaternion::operator*(Quaternion o) const {
  return FromGlm(ToGlm(*this) * ToGlm(o));
}

Vector3 Quaternion::operator*(Vector3 v) const {
  return FromGlm(ToGlm(*this) * ToGlm(v));
}

// Points are scaled first, then rotated, then moved. Scaling whole columns is what puts the scale
// before the rotation.
Matrix4x4 Matrix4x4::TRS(Vector3 t, Quaternion r, Vector3 s) {
  glm::mat4 m = glm::mat4_cast(ToGlm(r));
  m[0] *= s.x;
  m[1] *= s.y;
  m[2] *= s.z;
  m[3] = glm::vec4(t.x, t.y, t.z, 1.0f);
  Matrix4x4 out;
  std::copy_n(glm::value_ptr(m), 16, out.m);
  return out;
}

// The product applies `o` first, then this matrix, so a parent's matrix goes on the left.
Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
  const glm::mat4 r = glm::make_mat4(m) * glm::make_mat4(o.m);
  Matrix4x4 out;
  std::copy_n(glm::value_ptr(r), 16, out.m);
  return out;
}

// Needs a nonzero determinant; a TRS with a zero scale component has no inverse.
Matrix4x4 Matrix4x4::inverse() const {
  const glm::mat4 r = glm::inverse(glm::make_mat4(m));
  Matrix4x4 out;
  std::copy_n(glm::value_ptr(r), 16, out.m);
  return out;
}

// Takes the bottom row as 0, 0, 0, 1 and does no perspective divide, so it suits TRS matrices and
// their products, not projections.
Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
  return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
          m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
          m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

// Leaves out the translation, as for directions and offsets, but scale still changes the length.
Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
  return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
          m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

}  // namespace fw
