#pragma once
// NotifyEvent: one message on the event bus, recycled through the bus's pool. Listeners tell
// messages apart by Cmd (exact string comparison) and read the parameters the post form filled.
#include <string>

#include "engine/core/object.h"
#include "game/framework/notify_sender.h"
#include "game/framework/notify_type.h"
#include "game/framework/ref_pool.h"

namespace TarnFramework::Core {

class NotifyEvent final : public IRef {
 public:
  /// Channel.
  NotifyType Type = NotifyType::Msg_None;
  /// Command; empty when the post form names none.
  std::string Cmd;
  /// Who posted, or a posted value.
  NotifySender Sender;
  /// An object argument (a loaded resource, a pool node). Not owned.
  engine::Object* GameObj = nullptr;
  int ParamsInt = 0;
  float ParamsFloat = 0.0f;
  std::string ParamsString;
  /// Holders of the event; it goes back to the pool when this drops to 0 or below.
  int retainNum = 0;

  /// One more holder; returns the event.
  NotifyEvent* Retain() {
    retainNum += 1;
    return this;
  }
  /// One holder less; true when nobody holds it any more (then hand it to FreeEvent).
  bool Release() {
    retainNum -= 1;
    return retainNum <= 0;
  }
  /// Fresh state. Strings are cleared, keeping their storage, so a pooled event does not allocate
  /// for commands it has carried before.
  void Reset() override;
  void Destroy() override {}
  /// "{channel} [ {sender or null} ] ".
  std::string ToString() const;
};

}  // namespace TarnFramework::Core
