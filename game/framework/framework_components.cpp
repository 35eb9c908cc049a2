/*
 * Binds the framework's component classes to the names the registry finds them by. Two of them,
 * the sender agent and the event line, also expose methods under string names; the others are
 * registered by name alone.
 */
#include "game/framework/framework_components.h"

#include "game/framework/framework_launcher.h"
#include "game/framework/framework_main.h"
#include "game/framework/notify_msg_event_line.h"
#include "game/framework/notify_msg_sender_agent.h"
#include "game/framework/notify_msg_trigger.h"
#include "game/framework/notify_msg_trigger_set_active.h"

namespace TarnFramework::Core {

void RegisterFrameworkComponents(engine::ComponentRegistry& registry) {
  // Registering again changes nothing: the registry keeps the first registration, methods included.
  registry.Register<FrameworkMain>("FrameworkMain");
  registry.Register<FrameworkLauncher>("FrameworkLauncher");
  // The string and the member pointer are independent: if the C++ method is renamed, keeping the
  // string "Post" keeps callers that use that name working.
  registry.Register<NotifyMsgSenderAgent>("NotifyMsgSenderAgent").Method("Post", &NotifyMsgSenderAgent::Post);
  registry.Register<NotifyMsgTrigger>("NotifyMsgTrigger");
  registry.Register<NotifyMsgTrigger_SetActive>("NotifyMsgTrigger_SetActive");
  registry.Register<NotifyMsgEventLine>("NotifyMsgEventLine")
      .Method("Play", &NotifyMsgEventLine::Play)
      .Method("End", &NotifyMsgEventLine::End)
      .Method("Clear", &NotifyMsgEventLine::Clear)
      .Method("ExecEvent", &NotifyMsgEventLine::ExecEvent);
}

}  // namespace TarnFramework::Core
