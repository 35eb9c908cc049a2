/*
 * Registers three component types by name, each only when the registry has no entry of that name,
 * so a repeated call leaves existing entries alone and a partly filled registry gets the rest.
 */
#include "game/data/data_components.h"

#include "game/data/cache_manager.h"
#include "game/data/game_data_helper.h"
#include "game/data/vibration_controller.h"

namespace RaceGame::Data {

void RegisterDataComponents(engine::ComponentRegistry& registry) {
  if (registry.Find("CacheManager") == nullptr)
    registry.Register<TarnFramework::Core::CacheManager>("CacheManager");
  if (registry.Find("GameDataHelper") == nullptr) registry.Register<GameDataHelper>("GameDataHelper");
  if (registry.Find("VibrationController") == nullptr)
    registry.Register<TarnFramework::Core::VibrationController>("VibrationController");
}

}  // namespace RaceGame::Data
