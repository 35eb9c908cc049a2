#pragma once
// What the drive model calls on the motorbike around it. The motorbike control implements
// IMotoDriveOwner (a wheel on an obstacle, and which effect control dresses the motorbike); the
// effect control implements IMotoDriveEffect (the wheel sparks the drive model places and fires on
// landing). Kept as interfaces so the drive model runs, and is tested, on its own.
#include "engine/core/math_types.h"

namespace engine {
class Collider;
class GameObject;
}  // namespace engine

namespace RaceGame::Moto {

/// The effect side of a motorbike as the drive model uses it.
class IMotoDriveEffect {
 public:
  virtual ~IMotoDriveEffect() = default;
  /// Slot `_id` (0 front, 1 rear) of the wheel sparks gets `effect`, a pooled particle effect the
  /// drive model took at Init and keeps under the wheel; nullptr when the pool had none.
  virtual void SetWheelEffect(int _id, engine::GameObject* effect) = 0;
  /// Plays the spark of wheel `_id`: the wheel touched down after a flight.
  virtual void Add_GroundedEffect(int _id) = 0;
};

/// The control that drives a drive model.
class IMotoDriveOwner {
 public:
  virtual ~IMotoDriveOwner() = default;
  /// A wheel stands on a collider tagged "Obstacle"; `HitPos` is its contact point (the midpoint
  /// of both wheels' contacts when both do). Called from inside the drive step.
  virtual void OnObstacleCollider(engine::Collider* collider, const engine::Vector3& HitPos) = 0;
  /// The motorbike's effect control, or nullptr.
  virtual IMotoDriveEffect* GetEffectControl() = 0;
};

}  // namespace RaceGame::Moto
