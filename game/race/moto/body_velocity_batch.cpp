/*
 * Load copies the body's state once, the header's inline calls change the copy, and Flush writes
 * back only what changed.
 */
#include "game/race/moto/body_velocity_batch.h"

#include "engine/physics/rigidbody.h"

namespace RaceGame::Moto {

void BodyVelocityBatch::Load() {
  // Without a body loaded_ stays false, so Ready refuses each change and Flush returns early.
  if (loaded_ || body_ == nullptr) return;
  loaded_ = true;
  kinematic_ = body_->isKinematic();
  linearFactor_ = body_->LinearFactor();
  angularFactor_ = body_->AngularFactor();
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
