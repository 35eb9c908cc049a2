#include "engine/physics/wheel_collider.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/game_object.h"
#include "engine/core/mathf.h"
#include "engine/physics/detail/bullet_state.h"
#include "engine/physics/detail/ray_leaf_cache.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/fields.h"

namespace engine {

namespace {

// Bounds that keep every product below finite-float range whatever the game passes in.
constexpr float kMaxTorque = 1e9f;          // N·m, far beyond any wheel
constexpr float kMaxSurfaceSpeed = 500.0f;  // m/s of tyre surface: caps the spin
constexpr float kMaxLoad = 1e9f;            // N
constexpr float kMinInertia = 1e-6f;        // kg·m²
constexpr float kTwoPi = 2.0f * Mathf::PI;

float Bounded(float v, float lo, float hi) {
  return std::isnan(v) ? 0.0f : std::clamp(v, lo, hi);
}
float Sign(float v) {
  return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f);
}
float PositiveOr(float v, float minimum, float fallback) {
  if (!std::isfinite(v)) return fallback;
  return v < minimum ? minimum : v;
}

void SanitizeCurve(WheelFrictionCurve& c) {
  c.extremumSlip = PositiveOr(c.extremumSlip, 0.0f, 0.4f);
  c.extremumValue = PositiveOr(c.extremumValue, 0.0f, 1.0f);
  c.asymptoteSlip = PositiveOr(c.asymptoteSlip, 0.0f, 0.8f);
  c.asymptoteValue = PositiveOr(c.asymptoteValue, 0.0f, 0.5f);
  c.stiffness = PositiveOr(c.stiffness, 0.0f, 1.0f);
}

void SanitizeSpring(JointSpring& s) {
  s.spring = PositiveOr(s.spring, 0.0f, 35000.0f);
  s.damper = PositiveOr(s.damper, 0.0f, 4500.0f);
  s.targetPosition = std::isfinite(s.targetPosition) ? std::clamp(s.targetPosition, 0.0f, 1.0f) : 0.5f;
}

// The Bullet body that wheel impulses move, or nullptr (no body, kinematic, not yet in the world).
btRigidBody* MovingBody(Rigidbody* body) {
  if (body == nullptr || body->isKinematic()) return nullptr;
  detail::BodyState* s = detail::PhysicsAccess::State(*body);
  return s != nullptr && s->inWorld ? s->body.get() : nullptr;
}

void Push(btRigidBody* body, const Vector3& impulse, const Vector3& at) {
  if (body == nullptr) return;
  body->applyImpulse(detail::ToBt(impulse), detail::ToBt(at) - body->getCenterOfMassPosition());
}

// 1 / effective mass of the body at a point along a direction (0 for an immovable body).
float Denominator(const btRigidBody* body, const Vector3& at, const Vector3& direction) {
  if (body == nullptr) return 0.0f;
  return body->computeImpulseDenominator(detail::ToBt(at), detail::ToBt(direction));
}

// A body's velocity at several points while its pose holds: Rigidbody::GetPointVelocity's
// operations, with the centre of mass placed once rather than at every point, and reused from
// `kept` (see WheelCollider::Pending) while the body has not moved since.
class PointVelocities {
 public:
  PointVelocities(const Rigidbody* body, Vector3& keptCenter, Vector3& keptLocal, std::uint64_t& keptVersion)
      : body_(body) {
    if (body == nullptr) return;
    const detail::BodyState* s = detail::PhysicsAccess::State(*body);
    // A dormant part's velocity is settled by the body's own reading.
    if (s == nullptr || s->body == nullptr || s->velocityOwed) return;
    bullet_ = s->body.get();
    const std::uint64_t version = body->transform().version();
    const Vector3& local = body->centerOfMass();
    if (version != keptVersion || std::memcmp(&local, &keptLocal, sizeof(Vector3)) != 0) {
      keptCenter = body->worldCenterOfMass();
      keptLocal = local;
      keptVersion = version;
    }
    center_ = keptCenter;
  }
  Vector3 At(const Vector3& point) const {
    if (bullet_ != nullptr)
      return detail::FromBt(bullet_->getLinearVelocity()) +
             glm::cross(detail::FromBt(bullet_->getAngularVelocity()), point - center_);
    return body_ != nullptr ? body_->GetPointVelocity(point) : Vector3(0.0f);
  }

