#pragma once
// NotifyMsgTrigger_SetActive: shows or hides its object when the bus names it on the show and hide
// channels. It keeps listening while its object is inactive, so a hidden object can be shown.
#include "engine/core/component.h"
#include "engine/scene/callback_list.h"
#include "engine/scene/fields.h"

namespace TarnFramework::Core {

class NotifyEvent;

class NotifyMsgTrigger_SetActive : public engine::Component {
 public:
  /// Hide the object at start.
  bool autoHide = false;
  /// Invoked after the object was shown by a message.
  engine::CallbackList showEvent;

  void Start() override;
  void OnDestroy() override;
  ~NotifyMsgTrigger_SetActive() override;

  /// Msg_AcitveCmd_Show: activates the object when Cmd is its name, then invokes showEvent.
  void NotifacitionMsgShow(NotifyEvent* event);
  /// Msg_AcitveCmd_Hide: deactivates the object when Cmd is its name.
  void NotifacitionMsgHide(NotifyEvent* event);

  void Fields(engine::Fields& f);

 private:
  bool listening_ = false;
  void StopListening();
};

}  // namespace TarnFramework::Core
