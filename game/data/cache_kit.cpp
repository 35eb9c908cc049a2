#include "game/data/cache_kit.h"

#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "game/data/cache_manager.h"
#include "game/data/game_define.h"
#include "game/framework/framework_main.h"
#include "game/framework/framework_singletons.h"
#include "game/framework/manager_helper.h"

namespace TarnFramework::Core {

namespace {

// Held in the singleton registry: when the root that made it goes (or a new root starts), the
// player's in-memory state goes back to its initial values with the other services.
struct GameDefineLifetime {
  ~GameDefineLifetime() { RaceGame::Data::GameDefine::Reset(); }
};
GameDefineLifetime* g_gameDefineLifetime = nullptr;

}  // namespace

void CacheKit::OnInit() {
  if (g_gameDefineLifetime == nullptr)
    FrameworkSingletons::Install(g_gameDefineLifetime, std::make_unique<GameDefineLifetime>());
  CacheManager* manager = nullptr;
  if (FrameworkMain::instance != nullptr) {
    manager = ManagerHelper::AcitveManager<CacheManager>(&FrameworkMain::instance->transform());
  } else if (engine::Runtime* runtime = engine::Runtime::Current()) {
    manager = runtime->CreateGameObject("CacheManager")->AddComponent<CacheManager>();
  }
  if (manager == nullptr) return;
  dataManager = FrameworkSingletons::Bind(CacheManager::instance, manager);
  dataManager->Create();
}

}  // namespace TarnFramework::Core
