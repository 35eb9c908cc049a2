#pragma once
// Registration of the road triggers, props, obstacles, the finish and ending, and the generic
// scene trigger components (the bus message triggers included).
#include "engine/core/component_registry.h"

namespace RaceGame::Trigger {

void RegisterRoadTriggerComponents(engine::ComponentRegistry& registry);

}  // namespace RaceGame::Trigger