 private:
  const Rigidbody* body_;
  const btRigidBody* bullet_ = nullptr;
  Vector3 center_{0.0f};
};

Vector3 GroundVelocity(const RaycastHit& ground) {
  return ground.rigidbody != nullptr ? ground.rigidbody->GetPointVelocity(ground.point) : Vector3(0.0f);
}

}  // namespace

// ---- value records -----------------------------------------------------------------------------

void JointSpring::Fields(engine::Fields& f) {
  f.Field("spring", spring);
  f.Field("damper", damper);
  f.Field("targetPosition", targetPosition);
  if (f.IsReading()) SanitizeSpring(*this);
}

void WheelFrictionCurve::Fields(engine::Fields& f) {
  f.Field("extremumSlip", extremumSlip);
  f.Field("extremumValue", extremumValue);
  f.Field("asymptoteSlip", asymptoteSlip);
  f.Field("asymptoteValue", asymptoteValue);
  f.Field("stiffness", stiffness);
  if (f.IsReading()) SanitizeCurve(*this);
}

// ---- the component ------------------------------------------------------------------------------

WheelCollider::WheelCollider() : extension_(suspensionDistance_) {}

WheelCollider::~WheelCollider() {
  if (world_ != nullptr) world_->Forget(*this);
}

void WheelCollider::Fields(engine::Fields& f) {
  strutVersion_ = 0;
  f.Field("center", center_);
  f.Field("radius", radius_);
  f.Field("suspensionDistance", suspensionDistance_);
  f.Field("mass", mass_);
  f.Field("wheelDampingRate", wheelDampingRate_);
  f.Record("suspensionSpring", suspensionSpring_);
  f.Record("forwardFriction", forwardFriction_);
  f.Record("sidewaysFriction", sidewaysFriction_);
  if (f.IsReading()) {
    if (!std::isfinite(center_.x) || !std::isfinite(center_.y) || !std::isfinite(center_.z))
      center_ = Vector3(0.0f);
    SetRadius(radius_);
    SetSuspensionDistance(suspensionDistance_);
    SetMass(mass_);
    SetWheelDampingRate(wheelDampingRate_);
    SanitizeSpring(suspensionSpring_);
    SanitizeCurve(forwardFriction_);
    SanitizeCurve(sidewaysFriction_);
  }
}

void WheelCollider::OnEnable() {
  groundCache_.Clear();
  if (PhysicsWorld* w = PhysicsWorld::For(gameObject().runtime())) w->AddWheel(*this);
}

void WheelCollider::OnDisable() {
  if (world_ != nullptr) world_->RemoveWheel(*this);
  grounded_ = false;
  groundCache_.Clear();
}

void WheelCollider::SetRadius(float r) {
  radius_ = PositiveOr(r, 0.001f, 0.5f);
}
void WheelCollider::SetSuspensionDistance(float d) {
  suspensionDistance_ = PositiveOr(d, 0.0f, 0.3f);
  extension_ = std::min(extension_, suspensionDistance_);
}
void WheelCollider::SetMass(float kg) {
  mass_ = PositiveOr(kg, 0.001f, 20.0f);
}
void WheelCollider::SetWheelDampingRate(float rate) {
  wheelDampingRate_ = PositiveOr(rate, 0.0f, 0.25f);
}
void WheelCollider::SetSuspensionSpring(const JointSpring& s) {
  suspensionSpring_ = s;
  SanitizeSpring(suspensionSpring_);
}
void WheelCollider::SetMotorTorque(float t) {
  motorTorque_ = std::isnan(t) ? 0.0f : t;
}
void WheelCollider::SetBrakeTorque(float t) {
  brakeTorque_ = std::isnan(t) || t < 0.0f ? 0.0f : t;
}
void WheelCollider::SetSteerAngle(float degrees) {
  steerAngle_ = std::isfinite(degrees) ? degrees : 0.0f;
  // The turn about an axis is (cos, axis * sin) of half the angle: worked out once per change, as
  // glm::angleAxis would work it out on every use.
  const float angle = steerAngle_ * Mathf::Deg2Rad;
  steerHalfSin_ = std::sin(angle * 0.5f);
  steerHalfCos_ = std::cos(angle * 0.5f);
}

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
  if (!grounded_) return false;
  hit = hit_;
  return true;
}

