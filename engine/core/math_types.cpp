/*
 * Converts between Euler angles and quaternions and builds a rotation from a view direction,
 * working through the rotated basis vectors.
 */
#include "engine/core/math_types.h"

#include <cmath>

namespace engine {

Quaternion EulerDegrees(const Vector3& degrees) {
  const Vector3 r = glm::radians(degrees);
  const Quaternion qx = glm::angleAxis(r.x, axis::Right);
  const Quaternion qy = glm::angleAxis(r.y, axis::Up);
  const Quaternion qz = glm::angleAxis(r.z, axis::Forward);
  return qy * qx * qz;
}

Vector3 ToEulerDegrees(const Quaternion& q) {
  // Inverse of qy * qx * qz: read the rotated basis.
  const glm::mat3 m = glm::mat3_cast(q);
  const Vector3 f = m[2];  // forward column
  const Vector3 u = m[1];
  const Vector3 r = m[0];
  // The forward column's y is -sin(pitch); the clamp keeps rounding from making asin return NaN.
  const float pitch = std::asin(glm::clamp(-f.y, -1.0f, 1.0f));
  float yaw = 0.0f;
  float roll = 0.0f;
  if (std::abs(f.y) < 0.9999f) {
    yaw = std::atan2(f.x, f.z);
    roll = std::atan2(r.y, u.y);
  } else {
    // Near straight up or down, yaw and roll share one axis, so roll stays 0 and yaw takes the
    // whole turn.
    yaw = std::atan2(-r.z, r.x);
  }
  Vector3 deg = glm::degrees(Vector3(pitch, yaw, roll));
  for (int i = 0; i < 3; ++i) {
    if (deg[i] < 0.0f) deg[i] += 360.0f;
    // A tiny negative angle plus 360 can round to exactly 360, which becomes 0 here.
    if (deg[i] >= 360.0f) deg[i] -= 360.0f;
  }
  return deg;
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
  const float len = glm::length(forward);
  if (len < 1e-6f) return Quaternion(1, 0, 0, 0);
  const Vector3 f = forward / len;
  Vector3 r = glm::cross(up, f);
  // With up parallel to forward the cross product vanishes, so another axis stands in: Right when
  // forward is near vertical.
  if (glm::length(r) < 1e-6f) r = glm::cross(std::abs(f.y) < 0.9f ? axis::Up : axis::Right, f);
  r = glm::normalize(r);
  const Vector3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);
  return glm::normalize(glm::quat_cast(m));
}

}  // namespace engine
