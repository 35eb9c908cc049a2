/*
 * Advances a clock on each update and fires the nodes it has reached. Play rewinds and arms the
 * line, Update turns the clock into a fraction of duration, and ExecEvent compares that fraction
 * with each node's progress, using isDo to skip nodes already fired. A node runs its callbacks
 * first and posts on the bus second.
 */
#include "game/framework/notify_msg_event_line.h"

#include <utility>

#include "engine/core/time.h"
#include "game/framework/notifacition_manager.h"

namespace TarnFramework::Core {

void NotifyMsgEventLineNode::Fields(engine::Fields& f) {
  f.Field("name", name);
  f.Field("progress", progress);
  f.Field("isDo", isDo);
  f.Enum("cmd", cmd);
  f.Field("sender", sender);
  f.Field("SubCmd", SubCmd);
  f.Field("mEvent", mEvent);
}

void NotifyMsgEventLine::Start() {
  if (autoStart) Play();
}

void NotifyMsgEventLine::Play() {
  percent = 0.0f;
  time = 0.0f;
  Clear();
  status = 1;
}

void NotifyMsgEventLine::End() {
  status = 0;
}

void NotifyMsgEventLine::Clear() {
  for (NotifyMsgEventLineNode& node : events) node.isDo = false;
}

void NotifyMsgEventLine::Update() {
  if (status != 1) return;
  time += ignoreTimeScale ? engine::Time::UnscaledDeltaTime() : engine::Time::DeltaTime();
  percent = time / duration;
  if (percent >= 1.0f) {
    // Capped so that the last step passes exactly 1, and stopped before ExecEvent so that a
    // callback calling Play leaves the line running.
    percent = 1.0f;
    status = 0;
  }
  ExecEvent(percent);
}

void NotifyMsgEventLine::ExecEvent(float _percent) {
  // By index: a node's callback may add nodes to the line.
  for (std::size_t i = 0; i < events.size(); ++i) {
    NotifyMsgEventLineNode& node = events[i];
    if (_percent < node.progress || node.isDo) continue;
    // Set before the callbacks, so one that calls ExecEvent again does not fire this node twice.
    node.isDo = true;
    if (node.mEvent.HasAny()) {
      // A copy for the call: a callback that adds nodes may move the list under it.
      const engine::CallbackList callbacks = node.mEvent;
      callbacks.Invoke();
    }
    // Looked up again because node may dangle after a callback has grown events.
    const NotifyMsgEventLineNode& after = events[i];
    if (after.cmd != NotifyType::Msg_None)
      NotifacitionManager::Post(after.cmd, NotifySender(after.sender.Get()), after.SubCmd);
  }
}

void NotifyMsgEventLine::AddEventByTime(const std::string& _name, float _time, std::function<void()> _event) {
  // With a duration of 4, second 1 becomes progress 0.25; the fraction is fixed here, so changing
  // duration later shifts the moment.
  AddEventByPercent(_name, _time / duration, std::move(_event));
}

void NotifyMsgEventLine::AddEventByPercent(const std::string& _name, float _progress,
                                           std::function<void()> _event) {
  NotifyMsgEventLineNode node;
  node.name = _name;
  node.progress = _progress;
  node.cmd = NotifyType::Msg_None;
  if (_event) node.mEvent.AddListener(std::move(_event));
  events.push_back(std::move(node));
}

void NotifyMsgEventLine::Fields(engine::Fields& f) {
  f.List("events", events);
  f.Field("duration", duration);
  f.Field("percent", percent);
  f.Field("time", time);
  f.Field("ignoreTimeScale", ignoreTimeScale);
  f.Field("autoStart", autoStart);
  f.Field("status", status);
}

}  // namespace TarnFramework::Core
