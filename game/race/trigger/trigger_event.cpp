/*
 * Forwards the enter, stay and exit notifications of its own object to a receiver that is looked
 * up anew for each one.
 */
#include "game/race/trigger/trigger_event.h"

#include "engine/scene/fields.h"

namespace RaceGame::Trigger {

// The cast gives nullptr both for an unset reference and for a component that does not implement
// ITriggerReciver.
ITriggerReciver* TriggerEvent::Reciver() const {
  return dynamic_cast<ITriggerReciver*>(reciver.Get());
}

void TriggerEvent::OnTriggerEnter(engine::Collider& other) {
  if (ITriggerReciver* r = Reciver()) r->IOnTriggerEnter(other);
}

void TriggerEvent::OnTriggerStay(engine::Collider& other) {
  if (ITriggerReciver* r = Reciver()) r->IOnTriggerStay(other);
}

void TriggerEvent::OnTriggerExit(engine::Collider& other) {
  if (ITriggerReciver* r = Reciver()) r->IOnTriggerExit(other);
}

void TriggerEvent::Fields(engine::Fields& f) {
  f.Field("reciver", reciver);
}

}  // namespace RaceGame::Trigger
