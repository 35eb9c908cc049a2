/*
 * Passes a trigger event on to another object's active components that listen for physics events.
 * The phase selects one of three small adapters, and SafeCall runs it with the collider travelling
 * as an untyped pointer. A callback may relay again, so a shared depth counter cuts off relays
 * that feed each other.
 */
#include "engine/physics/trigger_relay.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"

namespace engine {

namespace {

// Counts the relays now nested on the call stack. An early return between the increment and the
// decrement would leave it too high.
int relayDepth = 0;

void CallEnter(Component* c, void* ctx) {
  c->OnTriggerEnter(*static_cast<Collider*>(ctx));
}
void CallStay(Component* c, void* ctx) {
  c->OnTriggerStay(*static_cast<Collider*>(ctx));
}
void CallExit(Component* c, void* ctx) {
  c->OnTriggerExit(*static_cast<Collider*>(ctx));
}

}  // namespace

void RelayTrigger(GameObject& target, TriggerPhase phase, Collider& other) {
  if (target.IsDestroyQueued() || !target.activeInHierarchy()) return;
  if (relayDepth >= kMaxRelayDepth) {
    Log::Error("Trigger relay to " + target.name() + ": more than " + std::to_string(kMaxRelayDepth) +
               " nested relays (do two relays point at each other?); dropped");
    return;
  }
  const char* what = phase == TriggerPhase::Enter  ? "OnTriggerEnter"
                     : phase == TriggerPhase::Stay ? "OnTriggerStay"
                                                   : "OnTriggerExit";
  void (*call)(Component*, void*) = phase == TriggerPhase::Enter  ? &CallEnter
                                    : phase == TriggerPhase::Stay ? &CallStay
                                                                  : &CallExit;
  ++relayDepth;
  // Indices, not iterators: a callback may add components to the object.
  for (std::size_t i = 0; i < target.components().size(); ++i) {
    // The size is read again each round, so a component appended by a callback is reached in this
    // same pass.
    Component* c = target.components()[i].get();
    if (c == &target.transform() || !c->isActiveAndEnabled()) continue;
    if ((c->steps() & kStepPhysicsEvents) == 0) continue;
    SafeCall(c, what, call, &other);
  }
  --relayDepth;
}

}  // namespace engine
