#pragma once
// TriggerEvent: a relay on the object that carries a trigger volume, for a receiver that lives
// elsewhere (a road trigger whose volume is a child box, say). ITriggerReciver is what such a
// receiver implements.
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class Collider;
class Fields;
}  // namespace engine

namespace RaceGame::Trigger {

/// Anything that accepts relayed trigger notifications.
class ITriggerReciver {
 public:
  virtual ~ITriggerReciver() = default;
  virtual void IOnTriggerEnter(engine::Collider& other) = 0;
  virtual void IOnTriggerStay(engine::Collider& other) = 0;
  virtual void IOnTriggerExit(engine::Collider& other) = 0;
};

class TriggerEvent final : public engine::Component {
 public:
  /// The receiver: a component implementing ITriggerReciver; nothing is relayed while unset.
  engine::Ref<engine::Component> reciver;

  /// The receiver behind `reciver`, or nullptr.
  ITriggerReciver* Reciver() const;

  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerStay(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

  void Fields(engine::Fields& f);
};

}  // namespace RaceGame::Trigger
