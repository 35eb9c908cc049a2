#pragma once
// The engine's math types are glm underneath. Coordinates: Y is up, Z is forward, X is right
// (left-handed, as the authored content assumes): right = cross(up, forward).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4x4 = glm::mat4;

/// RGBA colour, components 0..1.
struct Color {
  float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
  bool operator==(const Color&) const = default;
};

namespace axis {
inline constexpr Vector3 Up{0.0f, 1.0f, 0.0f};
inline constexpr Vector3 Forward{0.0f, 0.0f, 1.0f};
inline constexpr Vector3 Right{1.0f, 0.0f, 0.0f};
}  // namespace axis

/// Rotation from Euler angles in degrees, applied Z, then X, then Y (yaw last).
Quaternion EulerDegrees(const Vector3& degrees);
/// Euler angles in degrees (x pitch, y yaw, z roll) of a rotation, inverse of EulerDegrees.
Vector3 ToEulerDegrees(const Quaternion& q);
/// Rotation whose forward (+Z) points along `forward` with up as close to `up` as possible.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = axis::Up);

}  // namespace engine
