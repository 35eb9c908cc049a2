/*
 * Loads what a race needs and assembles the racers from pooled parts. Begin chooses the rivals'
 * motorbikes and riders and queues the resources; when loading ends, OnLoadingOver joins
 * controller, body and rider into racers and tells the listener. The parallel lists agent_load and
 * agent_drive carry the choice from the first stage to the second, so their indices must stay
 * matched. Clear takes the racers apart before emptying the pools.
 */
#include "game/flow/game_res_loader.h"

#include <algorithm>
#include <map>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/scene/fields.h"
#include "game/data/cache_manager.h"
#include "game/data/game_define.h"
#include "game/data/game_helper.h"
#include "game/data/moto_data.h"
#include "game/data/role_data.h"
#include "game/data/script_data_manager.h"
#include "game/data/table_rows.h"
#include "game/flow/pool_node_controller.h"
#include "game/resources/pool_manager.h"

namespace RaceGame::Flow {

using TarnFramework::Core::PoolManager;

namespace {
/// New entries the race may note in the default cache (the ending's result), made at load.
constexpr std::size_t kRaceCacheRoom = 4;

// An id with no table row gives an empty name, not an error.
std::string MotoName(int id) {
  const Data::MotoDataNode* row = Data::ScriptDataManager::GetNode<Data::MotoDataNode>(id);
  return row != nullptr ? row->Name : std::string();
}
}  // namespace

void GameResLoader::Begin() {
  levelData = Data::GameHelper::GetLevelData();
  // The finish stores the player's result in the default cache mid-frame: its entry is made now.
  if (TarnFramework::Core::CacheGroup* cache = TarnFramework::Core::CacheManager::Default())
    cache->ReserveRoom(kRaceCacheRoom);
  // Must be set before LoadAgentModel, which removes this name from the rivals' choice and queues
  // the rider under player_driver_key.
  player_moto_key = MotoName(Data::GameDefine::PlayerMotoId);
  player_driver_key = kPlayerDriver;
  loader = std::make_unique<TarnFramework::Core::ResFlowLoader>();
  loader->Add("Effect/Fx_FireSpark_TouchDown", 2 * agent_count + 2, 35, true, effectRoot.Get(), true, true);
  loader->Add("Effect/Fx_PunchSpark", 3 * agent_count + 3, 35, true, effectRoot.Get(), true, true);
  // Has to follow the creation of loader, because without one the method fills its lists but
  // queues nothing.
  LoadAgentModel(agent_count);
  loader->Add("Level/Controller/Agent", agent_count, 10, true, &transform(), true, true);
  loader->Add("Level/Controller/Player", 1, 10, true, &transform(), true, true);
  loader->flowLoaderCallback = this;
  engine::Ref<GameResLoader> self(this);
  loader->Begin([self] {
    if (GameResLoader* l = self.Get()) l->OnLoadingOver();
  });
}

// Fills agent_load and agent_drive with one entry per rival, then queues their resources. Below
// two rounds each rival gets a random motorbike other than the player's; from two rounds on there
// is a single rival, whatever _agent_count is.
void GameResLoader::LoadAgentModel(int _agent_count) {
  agent_load.clear();
  agent_drive.clear();
  std::vector<std::string> candidates;
  if (levelData != nullptr)
    for (int id : levelData->MotoId) candidates.push_back(MotoName(id));
  if (roundCount < 2) {
    const auto own = std::find(candidates.begin(), candidates.end(), player_moto_key);
    if (own != candidates.end()) candidates.erase(own);
    if (candidates.empty() && _agent_count > 0) {
      engine::Log::Error(
          "GameResLoader '" + gameObject().name() +
          "': levelData.MotoId: the level offers the rivals no motorbike besides the player's");
    } else {
      for (int i = 0; i < _agent_count; ++i) {
        // Each draw is independent, so several rivals may ride the same motorbike. The list cannot
        // be empty here: that case either took the error branch or has no rivals to loop over.
        const std::string& pick = candidates[static_cast<std::size_t>(
            engine::Random::Range(0, static_cast<int>(candidates.size())))];
        agent_load.push_back(pick);
        agent_drive.push_back("Level/Driver/Npc02_" + pick);
      }
    }
  } else if (!candidates.empty() && levelData != nullptr && !levelData->RoleId.empty()) {
    const Data::RoleDataNode* role =
        Data::ScriptDataManager::GetNode<Data::RoleDataNode>(levelData->RoleId[0]);
    // The single rival takes the first listed motorbike, even if it is the player's own, and the
    // rider resource of the level's first role.
    agent_load.push_back(candidates.front());
    agent_drive.push_back(role != nullptr ? role->Res : std::string());
  }
  // One preload entry per distinct motorbike and rider, counted.
  std::map<std::string, int> bodies;
  std::map<std::string, int> riders;
  std::vector<std::string> bodyOrder;
  std::vector<std::string> riderOrder;
  for (std::size_t i = 0; i < agent_load.size(); ++i) {
    // The count is zero only at the first sight of a name, so the order lists hold each once, in
    // the order picked. Picks A, B, A give the order A, B with counts 2 and 1.
    if (bodies[agent_load[i]]++ == 0) bodyOrder.push_back(agent_load[i]);
    if (riders[agent_drive[i]]++ == 0) riderOrder.push_back(agent_drive[i]);
  }
  if (!loader) return;
  for (const std::string& b : bodyOrder)
    loader->Add("Level/Moto/" + b, bodies[b], 10, true, &transform(), true, true);
  for (const std::string& r : riderOrder) loader->Add(r, riders[r], 10, true, &transform(), true, true);
  loader->Add("Level/Driver/" + player_driver_key, 1, 10, true, &transform(), true, true);
}

Res::PoolNode_Controller* GameResLoader::CombineOne(const std::string& _control_key,
                                                    const std::string& _body_key,
                                                    const std::string& _driver_key, bool isPlayer) {
  engine::Log::Info(_control_key + "  " + _body_key + "  " + _driver_key);
  PoolManager* pools = PoolManager::instance;
  if (pools == nullptr) return nullptr;
  auto* control = dynamic_cast<Res::PoolNode_Controller*>(pools->Get(_control_key, true));
  // Only the player's body is requested with false. Clear depends on that motorbike belonging to
  // the pools kept across scenes.
  auto* body = dynamic_cast<Res::PoolNode_Moto*>(pools->Get(_body_key, !isPlayer));
  auto* rider = dynamic_cast<Res::PoolNode_Dirver*>(pools->Get(_driver_key, true));
  // The controller is the one part a racer cannot do without; a missing body or rider is logged
  // and passed on to Combine as null.
  if (control == nullptr) {
    engine::Log::Error("GameResLoader '" + gameObject().name() + "': \"" + _control_key +
                       "\" is not a racer controller");
    return nullptr;
  }
  // The racer still rides without them, but the race would look wrong: say which resource failed.
  if (body == nullptr)
    engine::Log::Error("GameResLoader '" + gameObject().name() + "': \"" + _body_key +
                       "\" gave no motorbike body (PoolNode_Moto) for " + _control_key);
  if (rider == nullptr)
    engine::Log::Error("GameResLoader '" + gameObject().name() + "': \"" + _driver_key +
                       "\" gave no rider (PoolNode_Dirver) for " + _control_key);
  control->Combine(rider, body, isPlayer);
  return control;
}

void GameResLoader::OnLoadingOver() {
  drivers.clear();
  // Both limits matter, since agent_load can be shorter than agent_count: it has one entry in a
  // race of several rounds and none when the level offers no motorbike.
  for (int i = 0; i < agent_count && static_cast<std::size_t>(i) < agent_load.size(); ++i) {
    if (Res::PoolNode_Controller* c =
            CombineOne("Level/Controller/Agent", "Level/Moto/" + agent_load[static_cast<std::size_t>(i)],
                       agent_drive[static_cast<std::size_t>(i)], false))
      drivers.push_back(c);
  }
  // The player joins last, after the rivals; GameManager::InitGame finds it by tag and moves it to
  // its grid index.
  if (Res::PoolNode_Controller* c = CombineOne("Level/Controller/Player", "Level/Moto/" + player_moto_key,
                                               "Level/Driver/" + player_driver_key, true))
    drivers.push_back(c);
  // The listener hears of the end of loading even when some racers could not be built, so drivers
  // may be shorter than expected.
  if (auto* listener = dynamic_cast<IGameResLoaderListener*>(controller.Get())) listener->OnLoadOver();
}

void GameResLoader::Clear() {
  PoolManager* pools = PoolManager::instance;
  if (pools == nullptr) return;
  // The player's motorbike, exhaust and nitro flame belong to the pools kept across scenes but hang
  // under a racer of this scene: handed back first, they do not go when the racers go.
  std::vector<Res::PoolNode_Controller*> racers;
  // Racers are collected first and unbound afterwards, so parts going back to their pools cannot
  // change usingData while it is being walked.
  for (const auto& [path, nodes] : pools->DestoryPool.usingData)
    for (TarnFramework::Core::PoolNode* node : nodes)
      if (auto* racer = dynamic_cast<Res::PoolNode_Controller*>(node)) racers.push_back(racer);
  for (Res::PoolNode_Controller* racer : racers) racer->UnBindMoto();
  // The list is emptied before the pools are, so it does not keep pointers to racers that are
  // about to go.
  drivers.clear();
  pools->Clear(true, true);
}

void GameResLoader::Fields(engine::Fields& f) {
  f.Field("effectRoot", effectRoot);
}

}  // namespace RaceGame::Flow
