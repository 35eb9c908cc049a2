/*
 * Each update takes back all but a deltaTime share of the stored change, then stores the new value
 * and adds it whole, so the taking back has to come before the store. The plain overloads act on
 * the body directly; the batch overloads put the same amounts into the batch when Batched() agrees
 * and otherwise hand over to the plain ones. The channel stores no mode, so each call must pass
 * the one its last value was added with.
 */
#include "game/race/moto/rigidbody_fix_vector3.h"

#include "engine/physics/rigidbody.h"
#include "game/race/moto/body_velocity_batch.h"

namespace RaceGame::Moto {

RigidbodyFix_Vector3::RigidbodyFix_Vector3(engine::Rigidbody* _rb, const engine::Vector3& _change)
    : change(_change), rb(_rb) {}

void RigidbodyFix_Vector3::AddForce(const engine::Vector3& force, engine::ForceMode mode, float deltaTime,
                                    bool _isRemove) {
  engine::Rigidbody* body = rb.Get();
  if (body == nullptr) return;
  // With deltaTime 0.02 and a last change of 5 this adds 5 x -0.98 = -4.9, leaving 0.1 before the
  // new force goes on top.
  if (_isRemove) body->AddForce(change * (deltaTime - 1.0f), mode);
  change = force;
  body->AddForce(force, mode);
}

void RigidbodyFix_Vector3::AddTorque(const engine::Vector3& torque, engine::ForceMode mode, float deltaTime) {
  engine::Rigidbody* body = rb.Get();
  if (body == nullptr) return;
  body->AddTorque(change * (deltaTime - 1.0f), mode);
  change = torque;
  body->AddTorque(torque, mode);
}

void RigidbodyFix_Vector3::UpdateVelocity(const engine::Vector3& veloctiy, float deltaTime, bool _isRemove) {
  engine::Rigidbody* body = rb.Get();
  if (body == nullptr) return;
  // Velocity 10, change 5, deltaTime 0.02 and a new value of 3 end at 10 - 4.9 + 3 = 8.1, written
  // once.
  engine::Vector3 v = body->velocity();
  if (_isRemove) v += change * (deltaTime - 1.0f);
  change = veloctiy;
  body->SetVelocity(v + veloctiy);
}

void RigidbodyFix_Vector3::RemoveLastTick(float deltaTime, engine::ForceMode mode) {
  // As change is kept, a second call in a row takes the same share again.
  if (engine::Rigidbody* body = rb.Get()) body->AddForce(change * (deltaTime - 1.0f), mode);
}

namespace {

// Whether `batch` takes a change of `mode` for `body`.
bool Batched(const BodyVelocityBatch& batch, const engine::Rigidbody* body, engine::ForceMode mode) {
  // A null body is never batched, so it reaches the plain overload, which returns at once.
  return body != nullptr && batch.body() == body && mode == engine::ForceMode::VelocityChange;
}

}  // namespace

void RigidbodyFix_Vector3::AddForce(const engine::Vector3& force, engine::ForceMode mode, float deltaTime,
                                    BodyVelocityBatch& batch, bool _isRemove) {
  engine::Rigidbody* body = rb.Get();
  if (!Batched(batch, body, mode)) return AddForce(force, mode, deltaTime, _isRemove);
  if (_isRemove) batch.AddVelocity(change * (deltaTime - 1.0f));
  change = force;
  batch.AddVelocity(force);
}

void RigidbodyFix_Vector3::AddTorque(const engine::Vector3& torque, engine::ForceMode mode, float deltaTime,
                                     BodyVelocityBatch& batch) {
  engine::Rigidbody* body = rb.Get();
  if (!Batched(batch, body, mode)) return AddTorque(torque, mode, deltaTime);
  batch.AddAngularVelocity(change * (deltaTime - 1.0f));
  change = torque;
  batch.AddAngularVelocity(torque);
}

void RigidbodyFix_Vector3::UpdateVelocity(const engine::Vector3& veloctiy, float deltaTime,
                                          BodyVelocityBatch& batch) {
  engine::Rigidbody* body = rb.Get();
  // A velocity update has no mode of its own; passing VelocityChange leaves the body match as the
  // deciding test.
  if (!Batched(batch, body, engine::ForceMode::VelocityChange)) return UpdateVelocity(veloctiy, deltaTime);
  engine::Vector3 v = batch.velocity();
  v += change * (deltaTime - 1.0f);
  change = veloctiy;
  batch.SetVelocity(v + veloctiy);
}

void RigidbodyFix_Vector3::RemoveLastTick(float deltaTime, engine::ForceMode mode, BodyVelocityBatch& batch) {
  engine::Rigidbody* body = rb.Get();
  if (!Batched(batch, body, mode)) return RemoveLastTick(deltaTime, mode);
  batch.AddVelocity(change * (deltaTime - 1.0f));
}

}  // namespace RaceGame::Moto
