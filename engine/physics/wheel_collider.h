#pragma once
// WheelCollider: a ray-cast wheel with a spring-damper suspension and slip-based tyre friction,
// pushing on the nearest Rigidbody above it. Once per physics step, before the simulation, each
// wheel casts a ray from its attachment point down its object's -Y axis over suspension distance +
// radius, and when it finds ground it pushes the body up with spring * (compression - rest
// compression) + damper * compression speed and grips the ground along and across its rolling
// direction. Motor torque spins the wheel, brake torque stops its spin (never past zero).
//
// Every value stays finite for any torque (the largest finite float, infinities and NaN included):
// torques are bounded before use and the wheel's spin is capped.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math_types.h"
#include "engine/physics/detail/ray_leaf_cache.h"

namespace engine {

class Collider;
class Transform;
class Fields;
class PhysicsWorld;
class Rigidbody;

namespace detail {
struct PhysicsAccess;
}

/// The suspension spring.
struct JointSpring {
  float spring = 35000.0f;      ///< N/m
  float damper = 4500.0f;       ///< N·s/m
  float targetPosition = 0.5f;  ///< compression (fraction of the travel) at which the spring pushes 0
  void Fields(engine::Fields& f);
};

/// Grip against slip: rises linearly to the extremum, eases to the asymptote, flat beyond. The
/// value times the wheel's load is the friction force.
struct WheelFrictionCurve {
  float extremumSlip = 0.4f;
  float extremumValue = 1.0f;
  float asymptoteSlip = 0.8f;
  float asymptoteValue = 0.5f;
  float stiffness = 1.0f;  ///< multiplies the value
  void Fields(engine::Fields& f);
  /// Friction coefficient at a slip of either sign.
  // Inline: each wheel reads both curves every step.
  float Evaluate(float slip) const;
};

/// Where a wheel touches the ground. Valid until the next physics step.
struct WheelHit {
  Collider* collider = nullptr;
  Vector3 point{0.0f};  ///< world position of the contact
  Vector3 normal{0.0f, 1.0f, 0.0f};
  Vector3 forwardDir{0.0f, 0.0f, 1.0f};  ///< rolling direction along the ground
  Vector3 sidewaysDir{1.0f, 0.0f, 0.0f};
  float force = 0.0f;  ///< suspension force, N
  /// (wheel surface speed - ground speed) along forwardDir over the larger of the two speeds:
  /// positive while the wheel spins under drive, negative while it is braked, 0 when rolling.
  float forwardSlip = 0.0f;
  /// Angle of the contact's sideways motion, radians (positive toward sidewaysDir).
  float sidewaysSlip = 0.0f;
};

inline float WheelFrictionCurve::Evaluate(float slip) const {
  const float s = std::fabs(slip);
  float value = asymptoteValue;
  if (std::isnan(s)) {
    value = 0.0f;
  } else if (s <= extremumSlip) {
    value = extremumSlip > 0.0f ? extremumValue * s / extremumSlip : extremumValue;
  } else if (s < asymptoteSlip) {
    float t = (s - extremumSlip) / (asymptoteSlip - extremumSlip);
    t = t * t * (3.0f - 2.0f * t);
    value = extremumValue + (asymptoteValue - extremumValue) * t;
  }
  return std::max(0.0f, value * stiffness);
}

class WheelCollider final : public Component {
 public:
  WheelCollider();
  ~WheelCollider() override;

  void Fields(engine::Fields& f);
  void OnEnable() override;
  void OnDisable() override;

  /// Attachment point (top of the suspension travel) in the object's local space.
  const Vector3& center() const { return center_; }
  void SetCenter(const Vector3& c) {
    center_ = c;
    strutVersion_ = 0;
  }
  /// Metres (at least 0.001).
  float radius() const { return radius_; }
  void SetRadius(float r);
  /// Length of the suspension travel, metres (at least 0).
  float suspensionDistance() const { return suspensionDistance_; }
  void SetSuspensionDistance(float d);
  /// Wheel mass, kg: with the radius, the spin inertia 0.5 m r².
  float mass() const { return mass_; }
  void SetMass(float kg);
  /// Spin damping while no torque holds the wheel, N·m·s.
  float wheelDampingRate() const { return wheelDampingRate_; }
  void SetWheelDampingRate(float rate);
  const JointSpring& suspensionSpring() const { return suspensionSpring_; }
  void SetSuspensionSpring(const JointSpring& s);
  const WheelFrictionCurve& forwardFriction() const { return forwardFriction_; }
  void SetForwardFriction(const WheelFrictionCurve& c) { forwardFriction_ = c; }
  const WheelFrictionCurve& sidewaysFriction() const { return sidewaysFriction_; }
  void SetSidewaysFriction(const WheelFrictionCurve& c) { sidewaysFriction_ = c; }

