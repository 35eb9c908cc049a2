#include "game/framework/framework_launcher.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/scene/scene_manager.h"

namespace TarnFramework::Core {

void FrameworkLauncher::Awake() {
  OnAwake();
  engine::Time::SetTargetFrameRate(FrameRate);
}

void FrameworkLauncher::Start() {
  GameStart();
}

void FrameworkLauncher::GameStart() {
  if (!LauncheUI.empty()) {
    // Screens are opened by the UI manager, which is not part of the framework yet.
    engine::Log::Error("FrameworkLauncher: cannot open the launch screen " + LauncheUI +
                       ": screens are not available yet");
    return;
  }
  engine::SceneManager::LoadScene(LauncheScene, engine::LoadSceneMode::Single);
}

void FrameworkLauncher::Fields(engine::Fields& f) {
  f.Field("LauncheScene", LauncheScene);
  f.Field("LauncheUI", LauncheUI);
  f.Field("FrameRate", FrameRate);
}

}  // namespace TarnFramework::Core
