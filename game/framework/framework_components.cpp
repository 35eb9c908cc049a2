#include "game/framework/framework_components.h"

#include "game/framework/framework_launcher.h"
#include "game/framework/framework_main.h"
#include "game/framework/notify_msg_event_line.h"
#include "game/framework/notify_msg_sender_agent.h"
#include "game/framework/notify_msg_trigger.h"
#include "game/framework/notify_msg_trigger_set_active.h"

namespace TarnFramework::Core {

void RegisterFrameworkComponents(engine::ComponentRegistry& registry) {
  // A second registration of a name keeps the first, but methods named again would be added to it
  // a second time: register each type once.
  if (registry.Find("FrameworkMain") == nullptr) registry.Register<FrameworkMain>("FrameworkMain");
  if (registry.Find("FrameworkLauncher") == nullptr)
    registry.Register<FrameworkLauncher>("FrameworkLauncher");
  if (registry.Find("NotifyMsgSenderAgent") == nullptr)
    registry.Register<NotifyMsgSenderAgent>("NotifyMsgSenderAgent")
        .Method("Post", &NotifyMsgSenderAgent::Post);
  if (registry.Find("NotifyMsgTrigger") == nullptr) registry.Register<NotifyMsgTrigger>("NotifyMsgTrigger");
  if (registry.Find("NotifyMsgTrigger_SetActive") == nullptr)
    registry.Register<NotifyMsgTrigger_SetActive>("NotifyMsgTrigger_SetActive");
  if (registry.Find("NotifyMsgEventLine") == nullptr)
    registry.Register<NotifyMsgEventLine>("NotifyMsgEventLine")
        .Method("Play", &NotifyMsgEventLine::Play)
        .Method("End", &NotifyMsgEventLine::End)
        .Method("Clear", &NotifyMsgEventLine::Clear)
        .Method("ExecEvent", &NotifyMsgEventLine::ExecEvent);
}

}  // namespace TarnFramework::Core