  /// N·m; positive drives forward. Kept as given; bounded when used.
  float motorTorque() const { return motorTorque_; }
  void SetMotorTorque(float t);
  /// N·m, 0 or more (negative reads as 0).
  float brakeTorque() const { return brakeTorque_; }
  void SetBrakeTorque(float t);
  /// Degrees about the object's Y axis.
  float steerAngle() const { return steerAngle_; }
  void SetSteerAngle(float degrees);

  /// True when the last step's ray found ground within reach.
  bool isGrounded() const { return grounded_; }
  /// The last step's ground contact; false (and `hit` untouched) when airborne.
  bool GetGroundHit(WheelHit& hit) const;
  /// Wheel centre and rotation (steer and spin) in world space, from the current pose of the object.
  void GetWorldPose(Vector3& position, Quaternion& rotation) const;
  /// Spin, revolutions per minute.
  float rpm() const;
  /// Suspension compression of the last step, metres (0 fully extended, suspensionDistance fully in).
  float compression() const { return suspensionDistance_ - extension_; }
  /// The body this wheel pushes (nearest Rigidbody on its object or above), or nullptr.
  Rigidbody* attachedRigidbody() const;

 private:
  friend class PhysicsWorld;
  friend struct detail::PhysicsAccess;

  // One step before the simulation, in three passes over all wheels so that every suspension
  // reads the same state: Suspend (spin, ray, load), then PushSuspension, then Grip (friction).
  void Suspend(PhysicsWorld& world, float dt);
  void PushSuspension(float dt);
  void Grip(float dt);

  // What Suspend found for the passes after it.
  struct Pending {
    Vector3 top{0.0f};
    Vector3 up{0.0f, 1.0f, 0.0f};
    Vector3 groundVelocity{0.0f};
    float load = 0.0f;
    float brakeLeft = 0.0f;  // N·m·s of brake not spent on the spin: holds the wheel locked
    float spin = 0.0f;
    // The body's centre of mass in world space as the suspension placed it, for the grip while
    // the body's transform (version) and local centre are as they were.
    Vector3 bodyCenter{0.0f};
    Vector3 bodyCenterLocal{0.0f};
    std::uint64_t bodyCenterVersion = 0;  // 0: not placed
  };

  Vector3 center_{0.0f};
  float radius_ = 0.5f;
  float suspensionDistance_ = 0.3f;
  float mass_ = 20.0f;
  float wheelDampingRate_ = 0.25f;
  JointSpring suspensionSpring_;
  WheelFrictionCurve forwardFriction_;
  WheelFrictionCurve sidewaysFriction_{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};
  float motorTorque_ = 0.0f;
  float brakeTorque_ = 0.0f;
  float steerAngle_ = 0.0f;
  float steerHalfSin_ = 0.0f;  // sin and cos of half the steer angle, set with it
  float steerHalfCos_ = 1.0f;
  /// The steer turn about `axis` (unit): glm::angleAxis of the steer angle, bit for bit.
  Quaternion SteerTurn(const Vector3& axis) const { return Quaternion(steerHalfCos_, axis * steerHalfSin_); }

  // Result of the last step.
  bool grounded_ = false;
  WheelHit hit_;
  float extension_ = 0.0f;     // metres of travel out from the attachment point
  float spinVelocity_ = 0.0f;  // rad/s, positive rolls forward
  float spinAngle_ = 0.0f;     // radians in [0, 2 pi)
  Pending pending_;
  // The attachment point and up axis in world space as last worked out, for the transform version
  // they were made at (0: none). The wheel model's pose each step and the next suspension step read
  // the same pose.
  mutable Vector3 strutTop_{0.0f};
  mutable Vector3 strutUp_{0.0f, 1.0f, 0.0f};
  mutable std::uint64_t strutVersion_ = 0;
  /// The attachment point and up axis in world space, from the object's current pose.
  void Strut(const Transform& t, const Quaternion& rotation, Vector3& top, Vector3& up) const;
  detail::RayLeafCache groundCache_;  // the resting colliders near the ground ray

  PhysicsWorld* world_ = nullptr;
  Rigidbody* body_ = nullptr;  // resolved by the world
};

}  // namespace engine
