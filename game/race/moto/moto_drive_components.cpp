/*
 * Ties the name "MotoDriveControl" to its class, whose Fields method lists the values that data
 * can set.
 */
#include "game/race/moto/moto_drive_components.h"

#include "engine/core/component_registry.h"
#include "game/race/moto/moto_drive_control.h"

namespace RaceGame::Moto {

void RegisterMotoDriveComponents(engine::ComponentRegistry& registry) {
  registry.Register<MotoDriveControl>("MotoDriveControl");
}

}  // namespace RaceGame::Moto
