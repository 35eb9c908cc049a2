/*
 * Gathers a figure's bodies and colliders, switches them together between kinematic and dynamic,
 * and can return them to a recorded pose. Awake calls Collect and then Apply; SetRagdoll later
 * changes the flag and goes through Apply again. bodies_ and poses_ are matched by index, so code
 * that refills one must refill the other. Entries stay in the lists when a part is destroyed,
 * which is why the references are tested before use.
 */
#include "engine/physics/ragdoll.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/fields.h"

namespace engine {

namespace {

// The nearest body on the collider's object or above it, as the physics world attaches it.
const Rigidbody* OwnerBody(const Collider& c) {
  // The walk starts at the collider's own object, so a body there wins over one on a parent.
  for (const Transform* t = &c.transform(); t != nullptr; t = t->parent())
    if (const Rigidbody* rb = t->gameObject().GetComponent<Rigidbody>()) return rb;
  return nullptr;
}

}  // namespace

void Ragdoll::Fields(engine::Fields& f) {
  f.List("parts", parts);
  f.Field("startPhysical", startPhysical);
  f.Field("posedCollidersAreTriggers", posedCollidersAreTriggers);
}

Ragdoll::~Ragdoll() {
  if (world_ != nullptr) world_->Forget(*this);
}

void Ragdoll::Awake() {
  Collect();
  physical_ = startPhysical;
  Apply();
}

void Ragdoll::OnEnable() {
  if (PhysicsWorld* w = PhysicsWorld::For(gameObject().runtime())) w->AddRagdoll(*this);
}

void Ragdoll::OnDisable() {
  if (world_ != nullptr) world_->RemoveRagdoll(*this);
}

bool Ragdoll::ParksParts() const {
  return !physical_ && posedCollidersAreTriggers && world_ != nullptr;
}

void Ragdoll::Collect() {
  bodies_.clear();
  if (parts.empty()) {
    std::vector<Rigidbody*> found;
    gameObject().GetComponentsInChildren<Rigidbody>(found, true);
    for (Rigidbody* rb : found) bodies_.emplace_back(rb);
  } else {
    for (const Ref<Rigidbody>& r : parts)
      if (r) bodies_.push_back(r);
  }
  colliders_.clear();
  std::vector<Collider*> found;
  // Where parts are nested, one collider turns up under several bodies. An arm's collider below a
  // torso is found in both searches, but OwnerBody names the arm, so it is kept for the arm alone.
  for (const Ref<Rigidbody>& r : bodies_) {
    found.clear();
    r->gameObject().GetComponentsInChildren<Collider>(found, true);
    for (Collider* c : found)
      if (OwnerBody(*c) == r.Get()) colliders_.emplace_back(c);
  }
  // Recording here keeps poses_ as long as the freshly filled bodies_.
  RecordPose();
}

void Ragdoll::RecordPose() {
  poses_.clear();
  for (const Ref<Rigidbody>& r : bodies_) {
    Pose p;
    if (Rigidbody* rb = r.Get()) {
      p.position = rb->transform().localPosition();
      p.rotation = rb->transform().localRotation();
    }
    // A destroyed part still gets a default pose, so later indices keep matching.
    poses_.push_back(p);
  }
}

void Ragdoll::SetRagdoll(bool physical) {
  physical_ = physical;
  Apply();
}

void Ragdoll::Apply() {
  for (const Ref<Rigidbody>& r : bodies_)
    if (Rigidbody* rb = r.Get()) rb->SetIsKinematic(!physical_);
  // With the option off, the colliders' trigger setting is left alone.
  if (posedCollidersAreTriggers)
    for (const Ref<Collider>& r : colliders_)
      if (Collider* c = r.Get()) c->SetIsTrigger(!physical_);
  // Parts go out of the simulation or back in at the next step.
  if (world_ != nullptr) world_->MarkDirty();
}

void Ragdoll::RestorePose() {
  for (std::size_t i = 0; i < bodies_.size() && i < poses_.size(); ++i) {
    Rigidbody* rb = bodies_[i].Get();
    if (rb == nullptr) continue;
    rb->transform().SetLocalPosition(poses_[i].position);
    rb->transform().SetLocalRotation(poses_[i].rotation);
    // Without this a physical part would carry its old motion away from the restored pose.
    rb->SetVelocity(Vector3(0.0f));
    rb->SetAngularVelocity(Vector3(0.0f));
  }
}

void Ragdoll::AddForce(const Vector3& force, ForceMode mode) {
  for (const Ref<Rigidbody>& r : bodies_)
    if (Rigidbody* rb = r.Get()) rb->AddForce(force, mode);
}

void Ragdoll::AddExplosionForce(float force, const Vector3& center, float radius, float upwardsModifier,
                                ForceMode mode) {
  for (const Ref<Rigidbody>& r : bodies_)
    if (Rigidbody* rb = r.Get()) rb->AddExplosionForce(force, center, radius, upwardsModifier, mode);
}

Rigidbody* Ragdoll::part(int i) const {
  if (i < 0 || i >= partCount()) return nullptr;
  return bodies_[static_cast<std::size_t>(i)].Get();
}

Vector3 Ragdoll::centerOfMass() const {
  Vector3 sum(0.0f);
  float mass = 0.0f;
  for (const Ref<Rigidbody>& r : bodies_) {
    const Rigidbody* rb = r.Get();
    if (rb == nullptr) continue;
    sum += rb->worldCenterOfMass() * rb->mass();
    mass += rb->mass();
  }
  // Masses 3 at x = 0 and 1 at x = 4 give 4 / 4 = 1. With no live part the mass is 0, and the
  // object's own position avoids the division.
  return mass > 0.0f ? sum / mass : transform().position();
}

}  // namespace engine
