#include "game/framework/item_msg_collider.h"

#include "engine/core/game_object.h"
#include "game/framework/notifacition_manager.h"

namespace TarnFramework::Core {

void ItemMsgCollider::OnCollisionEnter(const engine::Collision& collision) {
  if (isOnce && isHit) return;
  if (isOnce) isHit = true;
  // The record is the engine's, valid for this call: the post dispatches before returning.
  NotifacitionManager::Post(type, NotifySender::Of(const_cast<engine::Collision*>(&collision)), _cmd);
  if (isHideAfterTrigger) gameObject().SetActive(false);
}

void ItemMsgCollider::Fields(engine::Fields& f) {
  f.Enum("type_", type);
  f.Field("_cmd", _cmd);
  f.Field("isOnce", isOnce);
  f.Field("isHit", isHit);
  f.Field("isHideAfterTrigger", isHideAfterTrigger);
}

}  // namespace TarnFramework::Core
