#pragma once
// Shared set-up of the whole-race tests: a fresh runtime with the framework root, physics, tweens
// and the engine's pointer input fed by a synthetic finger, the motorbike table, and the race as
// the game controller assembles it: the shared resources loaded at start-up, the race scene, the
// level's racer loader preloading and combining the field, and the race manager's InitGame.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/input/input_system.h"
#include "engine/input/screen.h"
#include "engine/input/synthetic_pointer_source.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/scene_manager.h"
#include "engine/spline/spline_computer.h"
#include "engine/tween/tween_manager.h"
#include "game/data/game_data_helper.h"
#include "game/data/game_define.h"
#include "game/flow/game_manager.h"
#include "game/flow/game_res_loader.h"
#include "game/flow/init_loader_global_res.h"
#include "game/flow/pool_node_controller.h"
#include "game/game_components.h"
#include "game/race/moto/moto_player_control.h"
#include "game/race/moto/reset_queue.h"
#include "game/race/moto/tarn_touch_helper.h"
#include "game/race/road/begin_queue.h"
#include "game/race/road/reset_points.h"
#include "tests/game/data/data_test_support.h"

namespace RaceGame::Flow::race_test {

/// Reads a committed asset's text.
inline std::string AssetText(const std::string& path) {
  std::ifstream in(std::string(RIDGELINE_ASSETS_DIR) + "/" + path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

/// Physics, tweens, pointer input with a synthetic finger, and the motorbike table.
class RaceWorldTest : public Data::test::DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    ridgeline::RegisterGameComponents();
    physics = std::make_unique<engine::PhysicsWorld>(*runtime);
    tweens = std::make_unique<engine::TweenManager>(*runtime);
    input = std::make_unique<engine::InputSystem>(*runtime);
    input->AddSource(&touch);
    Load<Data::MotoData<Data::MotoDataNode>>(AssetText("Data/Moto.json"));
  }
  void TearDown() override {
    input.reset();
    tweens.reset();
    physics.reset();
    DataTest::TearDown();
  }

  float W() const { return static_cast<float>(engine::Screen::width()); }

  std::unique_ptr<engine::PhysicsWorld> physics;
  std::unique_ptr<engine::TweenManager> tweens;
  std::unique_ptr<engine::InputSystem> input;
  engine::SyntheticPointerSource touch;
};

/// What the game controller does when the racer loader is done: remembers that it was told.
class LoadOverProbe final : public engine::Component, public IGameResLoaderListener {
 public:
  int calls = 0;
  void OnLoadOver() override { ++calls; }
};

/// The race on "Tests/TestRace" assembled as the game runs it. Set `playerSlot` before
/// BuildRace to move the player on the grid.
class RaceAssemblyTest : public RaceWorldTest {
 protected:
  static constexpr int kRiders = 6;
  int playerSlot = -1;  ///< the grid's PlayerIndex; -1 keeps the scene's

  void SetUp() override {
    RaceWorldTest::SetUp();
    Load<Data::PaintData<Data::PaintDataNode>>(AssetText("Data/Paint.json"));
    Load<Data::LevelData<Data::LevelDataNode>>(AssetText("Data/Level.json"));
    Load<Data::RoleData<Data::RoleDataNode>>(AssetText("Data/Role.json"));
    runtime->CreateGameObject("GameData")
        ->AddComponent<Data::GameDataHelper>()
        ->Parse(AssetText("Data/GlobalData.json"));
    Data::GameDefine::level = 0;
    Data::GameDefine::level_progress = 0;
    Data::GameDefine::PlayerMotoId = 0;
    Data::GameDefine::PlayerPaintId = 0;
  }

  /// Start-up's shared resources (kept pools, paint materials), the race scene, the racers
  /// preloaded and combined by the level's loader, InitGame, one second on the grid, touch on.
  void BuildRace() {
    InitLoader_GlobalRes global;
    int globalDone = 0;
    global.Init(root, [&] { ++globalDone; });
    global.Begin();
    for (int i = 0; i < 3000 && globalDone == 0; ++i) runtime->Tick();
    ASSERT_EQ(globalDone, 1) << "the shared resources load";

    ASSERT_NE(engine::SceneManager::LoadScene("Tests/TestRace", engine::LoadSceneMode::Additive), nullptr);
    manager = runtime->FindObjectOfType<GameManager>();
    loader = runtime->FindObjectOfType<GameResLoader>();
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(loader, nullptr);
    ASSERT_TRUE(manager->beginQueue && manager->spline && manager->resetQueue && manager->resetPoints);
    road = manager->spline.Get();
    if (playerSlot >= 0) manager->beginQueue->PlayerIndex = playerSlot;
    helper = runtime->CreateGameObject("Touch")->AddComponent<Moto::TarnTouchHelper>();

    auto* probe = runtime->CreateGameObject("GameController")->AddComponent<LoadOverProbe>();
    loader->controller = probe;
    loader->agent_count = static_cast<int>(manager->beginQueue->PosNodes.size()) - 1;
    loader->roundCount = manager->RoundCount;
    loader->Begin();
    for (int i = 0; i < 3000 && probe->calls == 0; ++i) runtime->Tick();
    ASSERT_EQ(probe->calls, 1) << "the racers are assembled";
    ASSERT_EQ(loader->drivers.size(), static_cast<std::size_t>(kRiders));

    std::vector<IRaceActorEntry*> entries(loader->drivers.begin(), loader->drivers.end());
    manager->InitGame(entries);
    player = dynamic_cast<Moto::MotoPlayerControl*>(manager->player);
    ASSERT_NE(player, nullptr);
    runtime->RunSeconds(1.0);  // placed one frame later, settled and still
    helper->IsAcitve(true);
  }

  /// The player's first touch starts the race (the game controller's "GameStart").
  void StartWithTouch(float x = 540.0f) {
    touch.Down(0, {x, 600});
    runtime->Tick();
    ASSERT_TRUE(manager->GameBegin());
  }

  /// The racer node that carries `control`.
  Res::PoolNode_Controller* NodeOf(const Moto::MotoUserControl* control) const {
    for (Res::PoolNode_Controller* n : loader->drivers)
      if (n->control.Get() == control) return n;
    return nullptr;
  }

  GameManager* manager = nullptr;
  GameResLoader* loader = nullptr;
  engine::SplineComputer* road = nullptr;
  Moto::TarnTouchHelper* helper = nullptr;
  Moto::MotoPlayerControl* player = nullptr;
};

}  // namespace RaceGame::Flow::race_test
