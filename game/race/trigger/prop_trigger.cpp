/*
 * Freezes a set of rigid bodies at Start and lets the same list go when OnEvent is called, after
 * which the object may detach from its parent.
 */
#include "game/race/trigger/prop_trigger.h"

#include "engine/core/game_object.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/fields.h"
#include "game/race/trigger/road_trigger_kinds.h"

namespace RaceGame::Trigger {

void PropTrigger_RigbodyFree::Start() {
  GatherAndFreeze(gameObject(), rigidbodies);
}

void PropTrigger_RigbodyFree::OnEvent() {
  Release(rigidbodies);
  if (isChangeParent) transform().SetParent(nullptr, true);
}

void PropTrigger_RigbodyFree::Fields(engine::Fields& f) {
  f.List("rigidbodies", rigidbodies);
  f.Field("isChangeParent", isChangeParent);
}

}  // namespace RaceGame::Trigger