void WheelCollider::Strut(const Transform& t, const Quaternion& rotation, Vector3& top, Vector3& up) const {
  const std::uint64_t version = t.version();
  if (version != strutVersion_) {
    strutUp_ = rotation * axis::Up;
    strutTop_ = t.TransformPoint(center_);
    strutVersion_ = version;
  }
  top = strutTop_;
  up = strutUp_;
}

void WheelCollider::GetWorldPose(Vector3& position, Quaternion& rotation) const {
  const Transform& t = transform();
  const Quaternion body = t.rotation();
  Vector3 top, up;
  Strut(t, body, top, up);
  position = top - up * extension_;
  rotation = body * SteerTurn(axis::Up) * glm::angleAxis(spinAngle_, axis::Right);
}

float WheelCollider::rpm() const {
  return spinVelocity_ * 60.0f / kTwoPi;
}

Rigidbody* WheelCollider::attachedRigidbody() const {
  if (world_ == nullptr) return nullptr;
  world_->Resolve();
  return body_;
}

void WheelCollider::Suspend(PhysicsWorld& world, float dt) {
  const float r = radius_;
  const float travel = suspensionDistance_;
  const float inertia = std::max(0.5f * mass_ * r * r, kMinInertia);
  const float motor = Bounded(motorTorque_, -kMaxTorque, kMaxTorque);
  const float brake = Bounded(brakeTorque_, 0.0f, kMaxTorque);

  // Motor first, then the brake takes spin out toward zero; brake left over holds the wheel still.
  Pending& p = pending_;
  p = Pending{};
  p.spin = std::clamp(spinVelocity_ + motor * dt / inertia, -kMaxSurfaceSpeed / r, kMaxSurfaceSpeed / r);
  p.brakeLeft = brake * dt;
  const float spinImpulse = std::fabs(p.spin) * inertia;
  if (p.brakeLeft >= spinImpulse) {
    p.brakeLeft -= spinImpulse;
    p.spin = 0.0f;
  } else {
    p.spin -= Sign(p.spin) * p.brakeLeft / inertia;
    p.brakeLeft = 0.0f;
  }

  const Transform& t = transform();
  const Quaternion rot = t.rotation();
  Strut(t, rot, p.top, p.up);
  RaycastHit ground;
  grounded_ = detail::CastRayNear(world, groundCache_, p.top, -p.up, travel + r,
                                  world.LayerCollisionMask(gameObject().layer()), false, body_, ground);
  if (!grounded_) {
    extension_ = travel;
    hit_ = WheelHit{};
    return;
  }
  extension_ = std::clamp(ground.distance - r, 0.0f, travel);
  p.groundVelocity = GroundVelocity(ground);

  // Spring about the rest compression, damper on the strut's closing speed: how fast the ray's
  // distance to the ground shrinks, so gliding along a slope at any pitch closes nothing.
  const Vector3 n = ground.normal;
  const float compression = travel - extension_;
  const JointSpring& sp = suspensionSpring_;
  const Vector3 strut =
      PointVelocities(body_, p.bodyCenter, p.bodyCenterLocal, p.bodyCenterVersion).At(p.top) -
      p.groundVelocity;
  const float closing = -glm::dot(strut, n) / std::max(glm::dot(p.up, n), 0.1f);
  const float load = sp.spring * (compression - sp.targetPosition * travel) + sp.damper * closing;
  p.load = std::isfinite(load) ? std::clamp(load, 0.0f, kMaxLoad) : 0.0f;

  // Rolling direction: the steered forward laid into the ground plane.
  Vector3 forward = SteerTurn(p.up) * (rot * axis::Forward);
  forward -= n * glm::dot(forward, n);
  if (glm::length(forward) < 1e-4f) forward = glm::cross(rot * axis::Right, n);
  forward = glm::normalize(forward);
  hit_ = WheelHit{};
  hit_.collider = ground.collider;
  hit_.point = ground.point;
  hit_.normal = n;
  hit_.forwardDir = forward;
  hit_.sidewaysDir = glm::normalize(glm::cross(n, forward));
  hit_.force = p.load;
}

