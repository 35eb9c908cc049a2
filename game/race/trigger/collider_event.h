#pragma once
// Relays of physics notifications to another object: TriggerEventSender hands its volume's
// trigger notifications to a target object as the target's own; ColliderEvent hands solid
// contacts to a receiver component (IColliderEventReciver) with itself named as the sender.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/physics/physics_types.h"

namespace engine {
class Collider;
class Fields;
class GameObject;
}  // namespace engine

namespace RaceGame::Trigger {

class TriggerEventSender final : public engine::Component {
 public:
  /// The object that hears this volume's notifications; nothing is sent while unset.
  engine::Ref<engine::GameObject> target;

  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerStay(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

  void Fields(engine::Fields& f);
};

/// What a ColliderEvent relays to. `other` is valid during the call only.
class IColliderEventReciver {
 public:
  virtual ~IColliderEventReciver() = default;
  virtual void IOnCollisionEnter(const engine::Collision& other, engine::GameObject& sender) = 0;
  virtual void IOnCollisionStay(const engine::Collision& other, engine::GameObject& sender) = 0;
  virtual void IOnCollisionExit(const engine::Collision& other, engine::GameObject& sender) = 0;
};

class ColliderEvent final : public engine::Component {
 public:
  /// The receiver: a component implementing IColliderEventReciver; nothing is relayed while unset.
  engine::Ref<engine::Component> reciver;

  IColliderEventReciver* Reciver() const;

  void OnCollisionEnter(const engine::Collision& other) override;
  void OnCollisionStay(const engine::Collision& other) override;
  void OnCollisionExit(const engine::Collision& other) override;

  void Fields(engine::Fields& f);
};

}  // namespace RaceGame::Trigger
