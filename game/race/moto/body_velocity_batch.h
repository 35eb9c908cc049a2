#pragma once
// BodyVelocityBatch: a rigid body's velocities held through one drive step's run of velocity
// changes and written back once. The drive model adds a dozen small velocity changes to the same
// body every step (each correction channel takes back its last value and adds the new one); read
// and written one call at a time, each is a round trip into the physics body. The batch makes the
// same additions, in the same order and with the same checks, as one
// Rigidbody::AddForce / AddTorque (ForceMode::VelocityChange) or SetVelocity / SetAngularVelocity
// call each, so the body ends the run with bit-for-bit the velocities the calls would have left.
//
// Reads go through the batch while it is in use (velocity() is what the body would answer now).
// Nothing else may touch the body's velocities until Flush, which writes what changed and lets go.
// A batch without a body does nothing.
#include "engine/core/math_types.h"

namespace engine {
class Rigidbody;
}

namespace RaceGame::Moto {

class BodyVelocityBatch {
 public:
  /// A batch on `body` (may be nullptr); it reads the body when first asked.
  explicit BodyVelocityBatch(engine::Rigidbody* body) : body_(body) {}
  /// Flushes.
  ~BodyVelocityBatch() { Flush(); }
  BodyVelocityBatch(const BodyVelocityBatch&) = delete;
  BodyVelocityBatch& operator=(const BodyVelocityBatch&) = delete;

  engine::Rigidbody* body() const { return body_; }

  /// As body->AddForce(dv, ForceMode::VelocityChange).
  void AddVelocity(const engine::Vector3& dv) {
    if (!Ready() || kinematic_ || !Finite(dv)) return;
    Store(velocity_, velocity_ + dv * linearFactor_, linearFactor_, velocityChanged_);
  }
  /// As body->AddTorque(dw, ForceMode::VelocityChange).
  void AddAngularVelocity(const engine::Vector3& dw) {
    if (!Ready() || kinematic_ || !Finite(dw)) return;
    Store(angularVelocity_, angularVelocity_ + dw * angularFactor_, angularFactor_, angularChanged_);
  }
  /// As body->SetVelocity(v).
  void SetVelocity(const engine::Vector3& v) {
    if (Ready()) Store(velocity_, v, linearFactor_, velocityChanged_);
  }
  /// As body->SetAngularVelocity(w).
  void SetAngularVelocity(const engine::Vector3& w) {
    if (Ready()) Store(angularVelocity_, w, angularFactor_, angularChanged_);
  }
  /// As body->velocity() would read now (zero without a body).
  engine::Vector3 velocity() {
    Ready();
    return velocity_;
  }

  /// Writes the velocities that changed to the body; the next use reads the body again.
  void Flush();

 private:
  // Every component finite: x - x is 0 for a finite x and NaN for an infinity or a NaN.
  static bool Finite(const engine::Vector3& v) { return (v.x - v.x) + (v.y - v.y) + (v.z - v.z) == 0.0f; }
  // As the body sets a velocity: refused when not finite, masked on frozen axes.
  static void Store(engine::Vector3& to, const engine::Vector3& v, const engine::Vector3& factor,
                    bool& changed) {
    if (!Finite(v)) return;
    to = v * factor;
    changed = true;
  }
  // Reads the body on first use; false without a body.
  bool Ready() {
    if (!loaded_) Load();
    return loaded_;
  }
  void Load();

  engine::Rigidbody* body_ = nullptr;
  bool loaded_ = false;
  bool kinematic_ = false;
  bool velocityChanged_ = false;
  bool angularChanged_ = false;
  engine::Vector3 velocity_{0.0f};
  engine::Vector3 angularVelocity_{0.0f};
  engine::Vector3 linearFactor_{1.0f};  // 0 on frozen axes, as the body masks them
  engine::Vector3 angularFactor_{1.0f};
};

}  // namespace RaceGame::Moto
