/*
 * Keeps a body's settings and motion and passes changes on to its Bullet body when there is one.
 * Velocities live in the Bullet body while it exists and in velocity_ and angularVelocity_
 * otherwise; getters and setters pick the place. Force and Acceleration pushes pile up for the
 * next step, while Impulse and VelocityChange alter the velocity at once. Mass, kinematic mode and
 * centre of mass are not edited in Bullet here: their setters flag a rebuild and mark the world
 * dirty.
 */
#include "engine/physics/rigidbody.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/physics/detail/bullet_state.h"
#include "engine/physics/detail/carried_pose.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/fields.h"

namespace engine {

namespace {
bool Finite(const Vector3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
// NaN, infinity and negative values all become 0.
float NonNegative(float v) {
  return std::isfinite(v) && v > 0.0f ? v : 0.0f;
}
// Impulses divide by the mass, so it must stay above zero.
constexpr float kMinMass = 1e-7f;
}  // namespace

Rigidbody::Rigidbody() = default;

Rigidbody::~Rigidbody() {
  if (world_ != nullptr) world_->Forget(*this);
}

void Rigidbody::Fields(engine::Fields& f) {
  f.Field("mass", mass_);
  f.Field("drag", drag_);
  f.Field("angularDrag", angularDrag_);
  f.Field("useGravity", useGravity_);
  f.Field("isKinematic", isKinematic_);
  int constraints = static_cast<int>(constraints_);
  f.Field("constraints", constraints);
  f.Field("centerOfMass", centerOfMass_);
  f.Field("maxAngularVelocity", maxAngularVelocity_);
  if (f.IsReading()) {
    // A tiny positive mass is raised to the floor, while zero, negative or NaN falls back to 1:
    // 1e-9 loads as 1e-7, and -5 loads as 1.
    mass_ = std::isfinite(mass_) && mass_ > kMinMass ? mass_ : (mass_ > 0.0f ? kMinMass : 1.0f);
    drag_ = NonNegative(drag_);
    angularDrag_ = NonNegative(angularDrag_);
    maxAngularVelocity_ = NonNegative(maxAngularVelocity_);
    constraints_ =
        static_cast<RigidbodyConstraints>(constraints & static_cast<int>(RigidbodyConstraints::FreezeAll));
    if (!Finite(centerOfMass_)) centerOfMass_ = Vector3(0.0f);
    // A set state_ is taken to imply a set world_, here and in the setters, so world_ is not
    // tested separately.
    if (state_ != nullptr) {
      state_->rebuild = true;
      world_->MarkDirty();
    }
  }
}

void Rigidbody::OnEnable() {
  if (PhysicsWorld* w = PhysicsWorld::For(gameObject().runtime())) w->AddBody(*this);
}

void Rigidbody::OnDisable() {
  if (world_ != nullptr) world_->RemoveBody(*this);
}

void Rigidbody::SetMass(float kg) {
  // A refused value leaves the present mass in place.
  if (!std::isfinite(kg) || kg <= 0.0f) return;
  mass_ = kg < kMinMass ? kMinMass : kg;
  if (state_ != nullptr) {
    state_->rebuild = true;
    world_->MarkDirty();
  }
}

void Rigidbody::SetDrag(float perSecond) {
  drag_ = NonNegative(perSecond);
}
void Rigidbody::SetAngularDrag(float perSecond) {
  angularDrag_ = NonNegative(perSecond);
}
void Rigidbody::SetMaxAngularVelocity(float radiansPerSecond) {
  maxAngularVelocity_ = NonNegative(radiansPerSecond);
}

void Rigidbody::SetUseGravity(bool on) {
  if (useGravity_ == on) return;
  useGravity_ = on;
  if (state_ == nullptr || state_->body == nullptr) return;
  btRigidBody& b = *state_->body;
  // The flag and the gravity value change together: Bullet's world hands its own gravity to bodies
  // that lack the flag, which would undo a zero set here.
  if (on) {
    b.setFlags(b.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    b.setGravity(world_ != nullptr ? detail::ToBt(world_->gravity()) : btVector3(0, 0, 0));
  } else {
    b.setFlags(b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    b.setGravity(btVector3(0, 0, 0));
  }
}

void Rigidbody::SetIsKinematic(bool on) {
  // Repeating the present mode must not drop velocities or pending forces.
  if (isKinematic_ == on) return;
  isKinematic_ = on;
  if (on) {
    // A kinematic body only follows its Transform: what it carried is dropped.
    SetVelocity(Vector3(0.0f));
    SetAngularVelocity(Vector3(0.0f));
  }
  // Cleared in both directions, so a push gathered before the switch does not act after it.
  force_ = torque_ = acceleration_ = angularAcceleration_ = Vector3(0.0f);
  if (state_ != nullptr) {
    state_->rebuild = true;
    world_->MarkDirty();
  }
}

void Rigidbody::SetConstraints(RigidbodyConstraints c) {
  // Assigned first because the setters below mask with it. Writing the velocity back through them
  // strips the frozen parts: (3, 2, 1) with Y frozen becomes (3, 0, 1).
  constraints_ = c & RigidbodyConstraints::FreezeAll;
  // Frozen axes hold still from now on.
  SetVelocity(velocity());
  SetAngularVelocity(angularVelocity());
  if (state_ != nullptr && state_->body != nullptr) {
    // The factors make Bullet's solver respect the same frozen axes during the step.
    state_->body->setLinearFactor(detail::ToBt(LinearFactor()));
    state_->body->setAngularFactor(detail::ToBt(AngularFactor()));
  }
}

Vector3 Rigidbody::LinearFactor() const {
  using C = RigidbodyConstraints;
  return Vector3(HasConstraints(constraints_, C::FreezePositionX) ? 0.0f : 1.0f,
                 HasConstraints(constraints_, C::FreezePositionY) ? 0.0f : 1.0f,
                 HasConstraints(constraints_, C::FreezePositionZ) ? 0.0f : 1.0f);
}

Vector3 Rigidbody::AngularFactor() const {
  using C = RigidbodyConstraints;
  return Vector3(HasConstraints(constraints_, C::FreezeRotationX) ? 0.0f : 1.0f,
                 HasConstraints(constraints_, C::FreezeRotationY) ? 0.0f : 1.0f,
                 HasConstraints(constraints_, C::FreezeRotationZ) ? 0.0f : 1.0f);
}

// Dereferences state_ without a test, so callers check it first. It is const so that the getters
// can settle the velocity when it is first asked for.
void Rigidbody::SettleCarriedVelocity() const {
  detail::SettleCarriedPose(*this);  // the poses it is made from
  detail::SettleCarriedVelocity(*state_);
}

Vector3 Rigidbody::velocity() const {
  if (state_ != nullptr && state_->body != nullptr) {
    if (state_->velocityOwed) SettleCarriedVelocity();
    return detail::FromBt(state_->body->getLinearVelocity());
  }
  return velocity_;
}

bool Rigidbody::IsSleeping() const {
  // A body that is built but not in the world counts as awake.
  return state_ != nullptr && state_->body != nullptr && state_->inWorld &&
         state_->body->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::WakeUp() {
  // A posed figure's part stays dormant until the figure falls.
  if (state_ != nullptr && state_->body != nullptr && !state_->dormant) state_->body->activate();
}

void Rigidbody::SetVelocity(const Vector3& v) {
  if (!Finite(v)) return;
  const Vector3 masked = v * LinearFactor();
  if (state_ != nullptr && state_->body != nullptr) {
    // Settled before the write; done later, it would replace the value set here.
    if (state_->velocityOwed) SettleCarriedVelocity();
    // Bullet does not move a sleeping body, so a new velocity alone would have no effect.
    WakeUp();
    state_->body->setLinearVelocity(detail::ToBt(masked));
  } else
    velocity_ = masked;
}

Vector3 Rigidbody::angularVelocity() const {
  if (state_ != nullptr && state_->body != nullptr) {
    if (state_->velocityOwed) SettleCarriedVelocity();
    return detail::FromBt(state_->body->getAngularVelocity());
  }
  return angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vector3& w) {
  if (!Finite(w)) return;
  // The mask works on world axes, as w is in world space.
  const Vector3 masked = w * AngularFactor();
  if (state_ != nullptr && state_->body != nullptr) {
    if (state_->velocityOwed) SettleCarriedVelocity();
    WakeUp();
    state_->body->setAngularVelocity(detail::ToBt(masked));
  } else
    angularVelocity_ = masked;
}

Vector3 Rigidbody::GetPointVelocity(const Vector3& worldPoint) const {
  // velocity() and angularVelocity() read at once: the wheels ask this several times a step.
  if (state_ != nullptr && state_->body != nullptr) {
    if (state_->velocityOwed) SettleCarriedVelocity();
    const btRigidBody& body = *state_->body;
    // Linear velocity plus spin x offset: a body at rest turning at (0, 2, 0), asked about a point
    // (3, 0, 0) from its centre of mass, gives (0, 0, -6).
    return detail::FromBt(body.getLinearVelocity()) +
           glm::cross(detail::FromBt(body.getAngularVelocity()), worldPoint - worldCenterOfMass());
  }
  return velocity_ + glm::cross(angularVelocity_, worldPoint - worldCenterOfMass());
}

void Rigidbody::SetCenterOfMass(const Vector3& local) {
  if (!Finite(local)) return;
  centerOfMass_ = local;
  if (state_ != nullptr) {
    state_->rebuild = true;
    world_->MarkDirty();
  }
}

Vector3 Rigidbody::worldCenterOfMass() const {
  // The offset is turned with the object, but the object's scale is not applied to it.
  return transform().position() + transform().rotation() * centerOfMass_;
}

// The fallback is 2/5 · m · r² with r = 0.5, which is 0.1 · m: a 10 kg body gets 1 on each axis.
Vector3 Rigidbody::inertiaTensor() const {
  // Without a world the shapes are unknown: a solid ball of 0.5 m, as a body with no collider has.
  return state_ != nullptr ? state_->inertia : Vector3(0.1f * mass_);
}

Vector3 Rigidbody::position() const {
  return transform().position();
}
Quaternion Rigidbody::rotation() const {
  return transform().rotation();
}
void Rigidbody::SetPosition(const Vector3& p) {
  if (Finite(p)) transform().SetPosition(p);
}
void Rigidbody::SetRotation(const Quaternion& q) {
  // A zero quaternion describes no rotation and is ignored along with non-finite ones.
  if (std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w) &&
      glm::length(q) > 0.0f)
    transform().SetRotation(q);
}

void Rigidbody::ApplyVelocityChange(const Vector3& dv) {
  // SetVelocity masks the sum again, which changes nothing further as the factors are 0 or 1.
  SetVelocity(velocity() + dv * LinearFactor());
}

void Rigidbody::ApplyAngularVelocityChange(const Vector3& dw) {
  SetAngularVelocity(angularVelocity() + dw * AngularFactor());
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
  if (isKinematic_ || !Finite(force)) return;
  switch (mode) {
    case ForceMode::Force:
      force_ += force;
      break;
    case ForceMode::Acceleration:
      // Kept apart from force_ because it does not depend on the mass.
      acceleration_ += force;
      break;
    case ForceMode::Impulse:
      // An impulse of 10 on 2 kg adds 5 m/s immediately.
      ApplyVelocityChange(force / mass_);
      break;
    case ForceMode::VelocityChange:
      ApplyVelocityChange(force);
      break;
  }
}

void Rigidbody::AddRelativeForce(const Vector3& force, ForceMode mode) {
  // Turned into world space first, since the accumulators hold world-space values.
  AddForce(rotation() * force, mode);
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
  if (isKinematic_ || !Finite(torque)) return;
  switch (mode) {
    case ForceMode::Force:
      torque_ += torque;
      break;
    case ForceMode::Acceleration:
      angularAcceleration_ += torque;
      break;
    case ForceMode::Impulse: {
      // Through the inverse inertia about the principal axes (the object's axes).
      const Quaternion q = rotation();
      // The moments are known along the object's axes, so the torque is turned into them, divided
      // axis by axis and turned back. A local (0, 4, 0) with moments (1, 2, 4) gives (0, 2, 0).
      const Vector3 local = glm::inverse(q) * torque;
      ApplyAngularVelocityChange(q * (local / inertiaTensor()));
      break;
    }
    case ForceMode::VelocityChange:
      ApplyAngularVelocityChange(torque);
      break;
  }
}

void Rigidbody::AddRelativeTorque(const Vector3& torque, ForceMode mode) {
  AddTorque(rotation() * torque, mode);
}

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& worldPosition, ForceMode mode) {
  // Tested up front so that a bad position cannot leave the force applied without its torque.
  if (isKinematic_ || !Finite(force) || !Finite(worldPosition)) return;
  AddForce(force, mode);
  // A force (0, 0, 10) applied at (2, 0, 0) from the centre of mass gives the torque (0, -20, 0).
  AddTorque(glm::cross(worldPosition - worldCenterOfMass(), force), mode);
}

void Rigidbody::AddExplosionForce(float explosionForce, const Vector3& explosionPosition,
                                  float explosionRadius, float upwardsModifier, ForceMode mode) {
  if (isKinematic_ || !std::isfinite(explosionForce) || !Finite(explosionPosition)) return;
  const Vector3 center = worldCenterOfMass();
  const float distance = glm::length(center - explosionPosition);
  const bool bounded = std::isfinite(explosionRadius) && explosionRadius > 0.0f;
  if (bounded && distance > explosionRadius) return;
  // Measured from the true explosion point, not the lowered one: force 500 with radius 10 at
  // distance 4 leaves 0.6, so 300.
  const float falloff = bounded ? 1.0f - distance / explosionRadius : 1.0f;
  const float lift = std::isfinite(upwardsModifier) ? upwardsModifier : 0.0f;
  // Lowering the origin tilts the push upwards: a body 3 m to the side with a lift of 4 gives away
  // = (3, 4, 0) and direction (0.6, 0.8, 0).
  const Vector3 from = explosionPosition - Vector3(0.0f, lift, 0.0f);
  const Vector3 away = center - from;
  const float length = glm::length(away);
  // A body right on the origin has no direction away from it; it is pushed up instead of dividing
  // by zero.
  const Vector3 direction = length > 1e-6f ? away / length : axis::Up;
  AddForce(direction * (explosionForce * falloff), mode);
}

}  // namespace engine
