#include "game/framework/notify_msg_trigger.h"

#include "game/framework/notifacition_manager.h"

namespace TarnFramework::Core {

namespace {
EventListenerDelegate Listener(NotifyMsgTrigger* t) {
  return EventListenerDelegate::Bind<NotifyMsgTrigger, &NotifyMsgTrigger::NotifacitionMsg>(t);
}
}  // namespace

void NotifyMsgTriggerData::Fields(engine::Fields& f) {
  f.Field("key", key);
  f.Field("callback", callback);
}

void NotifyMsgTrigger::Start() {
  if (startEvent.HasAny()) startEvent.Invoke();
  listenedType_ = type;
  listening_ = true;
  NotifacitionManager::AddObserver(listenedType_, Listener(this));
}

void NotifyMsgTrigger::OnDestroy() {
  StopListening();
}

// Objects torn down without lifecycle calls (the end of a run) must not leave a listener behind.
NotifyMsgTrigger::~NotifyMsgTrigger() {
  StopListening();
}

void NotifyMsgTrigger::StopListening() {
  if (!listening_) return;
  listening_ = false;
  NotifacitionManager::RemoveObserver(listenedType_, Listener(this));
}

void NotifyMsgTrigger::NotifacitionMsg(NotifyEvent* event) {
  for (const NotifyMsgTriggerData& data : eventArr)
    if (data.key == event->Cmd && data.callback.HasAny()) data.callback.Invoke();
}

void NotifyMsgTrigger::Fields(engine::Fields& f) {
  f.Field("startEvent", startEvent);
  // A component record's "type" names the component, so this field is stored as "type_".
  f.Enum("type_", type);
  f.List("eventArr", eventArr);
}

}  // namespace TarnFramework::Core
