#pragma once
// NotifyMsgTrigger: reacts to commands on one channel by invoking the scene callbacks configured
// for them, so scene designers wire reactions without code.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/scene/callback_list.h"
#include "engine/scene/fields.h"
#include "game/framework/notify_type.h"

namespace TarnFramework::Core {

class NotifyEvent;

/// One reaction: the command it answers and what it calls.
struct NotifyMsgTriggerData {
  std::string key;
  engine::CallbackList callback;

  void Fields(engine::Fields& f);
};

class NotifyMsgTrigger : public engine::Component {
 public:
  /// Invoked once at start, before the trigger listens.
  engine::CallbackList startEvent;
  /// The channel listened to (fixed at start).
  NotifyType type = NotifyType::Msg_None;
  std::vector<NotifyMsgTriggerData> eventArr;

  void Start() override;
  void OnDestroy() override;
  ~NotifyMsgTrigger() override;

  /// Invokes, in list order, every entry whose key equals the event's command.
  void NotifacitionMsg(NotifyEvent* event);

  void Fields(engine::Fields& f);

 private:
  bool listening_ = false;
  NotifyType listenedType_ = NotifyType::Msg_None;
  void StopListening();
};

}  // namespace TarnFramework::Core
