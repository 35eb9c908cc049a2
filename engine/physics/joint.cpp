/*
 * Holds two bodies together, or one body to the world, through a Bullet constraint that is built
 * lazily. A Joint keeps the settings, while its JointState registers with the PhysicsWorld and
 * owns the constraint. Setters build nothing; at most they drop the constraint, and the next
 * BeforeWorldStep makes a new one from the kind's LocalFrame and MakeConstraint. Configure also
 * forgets the recorded rest pose, whereas Rebuild keeps it. The constraint has to leave Bullet's
 * world before it is freed and before a body it holds goes away.
 */
#include "engine/physics/joint.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/mathf.h"
#include "engine/physics/detail/carried_pose.h"
#include "engine/physics/detail/world_impl.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/fields.h"

namespace engine {

namespace {

bool Finite(const Vector3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Any unit vector square to `v` (v unit).
Vector3 Perpendicular(const Vector3& v) {
  // The cross product vanishes when both vectors are parallel, so a `v` close to x is crossed with
  // Up instead: (1, 0, 0) gives (0, 0, 1).
  const Vector3 other = std::fabs(v.x) < 0.9f ? axis::Right : axis::Up;
  return glm::normalize(glm::cross(v, other));
}

// Joints get more solver passes than contacts: a limb yanked hard (a crash's blast throws a 2 kg
// arm much faster than the 14 kg body it hangs on) should stretch its joint by centimetres, not
// tear it open for a step.
constexpr int kSolverIterations = 40;

float Radians(float degrees) {
  return degrees * Mathf::Deg2Rad;
}

btTransform Frame(const Vector3& origin, const Quaternion& rotation) {
  return detail::MakeTransform(origin, rotation);
}

}  // namespace

namespace detail {

// The Bullet side of one joint: its registration with a world and the constraint it built.
struct JointState final : JointHook {
  explicit JointState(Joint& j) : owner(j) {}

  Joint& owner;
  // Null while unregistered; otherwise this state is in that world's `joints` list.
  PhysicsWorld* world = nullptr;
  // Owned here; Bullet's world keeps only a raw pointer, which is why Drop removes it there first.
  std::unique_ptr<btTypedConstraint> constraint;
  const Rigidbody* bodyA = nullptr;  // the bodies the constraint holds (B null for the world)
  const Rigidbody* bodyB = nullptr;
  // True once connectedRotation (and, with auto configuration, the connected anchor) holds a
  // recorded rest pose. It survives Drop and Leave, so a rebuilt constraint returns to the same
  // pose.
  bool configured = false;
  Quaternion connectedRotation{1.0f, 0.0f, 0.0f, 0.0f};  // joint frame in B's space (or the world's)
  // Never cleared: a joint logs one warning in its life, although Build is retried each step while
  // it fails.
  bool warned = false;

  // Only registers; the constraint follows at the next BeforeWorldStep. Joining another world
  // leaves the old one first.
  void Join(PhysicsWorld& w) {
    if (world == &w) return;
    Leave();
    world = &w;
    PhysicsAccess::Impl(w)->joints.push_back(this);
  }

  void Leave() {
    if (world == nullptr) return;
    // Must run while `world` is still set, since Drop needs it to take the constraint out of
    // Bullet.
    Drop();
    auto& list = PhysicsAccess::Impl(*world)->joints;
    list.erase(std::remove(list.begin(), list.end(), static_cast<JointHook*>(this)), list.end());
    world = nullptr;
  }

  void Drop() {
    if (constraint == nullptr) return;
    if (world != nullptr) PhysicsAccess::Impl(*world)->world.removeConstraint(constraint.get());
    constraint.reset();
    bodyA = bodyB = nullptr;
  }

  // A null body or one without physics state counts as not dormant, so callers must check for a
  // missing second body themselves.
  static bool Dormant(const Rigidbody* rb) {
    const BodyState* s = rb != nullptr ? PhysicsAccess::State(*rb) : nullptr;
    return s != nullptr && s->dormant;
  }

  // Null unless the body is in the world now; Build then gives up quietly and tries again next
  // step.
  static btRigidBody* Live(const Rigidbody& rb) {
    const BodyState* s = PhysicsAccess::State(rb);
    return s != nullptr && s->inWorld && s->body != nullptr ? s->body.get() : nullptr;
  }

  void Warn(const std::string& what) {
    if (warned) return;
    warned = true;
    Log::Warning(owner.TypeName() + " on " + owner.gameObject().name() + ": " + what);
  }

