#pragma once
// GameResLoader: the level's racer loader. It decides which motorbikes and riders the rivals get,
// preloads everything the race needs through one load plan, and when loading is over assembles
// each racer (rivals first, the player last) and tells the game controller.
#include <any>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "game/resources/res_flow_loader.h"

namespace engine {
class Fields;
}

namespace RaceGame::Data {
struct LevelDataNode;
}

namespace RaceGame::Res {
class PoolNode_Controller;
}

namespace RaceGame::Flow {

/// What the loader tells the level's game controller (GameController implements it).
class IGameResLoaderListener {
 public:
  virtual ~IGameResLoaderListener() = default;
  /// Every racer is assembled (GameResLoader::drivers).
  virtual void OnLoadOver() = 0;
};

class GameResLoader : public engine::Component, public TarnFramework::Core::IResFlowLoaderCallback {
 public:
  static constexpr const char* kPlayerDriver = "Npc02_Moto01";

  engine::Ref<engine::Component> controller;       ///< the game controller (IGameResLoaderListener)
  std::vector<Res::PoolNode_Controller*> drivers;  ///< assembled racers: rivals, then the player
  std::unique_ptr<TarnFramework::Core::ResFlowLoader> loader;
  engine::Ref<engine::Transform> effectRoot;  ///< parent of the pooled hit effects
  std::vector<std::string> agent_load;        ///< motorbike name per rival
  std::vector<std::string> agent_drive;       ///< rider resource path per rival
  int agent_count = 0;                        ///< rivals = grid slots - 1 (set by the controller)
  int roundCount = 1;                         ///< the race manager's laps (set by the controller)
  std::string player_moto_key;
  std::string player_driver_key;
  const Data::LevelDataNode* levelData = nullptr;
  std::string n2Effect;

  /// Chooses, preloads and, when loading is over, assembles.
  void Begin();
  /// Picks every rival's motorbike and rider and adds their preloads.
  void LoadAgentModel(int _agent_count);
  /// Takes a controller, a body and a rider from their pools and binds them.
  Res::PoolNode_Controller* CombineOne(const std::string& _control_key, const std::string& _body_key,
                                       const std::string& _driver_key, bool isPlayer = false);
  void OnLoadingOver();
  /// Empties the scene-bound pool. Every racer first hands its motorbike (with exhaust and nitro
  /// flame) back to its pool, so the player's, kept across scenes, survives. Call it before the
  /// level scene goes: a racer destroyed with its scene takes whatever hangs under it along.
  void Clear();

  // IResFlowLoaderCallback: nothing to do per object or step.
  void OnObjectLoad(engine::Object*, const std::string&, int, const std::any&) override {}
  void OnStepComplete(const std::string&) override {}
  void OnAllComplete() override {}

  void Fields(engine::Fields& f);
};

}  // namespace RaceGame::Flow
