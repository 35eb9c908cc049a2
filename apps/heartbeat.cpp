/*
 * Runs a counted loop as a routine that logs and then posts each beat; Start and Begin both lead
 * to it.
 */
#include "apps/heartbeat.h"

#include "game/framework/notifacition_manager.h"
#include "game/framework/tarn_debug.h"

namespace ridgeline_app {

using TarnFramework::Core::NotifacitionManager;
using TarnFramework::Core::TarnDebug;

void Heartbeat::Start() {
  if (autoStart) Begin();
}

void Heartbeat::Begin() {
  // Stopping the old routine first keeps a restart from leaving two loops beating at once.
  StopRoutine(running_);
  beatsDone_ = 0;
  running_ = StartRoutine(Beat());
}

engine::Routine Heartbeat::Beat() {
  for (int i = 1; i <= beats; ++i) {
    // The wait comes first: with the defaults, beats fall due about 500, 1000 and 1500 ms after
    // Begin.
    co_await engine::WaitMs(intervalMs);
    beatsDone_ = i;
    const std::string line = message + " " + std::to_string(i);
    if (logLevel == "Warning")
      TarnDebug::Warnning(line);
    else if (logLevel == "Error")
      TarnDebug::Error(line);
    else
      TarnDebug::Info(line);
    NotifacitionManager::Post(channel, this, cmd, i);
  }
}

void Heartbeat::Fields(engine::Fields& f) {
  f.Field("message", message);
  f.Field("intervalMs", intervalMs);
  f.Field("beats", beats);
  f.Field("autoStart", autoStart);
  f.Enum("channel", channel);
  f.Field("cmd", cmd);
  f.Field("logLevel", logLevel);
}

void RegisterAppComponents(engine::ComponentRegistry& registry) {
  registry.Register<Heartbeat>("Heartbeat").Method("Begin", &Heartbeat::Begin);
}

}  // namespace ridgeline_app
