#pragma once
// ItemMsgTrigger: posts a configured bus command when another collider enters its trigger volume
// (a level's "GameOver" pit, a sound cue). RegisterItemMsgComponents registers it together with
// ItemMsgCollider.
#include <string>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/object.h"
#include "engine/scene/fields.h"
#include "game/framework/notify_type.h"

namespace engine {
class Collider;
}

namespace TarnFramework::Core {

class ItemMsgTrigger final : public engine::Component {
 public:
  NotifyType type = NotifyType::Msg_None;
  std::string _cmd;
  bool isOnce = false;                     ///< switch the volume off after the first post
  bool isHideAfterTrigger = false;         ///< deactivate the object after a post
  engine::Ref<engine::Collider> collider;  ///< its own volume, taken at creation

  void Awake() override;
  /// Posts (type, sender = this component, _cmd); then the isOnce and isHideAfterTrigger follow-ups.
  void OnTriggerEnter(engine::Collider& other) override;

  void Fields(engine::Fields& f);
};

/// Registers ItemMsgTrigger and ItemMsgCollider.
void RegisterItemMsgComponents(engine::ComponentRegistry& registry);

}  // namespace TarnFramework::Core
