#include "apps/demo_command.h"

#include "apps/bus_printer.h"
#include "apps/components.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/scene/scene_manager.h"
#include "engine/store/data_folder.h"
#include "engine/store/key_value_store.h"
#include "engine/store/prefs.h"
#include "game/data/cache_group.h"
#include "game/framework/notifacition_manager.h"

namespace ridgeline_app {

int RunDemo(const DemoOptions& options, std::ostream& out) {
  RegisterAllComponents();
  engine::RuntimeSettings settings;
  settings.seed = options.seed;
  engine::Runtime runtime(std::move(settings));
  // The player's store and the file-backed caches live in the data folder for the whole run.
  const engine::DataFolder folder = engine::DataFolder::Open(options.dataDir);
  engine::KeyValueStore store(folder.Root());
  engine::Prefs::Bind(&store);
  TarnFramework::Core::CacheGroup::BindDataFolder(folder.IsUsable() ? &folder : nullptr);
  engine::Log::SetConsole(false);  // the printer shows every line with its time
  BusPrinter printer(out);

  out << "ridgeline: scene \"" << options.scene << "\", headless on the virtual clock (60 fps, seed "
      << options.seed << "), " << options.seconds << " s of game time\n";
  engine::Scene* scene = engine::SceneManager::LoadScene(options.scene);
  if (scene == nullptr) {
    TarnFramework::Core::CacheGroup::BindDataFolder(nullptr);
    engine::Log::SetConsole(true);
    out << "ridgeline: the scene \"" << options.scene << "\" did not load (see the error above)\n";
    return 1;
  }
  // The framework root of the scene made the bus while the scene loaded.
  printer.Attach();
  runtime.RunSeconds(options.seconds);
  printer.Detach();
  out << "ridgeline: data folder " << (folder.IsUsable() ? folder.Root().string() : "(none, kept in memory)")
      << '\n';
  out << "ridgeline: " << runtime.time().frameCount << " frames, " << printer.posts() << " posts, "
      << printer.lines() << " log lines\n";
  TarnFramework::Core::CacheGroup::BindDataFolder(nullptr);
  engine::Log::SetConsole(true);
  return 0;
}

}  // namespace ridgeline_app
