/*
 * Makes the player's motorbike control and its touch helper known to the component registry,
 * together with the control's methods that can be called by name.
 */
#include "game/race/moto/moto_player_components.h"

#include "engine/core/component_registry.h"
#include "game/race/moto/moto_player_control.h"
#include "game/race/moto/tarn_touch_helper.h"

namespace RaceGame::Moto {

void RegisterMotoPlayerComponents(engine::ComponentRegistry& registry) {
  // Each string is the name a method is looked up by, so it keeps its spelling even if the C++
  // method is renamed.
  registry.Register<MotoPlayerControl>("MotoPlayerControl")
      .Method("Begin", &MotoPlayerControl::Begin)
      .Method("ResetOnPoint", &MotoPlayerControl::ResetOnPoint)
      .Method("CallReset", &MotoPlayerControl::CallReset)
      .Method("ChangeWidth", &MotoPlayerControl::ChangeWidth)
      .Method("ChangeMotoBody", &MotoPlayerControl::ChangeMotoBody)
      .Method("BuffDestory", &MotoPlayerControl::BuffDestory);
  registry.Register<TarnTouchHelper>("TarnTouchHelper");
}

}  // namespace RaceGame::Moto
