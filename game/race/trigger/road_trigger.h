#pragma once
// RoadTrigger: the base of every trigger volume laid along the road. A volume's entry is filtered
// (the player's tag, the motorbikes' layer), an `isOnce` trigger switches its volume off on the
// first accepted entry, and the kinds override the _On...Call hooks with their effect.
//
// The volume is the collider on the trigger's own object, or, when `triggerSender` names a
// relay, the collider on the relay's object (the relay then calls the IOnTrigger... entry points,
// which skip the tag and layer filters).
//
// RoadTrigger_DriveEvent and RoadTrigger_AgentEvent dispatch to the motorbike control above the
// entering collider: any motorbike for the first, rivals only for the second.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/race/trigger/trigger_event.h"

namespace engine {
class Collider;
class Fields;
}  // namespace engine

namespace RaceGame::Moto {
class MotoAgentControl;
class MotoUserControl;
}  // namespace RaceGame::Moto

namespace RaceGame::Trigger {

class RoadTrigger : public engine::Component, public ITriggerReciver {
 public:
  /// The layer of the motorbikes' three body colliders.
  static constexpr int kMotoLayer = 16;
  static constexpr const char* kPlayerTag = "Player";

  engine::Ref<TriggerEvent> triggerSender;  ///< optional relay that carries the volume
  bool isOnce = false;        ///< fires once in total: the volume is switched off on the first accepted entry
  bool isOnlyPlayer = false;  ///< accept only colliders tagged "Player"
  bool isOnlyAgent = false;   ///< accept only colliders not tagged "Player"
  engine::Ref<engine::Collider> collider;  ///< the volume isOnce switches off; taken at creation
  bool _Player = false;                    ///< the collider seen last on entry was tagged "Player"

  /// Takes the volume (the relay's when set, registering this trigger as its receiver).
  void Awake() override;

  /// The trigger's own volume: entry filtered by tag and layer, stay and exit unfiltered.
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerStay(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

  // ITriggerReciver: the relay's entry points (no tag or layer filter).
  void IOnTriggerEnter(engine::Collider& other) override;
  void IOnTriggerStay(engine::Collider& other) override;
  void IOnTriggerExit(engine::Collider& other) override;

  /// The kinds' effects; nothing in the base.
  virtual void _OnTriggerEnterCall(engine::Collider& /*other*/) {}
  virtual void _OnTriggerExitCall(engine::Collider& /*other*/) {}
  virtual void _OnTriggerStayCall(engine::Collider& /*other*/) {}

  void Fields(engine::Fields& f);

 protected:
  /// Steps 5 and 6 of an accepted entry: the isOnce switch-off, then the effect.
  void AcceptEnter(engine::Collider& other);
};

/// A trigger for any motorbike: the effect gets the motorbike control above the collider.
class RoadTrigger_DriveEvent : public RoadTrigger {
 public:
  void _OnTriggerEnterCall(engine::Collider& other) override;
  void _OnTriggerExitCall(engine::Collider& other) override;
  virtual void _OnTriggerEnterCall(engine::Collider& /*other*/, Moto::MotoUserControl& /*userControl*/) {}
  virtual void _OnTriggerExitCall(engine::Collider& /*other*/, Moto::MotoUserControl& /*userControl*/) {}
};

/// A trigger for rivals only: the effect gets the rival's control above the collider.
class RoadTrigger_AgentEvent : public RoadTrigger {
 public:
  void _OnTriggerEnterCall(engine::Collider& other) override;
  void _OnTriggerExitCall(engine::Collider& other) override;
  virtual void _OnTriggerEnterCall(engine::Collider& /*other*/, Moto::MotoAgentControl& /*agent*/) {}
  virtual void _OnTriggerExitCall(engine::Collider& /*other*/, Moto::MotoAgentControl& /*agent*/) {}
};

}  // namespace RaceGame::Trigger
