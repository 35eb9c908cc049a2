/*
 * Switches its game object on or off when a message carries that object's name. Start registers
 * one listener on each of the two channels, and StopListening removes both, from OnDestroy or the
 * destructor, whichever comes first. Each listening instance receives the messages meant for the
 * others too, so the handlers filter by name.
 */
#include "game/framework/notify_msg_trigger_set_active.h"

#include "engine/core/game_object.h"
#include "game/framework/notifacition_manager.h"

namespace TarnFramework::Core {

namespace {
using Self = NotifyMsgTrigger_SetActive;
EventListenerDelegate ShowListener(Self* s) {
  return EventListenerDelegate::Bind<Self, &Self::NotifacitionMsgShow>(s);
}
EventListenerDelegate HideListener(Self* s) {
  return EventListenerDelegate::Bind<Self, &Self::NotifacitionMsgHide>(s);
}
}  // namespace

void NotifyMsgTrigger_SetActive::Start() {
  if (autoHide) gameObject().SetActive(false);
  listening_ = true;
  NotifacitionManager::AddObserver(NotifyType::Msg_AcitveCmd_Show, ShowListener(this));
  NotifacitionManager::AddObserver(NotifyType::Msg_AcitveCmd_Hide, HideListener(this));
}

void NotifyMsgTrigger_SetActive::OnDestroy() {
  StopListening();
}

// Objects torn down without lifecycle calls (the end of a run) must not leave a listener behind.
NotifyMsgTrigger_SetActive::~NotifyMsgTrigger_SetActive() {
  StopListening();
}

void NotifyMsgTrigger_SetActive::StopListening() {
  // The flag turns the destructor's call after OnDestroy into a no-op, and covers an object whose
  // Start never ran.
  if (!listening_) return;
  listening_ = false;
  NotifacitionManager::RemoveObserver(NotifyType::Msg_AcitveCmd_Show, ShowListener(this));
  NotifacitionManager::RemoveObserver(NotifyType::Msg_AcitveCmd_Hide, HideListener(this));
}

void NotifyMsgTrigger_SetActive::NotifacitionMsgShow(NotifyEvent* event) {
  if (gameObject().name() != event->Cmd) return;
  // Activated first, so that showEvent's callbacks run after the object has been switched on.
  gameObject().SetActive(true);
  if (showEvent.HasAny()) showEvent.Invoke();
}

void NotifyMsgTrigger_SetActive::NotifacitionMsgHide(NotifyEvent* event) {
  if (gameObject().name() == event->Cmd) gameObject().SetActive(false);
}

void NotifyMsgTrigger_SetActive::Fields(engine::Fields& f) {
  f.Field("autoHide", autoHide);
  f.Field("showEvent", showEvent);
}

}  // namespace TarnFramework::Core
