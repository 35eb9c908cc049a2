#include "game/race/moto/body_velocity_batch.h"

#include "engine/physics/physics_types.h"
#include "engine/physics/rigidbody.h"

namespace RaceGame::Moto {

using engine::RigidbodyConstraints;
using engine::Vector3;

namespace {

float Free(RigidbodyConstraints set, RigidbodyConstraints axis) {
  return engine::HasConstraints(set, axis) ? 0.0f : 1.0f;
}

}  // namespace

void BodyVelocityBatch::Load() {
  if (loaded_ || body_ == nullptr) return;
  loaded_ = true;
  kinematic_ = body_->isKinematic();
  const RigidbodyConstraints c = body_->constraints();
  linearFactor_ =
      Vector3(Free(c, RigidbodyConstraints::FreezePositionX), Free(c, RigidbodyConstraints::FreezePositionY),
              Free(c, RigidbodyConstraints::FreezePositionZ));
  angularFactor_ =
      Vector3(Free(c, RigidbodyConstraints::FreezeRotationX), Free(c, RigidbodyConstraints::FreezeRotationY),
              Free(c, RigidbodyConstraints::FreezeRotationZ));
  velocity_ = body_->velocity();
  angularVelocity_ = body_->angularVelocity();
  velocityChanged_ = false;
  angularChanged_ = false;
}

void BodyVelocityBatch::Flush() {
  if (!loaded_) return;
  loaded_ = false;
  // Masked and finite already, so the body takes them as they are.
  if (velocityChanged_) body_->SetVelocity(velocity_);
  if (angularChanged_) body_->SetAngularVelocity(angularVelocity_);
  velocityChanged_ = false;
  angularChanged_ = false;
}

}  // namespace RaceGame::Moto
