/*
 * Ties the names used in scene and prefab data to the flow's component classes, and lists the
 * methods of each that can be reached by name. A string here has to match the data that uses it,
 * so renaming a class or method in C++ need not, and should not by itself, change its string.
 */
#include "game/flow/flow_components.h"

#include "engine/core/component_registry.h"
#include "game/flow/game_manager.h"
#include "game/flow/game_res_loader.h"
#include "game/flow/pool_node_controller.h"
#include "game/flow/pool_node_moto.h"
#include "game/flow/pool_node_parts.h"

namespace RaceGame::Flow {

void RegisterFlowComponents(engine::ComponentRegistry& registry) {
  registry.Register<GameManager>("GameManager")
      .Method("OnEnding", &GameManager::OnEnding)
      .Method("PlayerUseN2", &GameManager::PlayerUseN2);
  registry.Register<GameResLoader>("GameResLoader").Method("Begin", &GameResLoader::Begin);
  registry.Register<Res::PoolNode_Controller>("PoolNode_Controller")
      .Method("RebindRole", &Res::PoolNode_Controller::RebindRole)
      .Method("UnBindMoto", &Res::PoolNode_Controller::UnBindMoto)
      .Method("LoadN2Effect", &Res::PoolNode_Controller::LoadN2Effect)
      .Method("UnloadN2Effect", &Res::PoolNode_Controller::UnloadN2Effect);
  registry.Register<Res::PoolNode_Moto>("PoolNode_Moto")
      .Method("RestoreColor", &Res::PoolNode_Moto::RestoreColor)
      .Method("RestoreWheel", &Res::PoolNode_Moto::RestoreWheel);
  registry.Register<Res::MotoColliderParams>("MotoColliderParams");
  // The key carries the same spelling as the class; data naming this component must use it letter
  // for letter.
  registry.Register<Res::PoolNode_Dirver>("PoolNode_Dirver");
  registry.Register<Res::PoolNode_Exhausts>("PoolNode_Exhausts")
      .Method("RestoreColor", &Res::PoolNode_Exhausts::RestoreColor);
  registry.Register<Res::PoolNode_Effect_Particle>("PoolNode_Effect_Particle")
      .Method("Play", &Res::PoolNode_Effect_Particle::Play);
}

}  // namespace RaceGame::Flow
