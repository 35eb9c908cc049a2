/*
 * Turns an entry into a trigger volume into a bus post, whichever collider entered, then
 * optionally switches off the volume or the whole object. Awake looks up the collider that the
 * isOnce step disables.
 */
#include "game/framework/item_msg_trigger.h"

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "game/framework/item_msg_collider.h"
#include "game/framework/notifacition_manager.h"

namespace TarnFramework::Core {

void ItemMsgTrigger::Awake() {
  collider = GetComponent<engine::Collider>();
}

void ItemMsgTrigger::OnTriggerEnter(engine::Collider&) {
  NotifacitionManager::Post(type, NotifySender(this), _cmd);
  if (isOnce) {
    // No flag records the post: the disabled volume is what prevents a second one, so enabling the
    // collider again rearms the trigger.
    if (engine::Collider* c = collider.Get()) c->set_enabled(false);
  }
  if (isHideAfterTrigger) gameObject().SetActive(false);
}

void ItemMsgTrigger::Fields(engine::Fields& f) {
  // A component record's "type" names the component, so this field is stored as "type_".
  f.Enum("type_", type);
  f.Field("_cmd", _cmd);
  f.Field("isOnce", isOnce);
  f.Field("isHideAfterTrigger", isHideAfterTrigger);
  f.Field("collider", collider);
}

void RegisterItemMsgComponents(engine::ComponentRegistry& registry) {
  registry.Register<ItemMsgTrigger>("ItemMsgTrigger");
  registry.Register<ItemMsgCollider>("ItemMsgCollider");
}

}  // namespace TarnFramework::Core
