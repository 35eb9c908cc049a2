/*
 * Runs scene-wired callback lists when a collider enters a volume, when one has stayed long
 * enough, or on a direct call. Entry passes through Accepts; the plain trigger then goes straight
 * to Fire, while the stay variant only notes the time and leaves firing to a later stay. Both
 * share Fire, which runs the lists before switching anything off.
 */
#include "game/race/trigger/item_event_trigger.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/scene/fields.h"

namespace RaceGame::Trigger {

void ItemEventTrigger::Awake() {
  collider = GetComponent<engine::Collider>();
}

bool ItemEventTrigger::Accepts(const engine::Collider& other) const {
  if (eventArr.empty()) return false;
  return tagFilter.empty() || other.CompareTag(tagFilter);
}

void ItemEventTrigger::Fire() {
  for (const engine::CallbackList& list : eventArr) list.Invoke();
  if (isOnce) {
    if (engine::Collider* c = collider.Get()) c->set_enabled(false);
  }
  if (isHideAfterTrigger) gameObject().SetActive(false);
}

void ItemEventTrigger::OnTriggerEnter(engine::Collider& other) {
  if (!Accepts(other)) return;
  Fire();
}

void ItemEventTrigger::Fields(engine::Fields& f) {
  f.Field("tagFilter", tagFilter);
  f.List("eventArr", eventArr);
  f.Field("isOnce", isOnce);
  f.Field("isHideAfterTrigger", isHideAfterTrigger);
  f.Field("collider", collider);
}

void ItemStayEventTrigger::OnTriggerEnter(engine::Collider& other) {
  if (!Accepts(other)) return;
  timestamp = static_cast<float>(engine::Time::RealtimeSinceStartup());
}

void ItemStayEventTrigger::OnTriggerStay(engine::Collider&) {
  if (eventArr.empty()) return;
  const float now = static_cast<float>(engine::Time::RealtimeSinceStartup());
  // With stayTime 1 and an entry at 12.0, a stay at 12.5 does nothing and one at 13.0 fires.
  // Firing leaves timestamp alone; another accepted entry restarts the wait.
  if (stayTime <= now - timestamp) Fire();
}

// Repeats the base's entries instead of calling ItemEventTrigger::Fields, so a field added there
// has to be added here too.
void ItemStayEventTrigger::Fields(engine::Fields& f) {
  f.Field("tagFilter", tagFilter);
  f.List("eventArr", eventArr);
  f.Field("stayTime", stayTime);
  f.Field("isOnce", isOnce);
  f.Field("isHideAfterTrigger", isHideAfterTrigger);
  f.Field("collider", collider);
  f.Field("timestamp", timestamp);
}

void ItemEventCall::Do() {
  if (call.HasAny()) call.Invoke();
}

void ItemEventCall::Fields(engine::Fields& f) {
  f.Field("call", call);
}

}  // namespace RaceGame::Trigger
