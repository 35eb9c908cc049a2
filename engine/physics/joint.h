#pragma once
// Joints: hold the Rigidbody on their object to another body (or to a fixed point in the world)
// with a Bullet constraint. The joint's frame sits at `anchor` in the object's local space; its
// primary axis is `axis`. The pose the two bodies are in when the joint is first built (or when
// Configure() is called) is the joint's rest pose: the connected side's anchor and frame are taken
// from it, so an authored ragdoll holds exactly the pose it was built in.
//
// The constraint exists while the joint is enabled and both bodies are in a running physics world;
// it is rebuilt, from the recorded rest pose, when a body comes back (re-enabled, pooled object
// taken again). Joints work on kinematic bodies too: two kinematic bodies are simply not moved.
//
// Three kinds, one file: HingeJoint (one turning axis, optional limits), CharacterJoint (twist
// about `axis` and a cone of swing, for shoulders, hips and necks) and BallJoint (a shared point,
// free rotation).
#include <memory>

#include "engine/core/component.h"
#include "engine/core/math_types.h"
#include "engine/physics/rigidbody.h"

class btRigidBody;
class btTransform;
class btTypedConstraint;

namespace engine {

class Fields;

namespace detail {
struct JointState;
}  // namespace detail

class Joint : public Component {
 public:
  ~Joint() override;

  /// The body held to this one; nullptr holds this body to the world.
  Rigidbody* connectedBody() const { return connectedBody_.Get(); }
  void SetConnectedBody(Rigidbody* body);
  /// The joint's origin in this object's local space (metres before scaling).
  const Vector3& anchor() const { return anchor_; }
  void SetAnchor(const Vector3& local);
  /// The joint's primary axis in this object's local space (need not be unit; zero falls back to x).
  const Vector3& axis() const { return axis_; }
  void SetAxis(const Vector3& local);
  /// With auto configuration (the default) the connected anchor is taken from the rest pose.
  bool autoConfigureConnectedAnchor() const { return autoConfigure_; }
  void SetAutoConfigureConnectedAnchor(bool on);
  /// The anchor in the connected body's local space (world space without a connected body).
  const Vector3& connectedAnchor() const { return connectedAnchor_; }
  void SetConnectedAnchor(const Vector3& p);
  /// Whether the two held bodies collide with each other (default false).
  bool enableCollision() const { return enableCollision_; }
  void SetEnableCollision(bool on);

  /// The anchor in world space as this body carries it.
  Vector3 WorldAnchor() const;
  /// The anchor in world space as the connected body (or the world) carries it.
  Vector3 ConnectedWorldAnchor() const;
  /// True while the constraint is in a physics world.
  bool IsConnected() const;
  /// Takes the bodies' present relative pose as the rest pose; the constraint is rebuilt.
  void Configure();

  void OnEnable() override;
  void OnDisable() override;
  /// Joins a physics world made after the joint was enabled.
  void FixedUpdate() override;

 protected:
  Joint();
  void VisitJointFields(engine::Fields& f);
  /// FixedUpdate's rare case, out of line.
  [[gnu::noinline]] void JoinLate();
  /// The joint's frame in this object's local space: a rotation whose axes the kind's constraint
  /// reads (the primary axis built from `axis`).
  virtual Quaternion LocalFrame() const = 0;
  /// Makes the kind's constraint between `a` (this body) and `b` with the frames in each body's
  /// centre-of-mass space.
  virtual std::unique_ptr<btTypedConstraint> MakeConstraint(btRigidBody& a, btRigidBody& b,
                                                            const btTransform& frameA,
                                                            const btTransform& frameB) const = 0;
  /// A setting changed: the constraint is rebuilt before the next step (the rest pose is kept).
  void Rebuild();

  /// A unit rotation whose x axis is `primary` and whose y axis is `secondary` made square to it.
  static Quaternion Basis(const Vector3& primary, const Vector3& secondary);
  /// `axis` as a unit vector (x when it is zero or not finite).
  Vector3 UnitAxis() const;

 private:
  friend struct detail::JointState;

  Ref<Rigidbody> connectedBody_;
  Vector3 anchor_{0.0f};
  Vector3 axis_{1.0f, 0.0f, 0.0f};
  Vector3 connectedAnchor_{0.0f};
  bool autoConfigure_ = true;
  bool enableCollision_ = false;
  std::unique_ptr<detail::JointState> state_;
};

/// Angle limits in degrees, measured from the rest pose.
struct JointLimits {
  float min = 0.0f;
  float max = 0.0f;
  void Fields(engine::Fields& f);
};

/// Turns about one axis only, like an elbow or a knee.
class HingeJoint final : public Joint {
 public:
  void Fields(engine::Fields& f);
  bool useLimits() const { return useLimits_; }
  void SetUseLimits(bool on);
  /// Degrees about `axis` from the rest pose; min at most max (swapped otherwise).
  const JointLimits& limits() const { return limits_; }
  void SetLimits(const JointLimits& l);

 protected:
  Quaternion LocalFrame() const override;
  std::unique_ptr<btTypedConstraint> MakeConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                                    const btTransform& frameB) const override;

 private:
  bool useLimits_ = false;
  JointLimits limits_{-45.0f, 45.0f};
};

/// Twists about `axis` within +-twistLimit and swings within a cone: +-swing1Limit about
/// `swingAxis` and +-swing2Limit about the axis square to both. Limits are degrees, 0..180.
class CharacterJoint final : public Joint {
 public:
  void Fields(engine::Fields& f);
  const Vector3& swingAxis() const { return swingAxis_; }
  void SetSwingAxis(const Vector3& local);
  float twistLimit() const { return twistLimit_; }
  float swing1Limit() const { return swing1Limit_; }
  float swing2Limit() const { return swing2Limit_; }
  void SetLimits(float twistDegrees, float swing1Degrees, float swing2Degrees);

 protected:
  Quaternion LocalFrame() const override;
  std::unique_ptr<btTypedConstraint> MakeConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                                    const btTransform& frameB) const override;

 private:
  void ClampLimits();
  Vector3 swingAxis_{0.0f, 1.0f, 0.0f};
  float twistLimit_ = 20.0f;
  float swing1Limit_ = 30.0f;
  float swing2Limit_ = 30.0f;
};

/// Keeps the anchor shared; rotation is free.
class BallJoint final : public Joint {
 public:
  void Fields(engine::Fields& f);

 protected:
  Quaternion LocalFrame() const override;
  std::unique_ptr<btTypedConstraint> MakeConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                                    const btTransform& frameB) const override;
};

}  // namespace engine
