#pragma once
// Trigger relays: hands a trigger notification of one volume to another object, as if that
// object's own volume had reported it. A scene uses this where the volume and the behaviour sit
// on different objects (a big finish box beside the object that reacts to it).
#include "engine/physics/collider.h"

namespace engine {

class GameObject;

/// Which notification a relay passes on.
enum class TriggerPhase : int { Enter = 0, Stay = 1, Exit = 2 };

/// Calls OnTriggerEnter / Stay / Exit(`other`) on every live, enabled component of `target` that
/// takes physics events, in component order, each through SafeCall (an exception is logged and
/// the next component still hears it). Nothing for an object queued for destruction or inactive.
/// Relays that lead back into relays stop after kMaxRelayDepth nested hops (logged once per
/// overflow), so two objects relaying to each other cannot recurse without end.
void RelayTrigger(GameObject& target, TriggerPhase phase, Collider& other);

/// Nested relays allowed before a relay is dropped.
inline constexpr int kMaxRelayDepth = 8;

}  // namespace engine
