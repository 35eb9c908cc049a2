#pragma once
// RigidbodyFix_Vector3: one correction channel of the drive model (a sideways velocity, a balance
// torque, the simulated gravity, ...). Each step it takes back (1 - dt) of what it added the step
// before and then adds the new value in full, so the body carries the latest correction in full
// plus dt times every earlier one: a correction that stops being asked for fades out of the body
// instead of staying in it for good.
#include "engine/core/math_types.h"
#include "engine/core/object.h"
#include "engine/physics/physics_types.h"

namespace engine {
class Rigidbody;
}

namespace RaceGame::Moto {

class BodyVelocityBatch;

class RigidbodyFix_Vector3 {
 public:
  RigidbodyFix_Vector3() = default;
  /// A channel on `_rb` that last added `_change` (the drive model starts with zero).
  RigidbodyFix_Vector3(engine::Rigidbody* _rb, const engine::Vector3& _change);

  /// With `_isRemove`: applies change x (deltaTime - 1) as a force of `mode` (taking back most of
  /// the last value); then change = `force` and applies it.
  void AddForce(const engine::Vector3& force, engine::ForceMode mode, float deltaTime, bool _isRemove = true);
  /// As AddForce (always taking back), for a torque.
  void AddTorque(const engine::Vector3& torque, engine::ForceMode mode, float deltaTime);
  /// As AddForce, on the body's velocity directly: velocity += change x (deltaTime - 1) (with
  /// `_isRemove`), change = `veloctiy`, velocity += `veloctiy`. Metres per second.
  void UpdateVelocity(const engine::Vector3& veloctiy, float deltaTime, bool _isRemove = true);
  /// Only the taking back: applies change x (deltaTime - 1) as a force of `mode`; change stays.
  void RemoveLastTick(float deltaTime, engine::ForceMode mode);

  // The same through a batch of the drive step: a velocity change goes into `batch` when it holds
  // this channel's body (the same values, without a round trip into the body each), anything else
  // to the body directly.
  void AddForce(const engine::Vector3& force, engine::ForceMode mode, float deltaTime,
                BodyVelocityBatch& batch, bool _isRemove = true);
  void AddTorque(const engine::Vector3& torque, engine::ForceMode mode, float deltaTime,
                 BodyVelocityBatch& batch);
  void UpdateVelocity(const engine::Vector3& veloctiy, float deltaTime, BodyVelocityBatch& batch);
  void RemoveLastTick(float deltaTime, engine::ForceMode mode, BodyVelocityBatch& batch);

  /// The value added in the last step (force, torque or velocity, by use).
  engine::Vector3 change{0.0f};
  /// The body the channel acts on; a channel without a live body does nothing.
  engine::Ref<engine::Rigidbody> rb;
};

}  // namespace RaceGame::Moto
