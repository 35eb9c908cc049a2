#pragma once
// NotifyMsgEventLine: a timeline of duration seconds that fires its nodes as its clock passes them.
// A node invokes its callbacks and, when it names a channel, posts (channel, its sender, SubCmd).
#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/scene/callback_list.h"
#include "engine/scene/fields.h"
#include "game/framework/notify_type.h"

namespace TarnFramework::Core {

struct NotifyMsgEventLineNode {
  std::string name;
  /// Where on the line it fires, as a fraction 0..1 of the duration.
  float progress = 0.0f;
  /// Fired already in this run of the line.
  bool isDo = false;
  /// Channel to post on; Msg_None posts nothing.
  NotifyType cmd = NotifyType::Msg_None;
  engine::Ref<engine::GameObject> sender;
  std::string SubCmd;
  engine::CallbackList mEvent;

  void Fields(engine::Fields& f);
};

class NotifyMsgEventLine : public engine::Component {
 public:
  std::vector<NotifyMsgEventLineNode> events;
  /// Seconds from start to end.
  float duration = 1.0f;
  /// time / duration, 0..1.
  float percent = 0.0f;
  /// Seconds run so far.
  float time = 0.0f;
  /// Run on unscaled time (keeps going while the game's time scale is 0).
  bool ignoreTimeScale = false;
  /// Play at start.
  bool autoStart = true;
  /// 0 stopped, 1 running.
  int status = 0;

  void Start() override;
  void Update() override;

  /// From the beginning: clock to 0, every node armed again, running.
  void Play();
  /// Stops where it is.
  void End();
  /// Arms every node again.
  void Clear();
  /// Fires, in list order, every node not yet fired whose progress is at most `_percent`.
  void ExecEvent(float _percent);
  /// A node at `_time` seconds (see AddEventByPercent).
  void AddEventByTime(const std::string& _name, float _time, std::function<void()> _event = nullptr);
  /// A node at `_progress` of the line that posts nothing and calls `_event` when given.
  void AddEventByPercent(const std::string& _name, float _progress, std::function<void()> _event = nullptr);

  void Fields(engine::Fields& f);
};

}  // namespace TarnFramework::Core
