#pragma once
// Registers the scene components of the game's data: CacheManager, GameDataHelper and
// VibrationController.
#include "engine/core/component_registry.h"

namespace RaceGame::Data {

/// Safe to call more than once.
void RegisterDataComponents(engine::ComponentRegistry& registry);

}  // namespace RaceGame::Data