  // Records the rest pose: the connected side's anchor and frame from where the bodies are now.
  void Configure(const Rigidbody& a, const Rigidbody* b) {
    const Transform& ta = a.transform();
    const Vector3 anchor = ta.TransformPoint(owner.anchor_);
    const Quaternion rotation = ta.rotation() * owner.LocalFrame();
    if (b != nullptr) {
      const Transform& tb = b->transform();
      if (owner.autoConfigure_) owner.connectedAnchor_ = tb.InverseTransformPoint(anchor);
      // The joint frame as B sees it, so that at rest B's rotation times this equals A's joint
      // rotation. With A's frame turned 30 degrees about y and B turned 10, it stores 20 degrees
      // about y.
      connectedRotation = glm::normalize(glm::inverse(tb.rotation()) * rotation);
    } else {
      if (owner.autoConfigure_) owner.connectedAnchor_ = anchor;
      connectedRotation = glm::normalize(rotation);
    }
    configured = true;
  }

  // Called by PhysicsStep after the Transforms are synced and before Bullet steps. An existing
  // constraint is only switched on or off here; a missing one is built.
  void BeforeWorldStep() override {
    if (constraint != nullptr) {
      // Between the parts of a posed figure (both dormant, following their Transforms) a joint
      // has nothing to hold: the solver skips it until the figure falls.
      const bool held = !Dormant(bodyA) || (bodyB != nullptr && !Dormant(bodyB));
      // One awake end is enough: a dormant arm on an awake body is held, while a dormant body tied
      // to the world is not.
      if (held) {
        // The solver reads a dormant end's pose.
        SettleCarriedPose(*bodyA);
        if (bodyB != nullptr) SettleCarriedPose(*bodyB);
      }
      if (constraint->isEnabled() != held) constraint->setEnabled(held);
      return;
    }
    Build();
  }

  // Out of line: every step of a race finds the constraint built.
  [[gnu::noinline]] void Build() {
    if (world == nullptr) return;
    const Rigidbody* a = owner.GetComponent<Rigidbody>();
    if (a == nullptr) {
      Warn("no Rigidbody on its object; the joint holds nothing");
      return;
    }
    // The id tells a reference that was set but no longer resolves from one never set. Only the
    // latter means "hold to the world".
    const bool wantsBody = static_cast<bool>(owner.connectedBody_.Id());
    const Rigidbody* b = owner.connectedBody_.Get();
    if (wantsBody && b == nullptr) return;  // the connected body is gone: nothing to hold
    if (b == a) {
      Warn("connected to its own body; the joint holds nothing");
      return;
    }
    btRigidBody* btA = Live(*a);
    // Bullet's shared fixed body stands in for the world. It sits at the identity pose, so world
    // coordinates serve directly as its local frame.
    btRigidBody* btB = b != nullptr ? Live(*b) : &btTypedConstraint::getFixedBody();
    if (btA == nullptr || btB == nullptr) return;
    // Measured on the first build only; later builds reuse the record, and the solver pulls the
    // bodies back to it if they have moved since.
    if (!configured) Configure(*a, b);
    // The centre-of-mass poses read below are combined with the Transforms, so both must describe
    // the same pose before the frames are computed.
    SettleCarriedPose(*a);
    if (b != nullptr) SettleCarriedPose(*b);

    const Transform& ta = a->transform();
    const btTransform worldA = Frame(ta.TransformPoint(owner.anchor_), ta.rotation() * owner.LocalFrame());
    // Bullet wants frames relative to the centre of mass, not the object's origin. With an
    // unturned body's centre at (0, 1, 0) and the anchor at (0, 1.5, 0), the frame's origin is (0,
    // 0.5, 0).
    const btTransform frameA = btA->getCenterOfMassTransform().inverse() * worldA;
    btTransform frameB = Frame(owner.connectedAnchor_, connectedRotation);
    if (b != nullptr) {
      const Transform& tb = b->transform();
      const btTransform worldB =
          Frame(tb.TransformPoint(owner.connectedAnchor_), tb.rotation() * connectedRotation);
      frameB = btB->getCenterOfMassTransform().inverse() * worldB;
    }
    constraint = owner.MakeConstraint(*btA, *btB, frameA, frameB);
    if (constraint == nullptr) return;
    constraint->setOverrideNumSolverIterations(kSolverIterations);
    // Bullet's flag asks whether to disable collisions between the linked bodies, hence the
    // negation.
    PhysicsAccess::Impl(*world)->world.addConstraint(constraint.get(), !owner.enableCollision_);
    bodyA = a;
    bodyB = b;
  }

  // Frees the constraint before its body goes. The registration and rest pose stay, so a later
  // step can build it again.
  void OnBodyDropping(const Rigidbody& body) override {
    if (constraint != nullptr && (&body == bodyA || &body == bodyB)) Drop();
  }

