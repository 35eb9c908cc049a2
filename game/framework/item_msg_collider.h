#pragma once
// ItemMsgCollider: posts a configured bus command when a body collides with it, with the
// collision record as the sender (valid during the dispatch only).
#include <string>

#include "engine/core/component.h"
#include "engine/physics/physics_types.h"
#include "engine/scene/fields.h"
#include "game/framework/notify_type.h"

namespace TarnFramework::Core {

class ItemMsgCollider final : public engine::Component {
 public:
  NotifyType type = NotifyType::Msg_None;
  std::string _cmd;
  bool isOnce = false;  ///< post for the first collision only
  bool isHit = false;   ///< an isOnce collider has posted
  bool isHideAfterTrigger = false;

  void OnCollisionEnter(const engine::Collision& collision) override;

  void Fields(engine::Fields& f);
};

}  // namespace TarnFramework::Core
