/*
 * Turns collider settings into shape descriptions for the physics world and tells it when they
 * change. Shape setters and scene reading both replace unusable values, store the result and call
 * ShapeChanged, which only marks the collider and its world dirty. Shape() copies the current
 * values, unscaled, into a fresh ColliderShape. Enabling adds the collider to the world of its
 * object's runtime, if there is one; without a world, changes are just stored and
 * attachedRigidbody() returns null.
 */
#include "engine/physics/collider.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/physics/detail/bullet_state.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/fields.h"

namespace engine {

namespace {
// Sizes are kept positive and finite so a bad scene value cannot make a broken shape.
float PositiveOr(float v, float fallback) {
  // NaN fails this test along with infinity, 0 and negatives: with fallback 0.5, -2 gives 0.5
  // while 0.3 stays.
  return std::isfinite(v) && v > 0.0f ? v : fallback;
}
Vector3 FiniteOr(const Vector3& v, const Vector3& fallback) {
  // One bad component discards the whole vector: (1, NaN, 3) becomes the fallback, with neither 1
  // nor 3 kept.
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) ? v : fallback;
}
}  // namespace

// ---- records ---------------------------------------------------------------------------------

GameObject* Collision::gameObject() const {
  return collider != nullptr ? &collider->gameObject() : nullptr;
}
Transform* Collision::transform() const {
  return collider != nullptr ? &collider->transform() : nullptr;
}
Transform* RaycastHit::transform() const {
  return collider != nullptr ? &collider->transform() : nullptr;
}

// ---- Collider ----------------------------------------------------------------------------------

Collider::Collider() = default;

Collider::~Collider() {
  if (world_ != nullptr) world_->Forget(*this);
}

void Collider::OnEnable() {
  if (PhysicsWorld* w = PhysicsWorld::For(gameObject().runtime())) w->AddCollider(*this);
}

void Collider::OnDisable() {
  if (world_ != nullptr) world_->RemoveCollider(*this);
}

void Collider::SetIsTrigger(bool trigger) {
  // An unchanged flag returns before ShapeChanged, so it asks for no rebuild.
  if (isTrigger_ == trigger) return;
  isTrigger_ = trigger;
  ShapeChanged();
}

void Collider::SetCenter(const Vector3& c) {
  center_ = FiniteOr(c, Vector3(0.0f));
  ShapeChanged();
}

const std::string& Collider::tag() const {
  return gameObject().tag();
}
bool Collider::CompareTag(std::string_view t) const {
  return gameObject().CompareTag(t);
}

Rigidbody* Collider::attachedRigidbody() const {
  if (world_ == nullptr || state_ == nullptr) return nullptr;
  world_->Resolve();
  // state_ is tested again because Resolve runs between the first test and this read.
  return state_ != nullptr ? state_->body : nullptr;
}

void Collider::ShapeChanged() {
  // Returning early loses nothing: the new value is already stored, and a new ColliderState starts
  // with shapeDirty true.
  if (state_ == nullptr || world_ == nullptr) return;
  state_->shapeDirty = true;
  world_->MarkDirty();
}

void Collider::VisitColliderFields(engine::Fields& f, bool withCenter) {
  f.Field("isTrigger", isTrigger_);
  if (withCenter) f.Field("center", center_);
  if (f.IsReading()) {
    // Reading fills the member without going through SetCenter, so the same repair has to be made
    // here.
    center_ = FiniteOr(center_, Vector3(0.0f));
    ShapeChanged();
  }
}

// ---- shapes ------------------------------------------------------------------------------------

void BoxCollider::Fields(engine::Fields& f) {
  VisitColliderFields(f);
  f.Field("size", size_);
  if (f.IsReading()) {
    // Taking abs first turns (-2, 1, 1) into (2, 1, 1) instead of rejecting it; a zero edge is
    // kept, unlike a zero radius.
    size_ = FiniteOr(glm::abs(size_), Vector3(1.0f));
    ShapeChanged();
  }
}

void BoxCollider::SetSize(const Vector3& s) {
  size_ = FiniteOr(glm::abs(s), Vector3(1.0f));
  ShapeChanged();
}

ColliderShape BoxCollider::Shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Box;
  s.center = center();
  s.size = size_;
  return s;
}

void SphereCollider::Fields(engine::Fields& f) {
  VisitColliderFields(f);
  f.Field("radius", radius_);
  if (f.IsReading()) {
    radius_ = PositiveOr(radius_, 0.5f);
    ShapeChanged();
  }
}

void SphereCollider::SetRadius(float r) {
  radius_ = PositiveOr(r, 0.5f);
  ShapeChanged();
}

ColliderShape SphereCollider::Shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Sphere;
  s.center = center();
  s.radius = radius_;
  return s;
}

void CapsuleCollider::Fields(engine::Fields& f) {
  VisitColliderFields(f);
  f.Field("radius", radius_);
  f.Field("height", height_);
  f.Field("direction", direction_);
  if (f.IsReading()) {
    radius_ = PositiveOr(radius_, 0.5f);
    height_ = PositiveOr(height_, 2.0f);
    // Only 0, 1 and 2 name an axis, so -1 or 3 falls back to 1, the y axis.
    direction_ = direction_ < 0 || direction_ > 2 ? 1 : direction_;
    ShapeChanged();
  }
}

void CapsuleCollider::SetRadius(float r) {
  radius_ = PositiveOr(r, 0.5f);
  ShapeChanged();
}

void CapsuleCollider::SetHeight(float h) {
  height_ = PositiveOr(h, 2.0f);
  ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
  direction_ = axis < 0 || axis > 2 ? 1 : axis;
  ShapeChanged();
}

ColliderShape CapsuleCollider::Shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Capsule;
  s.center = center();
  s.radius = radius_;
  s.height = height_;
  s.direction = direction_;
  return s;
}

}  // namespace engine