void WheelCollider::PushSuspension(float dt) {
  if (grounded_) Push(MovingBody(body_), pending_.up * (pending_.load * dt), pending_.top);
}

void WheelCollider::Grip(float dt) {
  Pending& p = pending_;
  const float r = radius_;
  const float inertia = std::max(0.5f * mass_ * r * r, kMinInertia);
  float spin = p.spin;
  if (grounded_) {
    btRigidBody* moving = MovingBody(body_);
    const Vector3 contact = hit_.point;
    const Vector3 forward = hit_.forwardDir;
    const Vector3 side = hit_.sidewaysDir;
    const PointVelocities bodyVelocity(body_, p.bodyCenter, p.bodyCenterLocal, p.bodyCenterVersion);
    auto relative = [&] { return bodyVelocity.At(contact) - p.groundVelocity; };

    // Along the rolling direction: the tyre pulls wheel surface and ground together, up to its
    // grip. Each wheel's impulse goes in at once, so the next wheel works from the result.
    const float along = glm::dot(relative(), forward);
    const float surface = spin * r;
    const float delta = surface - along;
    const float forwardSlip = delta / std::max(std::max(std::fabs(along), std::fabs(surface)), 0.1f);
    const float grip = p.load * forwardFriction_.Evaluate(forwardSlip) * dt;
    const float denominator = Denominator(moving, contact, forward);
    float impulse = 0.0f;
    if (p.brakeLeft > 0.0f) {
      // Locked: only the body moves; the brake holds unless the ground pulls harder.
      const float limit = denominator > 0.0f ? std::fabs(delta) / denominator : grip;
      impulse = Sign(delta) * std::min(grip, limit);
      const float beyond = std::fabs(impulse) * r - p.brakeLeft;
      if (beyond > 0.0f) spin -= Sign(impulse) * beyond / inertia;
    } else {
      const float limit = std::fabs(delta) / (denominator + r * r / inertia);
      impulse = Sign(delta) * std::min(grip, limit);
      spin -= impulse * r / inertia;
    }
    Push(moving, forward * impulse, contact);

    // Across it: grip against the sideways slide, never pushing past a standstill.
    const float across = glm::dot(relative(), side);
    const float sidewaysSlip = std::atan2(across, std::max(std::fabs(along), 0.5f));
    const float sideGrip = p.load * sidewaysFriction_.Evaluate(sidewaysSlip) * dt;
    const float sideDenominator = Denominator(moving, contact, side);
    const float sideLimit = sideDenominator > 0.0f ? std::fabs(across) / sideDenominator : 0.0f;
    Push(moving, side * (-Sign(across) * std::min(sideGrip, sideLimit)), contact);

    hit_.forwardSlip = std::isfinite(forwardSlip) ? forwardSlip : 0.0f;
    hit_.sidewaysSlip = std::isfinite(sidewaysSlip) ? sidewaysSlip : 0.0f;
  }
  spin *= std::max(0.0f, 1.0f - wheelDampingRate_ * dt / inertia);
  const float maxSpin = kMaxSurfaceSpeed / r;
  spinVelocity_ = std::isfinite(spin) ? std::clamp(spin, -maxSpin, maxSpin) : 0.0f;
  spinAngle_ = std::fmod(spinAngle_ + spinVelocity_ * dt, kTwoPi);
  if (spinAngle_ < 0.0f) spinAngle_ += kTwoPi;
}

}  // namespace engine
