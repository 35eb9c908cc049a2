/*
 * Passes physics callbacks on to another object, straight away and within the same call. The
 * trigger sender relays to a whole game object and tells the phases apart by an enum value; the
 * collision sender calls the matching method of one receiver component. Both look their
 * destination up again at each callback, so it can be changed or cleared while running.
 */
#include "game/race/trigger/collider_event.h"

#include "engine/core/game_object.h"
#include "engine/physics/trigger_relay.h"
#include "engine/scene/fields.h"

namespace RaceGame::Trigger {

void TriggerEventSender::OnTriggerEnter(engine::Collider& other) {
  if (engine::GameObject* go = target.Get()) engine::RelayTrigger(*go, engine::TriggerPhase::Enter, other);
}

void TriggerEventSender::OnTriggerStay(engine::Collider& other) {
  if (engine::GameObject* go = target.Get()) engine::RelayTrigger(*go, engine::TriggerPhase::Stay, other);
}

void TriggerEventSender::OnTriggerExit(engine::Collider& other) {
  if (engine::GameObject* go = target.Get()) engine::RelayTrigger(*go, engine::TriggerPhase::Exit, other);
}

void TriggerEventSender::Fields(engine::Fields& f) {
  f.Field("target", target);
}

IColliderEventReciver* ColliderEvent::Reciver() const {
  // A cross-cast from the component to an interface it may also implement. It gives nullptr for an
  // unset reference and for a component without the interface, so callers test the result.
  return dynamic_cast<IColliderEventReciver*>(reciver.Get());
}

void ColliderEvent::OnCollisionEnter(const engine::Collision& other) {
  // This component's own object goes along as sender, so one receiver can serve several colliders
  // and tell them apart.
  if (IColliderEventReciver* r = Reciver()) r->IOnCollisionEnter(other, gameObject());
}

void ColliderEvent::OnCollisionStay(const engine::Collision& other) {
  if (IColliderEventReciver* r = Reciver()) r->IOnCollisionStay(other, gameObject());
}

void ColliderEvent::OnCollisionExit(const engine::Collision& other) {
  if (IColliderEventReciver* r = Reciver()) r->IOnCollisionExit(other, gameObject());
}

void ColliderEvent::Fields(engine::Fields& f) {
  f.Field("reciver", reciver);
}

}  // namespace RaceGame::Trigger
