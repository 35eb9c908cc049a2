/*
 * Fills the one shared component registry, the game's types first and then the app's own.
 */
#include "apps/components.h"

#include "apps/heartbeat.h"
#include "engine/core/component_registry.h"
#include "game/game_components.h"

namespace ridgeline_app {

void RegisterAllComponents() {
  engine::ComponentRegistry& r = engine::ComponentRegistry::Instance();
  ridgeline::RegisterGameComponents(r);
  RegisterAppComponents(r);
}

}  // namespace ridgeline_app
