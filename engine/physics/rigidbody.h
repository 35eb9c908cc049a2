#pragma once
// Rigidbody: puts its object under the physics simulation. Its shape is the colliders on its object
// and below it (up to the next body); after each step the simulation writes the body's pose back to
// the object's Transform. Code that moves the Transform teleports the body (a kinematic body is
// driven that way: it follows its Transform and pushes what it meets).
//
// Bodies never fall asleep: a race's bodies must answer every step.
#include <memory>

#include "engine/core/component.h"
#include "engine/core/math_types.h"
#include "engine/physics/physics_types.h"

namespace engine {

class Fields;
class PhysicsWorld;
class WheelCollider;

class Rigidbody;

namespace detail {
struct BodyState;
struct CarriedPose;
struct PhysicsAccess;
void SettleCarriedPose(const Rigidbody& rb);
}  // namespace detail

class Rigidbody final : public Component {
 public:
  Rigidbody();
  ~Rigidbody() override;

  void Fields(engine::Fields& f);
  void OnEnable() override;
  void OnDisable() override;

  /// Kilograms (at least 1e-7).
  float mass() const { return mass_; }
  void SetMass(float kg);
  /// Linear drag per second: each step the velocity is scaled by max(0, 1 - drag * dt).
  float drag() const { return drag_; }
  void SetDrag(float perSecond);
  /// Angular drag per second, as drag (default 0.05).
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float perSecond);
  /// Whether the world's gravity pulls this body.
  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool on);
  /// A kinematic body is moved only by its Transform and is not affected by forces or contacts.
  bool isKinematic() const { return isKinematic_; }
  void SetIsKinematic(bool on);
  RigidbodyConstraints constraints() const { return constraints_; }
  void SetConstraints(RigidbodyConstraints c);
  /// Cap on the angular speed, rad/s (default 7).
  float maxAngularVelocity() const { return maxAngularVelocity_; }
  void SetMaxAngularVelocity(float radiansPerSecond);

  /// A free body at rest for two seconds sleeps until touched, moved or pushed; bodies with wheels
  /// and kinematic ones never sleep.
  bool IsSleeping() const;
  void WakeUp();
  /// Velocity of the centre of mass, m/s.
  Vector3 velocity() const;
  void SetVelocity(const Vector3& v);
  /// World-space angular velocity, rad/s.
  Vector3 angularVelocity() const;
  void SetAngularVelocity(const Vector3& w);
  /// Velocity of a world point moving with the body, m/s.
  Vector3 GetPointVelocity(const Vector3& worldPoint) const;

  /// Centre of mass in the object's local space (default the object's origin).
  const Vector3& centerOfMass() const { return centerOfMass_; }
  void SetCenterOfMass(const Vector3& local);
  Vector3 worldCenterOfMass() const;
  /// Principal moments of inertia about the centre of mass along the object's axes, kg·m², from
  /// the colliders (their volumes share the mass).
  Vector3 inertiaTensor() const;

  /// The object's pose as the body holds it.
  Vector3 position() const;
  Quaternion rotation() const;
  /// Teleports (velocity kept).
  void SetPosition(const Vector3& p);
  void SetRotation(const Quaternion& q);
  /// Moves the body to a pose during the next step (a kinematic body pushes what it meets).
  void MovePosition(const Vector3& p) { SetPosition(p); }
  void MoveRotation(const Quaternion& q) { SetRotation(q); }

  void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  /// A force in the object's local axes.
  void AddRelativeForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
  void AddRelativeTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
  /// The force at the centre of mass plus the torque (position - centre of mass) x force, both in `mode`.
  void AddForceAtPosition(const Vector3& force, const Vector3& worldPosition,
                          ForceMode mode = ForceMode::Force);
  /// A push away from `explosionPosition`, `explosionForce` at the centre falling linearly to 0 at
  /// `explosionRadius` (no fall-off when the radius is 0); nothing beyond the radius. The centre is
  /// lowered by `upwardsModifier` for the direction, which lifts bodies.
  void AddExplosionForce(float explosionForce, const Vector3& explosionPosition, float explosionRadius,
                         float upwardsModifier = 0.0f, ForceMode mode = ForceMode::Force);

  /// 1 on the free axes, 0 on the frozen ones (constraints): what velocity changes are multiplied by.
  Vector3 LinearFactor() const;
  Vector3 AngularFactor() const;

 private:
  friend class PhysicsWorld;
  friend class WheelCollider;
  friend struct detail::PhysicsAccess;
  friend void detail::SettleCarriedPose(const Rigidbody& rb);

  /// A dormant part's carried velocity, made when first read (out of line: it is rare).
  [[gnu::cold, gnu::noinline]] void SettleCarriedVelocity() const;
  void ApplyVelocityChange(const Vector3& dv);
  void ApplyAngularVelocityChange(const Vector3& dw);

  float mass_ = 1.0f;
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;
  float maxAngularVelocity_ = 7.0f;
  bool useGravity_ = true;
  bool isKinematic_ = false;
  RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
  Vector3 centerOfMass_{0.0f};

  // Held here while no world runs the body; the world's body takes them over.
  Vector3 velocity_{0.0f};
  Vector3 angularVelocity_{0.0f};
  // Accumulated until the next step (world space).
  Vector3 force_{0.0f};
  Vector3 torque_{0.0f};
  Vector3 acceleration_{0.0f};
  Vector3 angularAcceleration_{0.0f};

  PhysicsWorld* world_ = nullptr;
  std::unique_ptr<detail::BodyState> state_;
  // A posed figure's part's poses waiting to be made (made with the body, kept for its lifetime).
  std::unique_ptr<detail::CarriedPose> carried_;
};

}  // namespace engine
