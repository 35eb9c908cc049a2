#pragma once
// The small value types of the physics module: force modes, body constraints, layer masks, the
// contact record handed to collision callbacks and the ray-cast hit.
#include <cstdint>
#include <span>

#include "engine/core/math_types.h"

namespace engine {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

/// How AddForce / AddTorque read their argument.
enum class ForceMode : int {
  Force = 0,           ///< N (N·m for torque), integrated over the next step; divided by mass / inertia
  Impulse = 1,         ///< N·s, applied at once; divided by mass / inertia
  VelocityChange = 2,  ///< m/s (rad/s), applied at once; mass and inertia are ignored
  Acceleration = 5,    ///< m/s² (rad/s²), integrated over the next step; mass and inertia are ignored
};

/// Axes a body may not move along or turn about (world axes). Values are bit flags.
enum class RigidbodyConstraints : int {
  None = 0,
  FreezePositionX = 2,
  FreezePositionY = 4,
  FreezePositionZ = 8,
  FreezeRotationX = 16,
  FreezeRotationY = 32,
  FreezeRotationZ = 64,
  FreezePosition = 14,
  FreezeRotation = 112,
  FreezeAll = 126,
};

constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<int>(a) & static_cast<int>(b));
}
/// True when every flag of `flags` is set in `set`.
constexpr bool HasConstraints(RigidbodyConstraints set, RigidbodyConstraints flags) {
  return (static_cast<int>(set) & static_cast<int>(flags)) == static_cast<int>(flags);
}

/// Whether a query reports trigger colliders.
enum class QueryTriggerInteraction : int {
  UseGlobal = 0,  ///< as Physics::queriesHitTriggers says
  Ignore = 1,
  Collide = 2,
};

/// Layer numbers and masks the engine itself knows (layers are 0..31; a mask has bit 1 << layer).
namespace layers {
inline constexpr int kDefault = 0;
inline constexpr int kIgnoreRaycast = 2;
inline constexpr int kAllLayers = -1;
/// Every layer but "ignore ray cast".
inline constexpr int kDefaultRaycastLayers = ~(1 << kIgnoreRaycast);
}  // namespace layers

/// One point where two colliders touch, seen from one of them.
struct ContactPoint {
  Vector3 point{0.0f};               ///< world position, midway between the two surfaces
  Vector3 normal{0.0f, 1.0f, 0.0f};  ///< unit, from the other collider toward this one
  float separation = 0.0f;           ///< metres between the surfaces; negative while they overlap
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

/// What a collision callback receives. Valid during the callback only.
struct Collision {
  Collider* collider = nullptr;    ///< the other collider
  Rigidbody* rigidbody = nullptr;  ///< the other collider's rigid body; nullptr for static geometry
  /// Contact points of this collider pair in this step (empty on exit).
  std::span<const ContactPoint> contacts;
  /// The other body's velocity minus this one's at the first contact point, before the step (m/s).
  Vector3 relativeVelocity{0.0f};
  /// Impulse the contact solver applied to this side during the step (N·s).
  Vector3 impulse{0.0f};

  /// The other collider's object (never null while the callback runs).
  GameObject* gameObject() const;
  Transform* transform() const;
  int contactCount() const { return static_cast<int>(contacts.size()); }
  const ContactPoint& GetContact(int index) const { return contacts[static_cast<std::size_t>(index)]; }
};

/// The closest hit of a ray cast.
struct RaycastHit {
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;  ///< the hit collider's body, or nullptr
  Vector3 point{0.0f};             ///< world position of the hit
  Vector3 normal{0.0f};            ///< unit surface normal at the hit, facing the ray's origin side
  float distance = 0.0f;           ///< metres from the ray's origin

  Transform* transform() const;
};

}  // namespace engine
