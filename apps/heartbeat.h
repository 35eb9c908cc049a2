#pragma once
// Heartbeat: a small scene component of the start-up scenes. A routine beats every `intervalMs` of
// game time: each beat writes `message` and the beat number to the framework log and posts `cmd` on
// `channel` with the beat number. The line goes to the log at `logLevel`. It starts by itself when
// `autoStart` is set, or when a scene callback calls Begin.
#include <string>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/scene/fields.h"
#include "game/framework/notify_type.h"

namespace ridgeline_app {

class Heartbeat : public engine::Component {
 public:
  std::string message = "beat";
  float intervalMs = 500.0f;
  int beats = 3;
  bool autoStart = true;
  TarnFramework::Core::NotifyType channel = TarnFramework::Core::NotifyType::Msg_System;
  std::string cmd = "Beat";
  /// Level of the log line: "Info", "Warning" or "Error".
  std::string logLevel = "Info";

  void Start() override;
  /// Starts the beats (again, if they ran before).
  void Begin();
  void Fields(engine::Fields& f);

  int beatsDone() const { return beatsDone_; }

 private:
  engine::Routine Beat();
  engine::RoutineHandle running_;
  int beatsDone_ = 0;
};

/// Registers the app's own scene components.
void RegisterAppComponents(engine::ComponentRegistry& registry);

}  // namespace ridgeline_app
