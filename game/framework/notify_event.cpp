/*
 * Returns a pooled event to its blank state, hold count included, and formats its channel and
 * sender as text.
 */
#include "game/framework/notify_event.h"

namespace TarnFramework::Core {

void NotifyEvent::Reset() {
  Type = NotifyType::Msg_None;
  Cmd.clear();
  Sender = NotifySender();
  GameObj = nullptr;
  ParamsInt = 0;
  ParamsFloat = 0.0f;
  ParamsString.clear();
  retainNum = 0;
}

std::string NotifyEvent::ToString() const {
  return NotifyTypeName(Type) + " [ " + Sender.ToString() + " ] ";
}

}  // namespace TarnFramework::Core
