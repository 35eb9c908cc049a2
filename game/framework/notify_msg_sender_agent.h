#pragma once
// NotifyMsgSenderAgent: posts a configured message when a scene callback (a button press, an
// animation event) calls its Post.
#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/scene/fields.h"
#include "game/framework/notify_type.h"

namespace TarnFramework::Core {

class NotifyMsgSenderAgent : public engine::Component {
 public:
  NotifyType type = NotifyType::Msg_None;
  std::string msg;
  engine::Ref<engine::GameObject> ParamsObj;
  int ParamsInt = 0;
  float ParamsFloat = 0.0f;

  /// Posts (type, sender = this component, msg, ParamsInt, ParamsFloat, ParamsObj).
  void Post();

  void Fields(engine::Fields& f);
};

}  // namespace TarnFramework::Core