  // Does not call Leave: the world's destructor is walking the `joints` list and clears it
  // afterwards, so erasing from it here would break that loop.
  void OnWorldClosing() override {
    Drop();
    world = nullptr;
  }
};

}  // namespace detail

// ---- Joint -------------------------------------------------------------------------------------------

Joint::Joint() : state_(std::make_unique<detail::JointState>(*this)) {}

// Unregisters so that the world's list keeps no pointer to the state about to be freed. If the
// world closed first, Leave does nothing.
Joint::~Joint() {
  state_->Leave();
}

void Joint::VisitJointFields(engine::Fields& f) {
  f.Field("connectedBody", connectedBody_);
  f.Field("anchor", anchor_);
  f.Field("axis", axis_);
  f.Field("autoConfigureConnectedAnchor", autoConfigure_);
  f.Field("connectedAnchor", connectedAnchor_);
  f.Field("enableCollision", enableCollision_);
  // Loaded values may differ from those the constraint was built with, so the rest pose is
  // forgotten and measured again at the next build.
  if (f.IsReading()) {
    if (!Finite(anchor_)) anchor_ = Vector3(0.0f);
    if (!Finite(axis_)) axis_ = axis::Right;
    if (!Finite(connectedAnchor_)) connectedAnchor_ = Vector3(0.0f);
    state_->configured = false;
    state_->Drop();
  }
}

// With no world for this runtime yet, nothing happens here and FixedUpdate keeps trying.
void Joint::OnEnable() {
  if (PhysicsWorld* w = PhysicsWorld::For(gameObject().runtime())) state_->Join(*w);
}

void Joint::OnDisable() {
  state_->Leave();
}

void Joint::FixedUpdate() {
  if (state_->world == nullptr) JoinLate();  // joined, every step of a race
}

void Joint::JoinLate() {
  if (PhysicsWorld* w = PhysicsWorld::For(gameObject().runtime())) state_->Join(*w);
}

void Joint::SetConnectedBody(Rigidbody* body) {
  connectedBody_ = body;
  Configure();
}

void Joint::SetAnchor(const Vector3& local) {
  if (!Finite(local)) return;
  anchor_ = local;
  Configure();
}

void Joint::SetAxis(const Vector3& local) {
  if (!Finite(local)) return;
  axis_ = local;
  // The recorded rotation was measured with the old axis' frame, so a plain Rebuild would twist
  // the bodies by the difference.
  Configure();
}

void Joint::SetAutoConfigureConnectedAnchor(bool on) {
  autoConfigure_ = on;
  Configure();
}

void Joint::SetConnectedAnchor(const Vector3& p) {
  if (!Finite(p)) return;
  connectedAnchor_ = p;
  if (!autoConfigure_) Configure();
}

void Joint::SetEnableCollision(bool on) {
  enableCollision_ = on;
  // Bullet takes this flag only when the constraint is added, so it has to be added anew; the
  // frames are unaffected.
  Rebuild();
}

Vector3 Joint::WorldAnchor() const {
  return transform().TransformPoint(anchor_);
}

Vector3 Joint::ConnectedWorldAnchor() const {
  // Before the first build the automatic anchor has not been measured, so the stored value means
  // nothing yet. A connected body that is gone gives the same answer.
  if (!state_->configured && autoConfigure_) return WorldAnchor();
  if (connectedBody_.Id()) {
    const Rigidbody* b = connectedBody_.Get();
    return b != nullptr ? b->transform().TransformPoint(connectedAnchor_) : WorldAnchor();
  }
  return connectedAnchor_;
}

bool Joint::IsConnected() const {
  return state_->constraint != nullptr;
}

// Measures nothing itself: the pose is taken at the next build, so bodies moved between this call
// and that step change the result.
void Joint::Configure() {
  state_->configured = false;
  state_->Drop();
}

void Joint::Rebuild() {
  state_->Drop();
}

Vector3 Joint::UnitAxis() const {
  const float length = glm::length(axis_);
  return std::isfinite(length) && length > 1e-6f ? axis_ / length : axis::Right;
}

// Removes from `secondary` its part along `primary`: (1, 0, 0) and (1, 1, 0) give y = (0, 1, 0)
// and z = (0, 0, 1). Parallel or zero secondaries leave no usable y, so Perpendicular picks one.
// `primary` must be a unit vector.
Quaternion Joint::Basis(const Vector3& primary, const Vector3& secondary) {
  const Vector3 x = primary;
  Vector3 y = secondary - x * glm::dot(secondary, x);
  const float length = glm::length(y);
  y = std::isfinite(length) && length > 1e-4f ? y / length : Perpendicular(x);
  const Vector3 z = glm::cross(x, y);
  return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

// ---- the kinds ---------------------------------------------------------------------------------------

void JointLimits::Fields(engine::Fields& f) {
  f.Field("min", min);
  f.Field("max", max);
}

void HingeJoint::Fields(engine::Fields& f) {
  VisitJointFields(f);
  f.Field("useLimits", useLimits_);
  f.Record("limits", limits_);
  // Passing the member to its own setter is fine, because SetLimits builds a separate copy before
  // assigning.
  if (f.IsReading()) SetLimits(limits_);
}

void HingeJoint::SetUseLimits(bool on) {
  useLimits_ = on;
  Rebuild();
}

void HingeJoint::SetLimits(const JointLimits& l) {
  JointLimits clean{std::isfinite(l.min) ? std::clamp(l.min, -180.0f, 180.0f) : 0.0f,
                    std::isfinite(l.max) ? std::clamp(l.max, -180.0f, 180.0f) : 0.0f};
  // Swapping comes after clamping: min 200 and max -30 become 180 and -30, then -30 to 180.
  if (clean.min > clean.max) std::swap(clean.min, clean.max);
  limits_ = clean;
  Rebuild();
}

Quaternion HingeJoint::LocalFrame() const {
  // Bullet turns a hinge about its frame's z axis: x and y lie square to `axis`.
  const Vector3 z = UnitAxis();
  // Basis derives z as x cross y; with y = z cross x that returns the hinge axis itself.
  const Vector3 x = Perpendicular(z);
  return Basis(x, glm::cross(z, x));
}

std::unique_ptr<btTypedConstraint> HingeJoint::MakeConstraint(btRigidBody& a, btRigidBody& b,
                                                              const btTransform& frameA,
                                                              const btTransform& frameB) const {
  auto hinge = std::make_unique<btHingeConstraint>(a, b, frameA, frameB, true);
  // Without this call the Bullet hinge turns freely.
  if (useLimits_) hinge->setLimit(Radians(limits_.min), Radians(limits_.max));
  return hinge;
}

void CharacterJoint::Fields(engine::Fields& f) {
  VisitJointFields(f);
  f.Field("swingAxis", swingAxis_);
  f.Field("twistLimit", twistLimit_);
  f.Field("swing1Limit", swing1Limit_);
  f.Field("swing2Limit", swing2Limit_);
  if (f.IsReading()) {
    if (!Finite(swingAxis_)) swingAxis_ = axis::Up;
    ClampLimits();
  }
}

void CharacterJoint::SetSwingAxis(const Vector3& local) {
  if (!Finite(local)) return;
  swingAxis_ = local;
  // The swing axis sets the frame's y, so the rest rotation must be measured again; changed limits
  // need only a Rebuild.
  Configure();
}

void CharacterJoint::SetLimits(float twistDegrees, float swing1Degrees, float swing2Degrees) {
  twistLimit_ = twistDegrees;
  swing1Limit_ = swing1Degrees;
  swing2Limit_ = swing2Degrees;
  ClampLimits();
  Rebuild();
}

// Not-a-number and infinite limits become 0, which locks that direction rather than freeing it;
// 200 becomes 180 and -10 becomes 0.
void CharacterJoint::ClampLimits() {
  auto clean = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 180.0f) : 0.0f; };
  twistLimit_ = clean(twistLimit_);
  swing1Limit_ = clean(swing1Limit_);
  swing2Limit_ = clean(swing2Limit_);
}

Quaternion CharacterJoint::LocalFrame() const {
  // Bullet twists about the frame's x axis and swings about its y (span 2) and z (span 1).
  return Basis(UnitAxis(), swingAxis_);
}

std::unique_ptr<btTypedConstraint> CharacterJoint::MakeConstraint(btRigidBody& a, btRigidBody& b,
                                                                  const btTransform& frameA,
                                                                  const btTransform& frameB) const {
  // A cone of exactly half a turn or more has no edge for Bullet to hold: keep it just inside.
  constexpr float kMaxSpan = 179.0f;
  auto cone = std::make_unique<btConeTwistConstraint>(a, b, frameA, frameB);
  // Bullet's order is span about z, span about y, then twist, so swing2 goes first.
  cone->setLimit(Radians(std::min(swing2Limit_, kMaxSpan)), Radians(std::min(swing1Limit_, kMaxSpan)),
                 Radians(std::min(twistLimit_, kMaxSpan)));
  return cone;
}

void BallJoint::Fields(engine::Fields& f) {
  VisitJointFields(f);
}

// The point constraint uses only the frames' origins; this rotation just satisfies Build and
// limits nothing.
Quaternion BallJoint::LocalFrame() const {
  return Basis(UnitAxis(), axis::Up);
}

std::unique_ptr<btTypedConstraint> BallJoint::MakeConstraint(btRigidBody& a, btRigidBody& b,
                                                             const btTransform& frameA,
                                                             const btTransform& frameB) const {
  return std::make_unique<btPoint2PointConstraint>(a, b, frameA.getOrigin(), frameB.getOrigin());
}

}  // namespace engine
