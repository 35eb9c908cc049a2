#include "game/framework/notify_msg_sender_agent.h"

#include "game/framework/notifacition_manager.h"

namespace TarnFramework::Core {

void NotifyMsgSenderAgent::Post() {
  NotifacitionManager::Post(type, NotifySender(this), msg, ParamsInt, ParamsFloat, ParamsObj.Get());
}

void NotifyMsgSenderAgent::Fields(engine::Fields& f) {
  // A component record's "type" names the component, so this field is stored as "type_".
  f.Enum("type_", type);
  f.Field("msg", msg);
  f.Field("ParamsObj", ParamsObj);
  f.Field("ParamsInt", ParamsInt);
  f.Field("ParamsFloat", ParamsFloat);
}

}  // namespace TarnFramework::Core
