#include "game/race/trigger/road_trigger.h"

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/scene/fields.h"
#include "game/race/moto/moto_agent_control.h"
#include "game/race/moto/moto_user_control.h"

namespace RaceGame::Trigger {

namespace {

// The nearest control of type T on the collider's object or above it (inactive ones included:
// a control's object is the motorbike root, which is active whenever its colliders report).
template <class T>
T* ControlAbove(engine::Collider& other) {
  return other.gameObject().GetComponentInParent<T>(true);
}

}  // namespace

void RoadTrigger::Awake() {
  if (TriggerEvent* relay = triggerSender.Get()) {
    relay->reciver = this;
    collider = relay->GetComponent<engine::Collider>();
  } else {
    collider = GetComponent<engine::Collider>();
  }
}

void RoadTrigger::OnTriggerEnter(engine::Collider& other) {
  const bool isPlayer = other.CompareTag(kPlayerTag);
  _Player = isPlayer;
  if (!isPlayer && isOnlyPlayer) return;
  if (isOnlyAgent && isPlayer) return;
  if (other.gameObject().layer() != kMotoLayer) return;
  AcceptEnter(other);
}

void RoadTrigger::OnTriggerStay(engine::Collider& other) {
  _OnTriggerStayCall(other);
}

void RoadTrigger::OnTriggerExit(engine::Collider& other) {
  _OnTriggerExitCall(other);
}

void RoadTrigger::IOnTriggerEnter(engine::Collider& other) {
  AcceptEnter(other);
}

void RoadTrigger::IOnTriggerStay(engine::Collider& other) {
  _OnTriggerStayCall(other);
}

void RoadTrigger::IOnTriggerExit(engine::Collider& other) {
  _OnTriggerExitCall(other);
}

void RoadTrigger::AcceptEnter(engine::Collider& other) {
  if (isOnce) {
    engine::Collider* volume = collider.Get();
    // Several colliders can enter in the same physics step; once the volume is off, the rest of
    // that step's entries are late and must not fire a second time.
    if (volume != nullptr && !volume->enabled()) return;
    if (volume != nullptr) volume->set_enabled(false);
  }
  _OnTriggerEnterCall(other);
}

void RoadTrigger::Fields(engine::Fields& f) {
  f.Field("triggerSender", triggerSender);
  f.Field("isOnce", isOnce);
  f.Field("isOnlyPlayer", isOnlyPlayer);
  f.Field("isOnlyAgent", isOnlyAgent);
  f.Field("collider", collider);
  f.Field("_Player", _Player);
}

void RoadTrigger_DriveEvent::_OnTriggerEnterCall(engine::Collider& other) {
  if (Moto::MotoUserControl* control = ControlAbove<Moto::MotoUserControl>(other))
    _OnTriggerEnterCall(other, *control);
}

void RoadTrigger_DriveEvent::_OnTriggerExitCall(engine::Collider& other) {
  if (Moto::MotoUserControl* control = ControlAbove<Moto::MotoUserControl>(other))
    _OnTriggerExitCall(other, *control);
}

void RoadTrigger_AgentEvent::_OnTriggerEnterCall(engine::Collider& other) {
  if (Moto::MotoAgentControl* agent = ControlAbove<Moto::MotoAgentControl>(other))
    _OnTriggerEnterCall(other, *agent);
}

void RoadTrigger_AgentEvent::_OnTriggerExitCall(engine::Collider& other) {
  if (Moto::MotoAgentControl* agent = ControlAbove<Moto::MotoAgentControl>(other))
    _OnTriggerExitCall(other, *agent);
}

}  // namespace RaceGame::Trigger
