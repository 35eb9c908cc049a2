// Choosing the rivals' motorbikes and riders and the preloads that follow from the choice.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/physics/physics_world.h"
#include "engine/resources/resources.h"
#include "game/data/game_define.h"
#include "game/flow/game_res_loader.h"
#include "game/flow/pool_node_controller.h"
#include "game/game_components.h"
#include "game/resources/pool_manager.h"
#include "tests/game/data/data_test_support.h"

namespace RaceGame::Flow {
namespace {

// Sets up a loader with the real motorbike and role tables and a level that each test fills in.
// LoadAgentModel turns the level's MotoId list into one motorbike and one rider path per rival and
// queues them as counted preloads, which the tests inspect without running them. The last test
// goes a step further and assembles racers from pools filled by hand.
class GameResLoaderTest : public Data::test::DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    Load<Data::MotoData<Data::MotoDataNode>>(Asset("Data/Moto.json"));
    Load<Data::RoleData<Data::RoleDataNode>>(Asset("Data/Role.json"));
    gr = runtime->CreateGameObject("GameResLoader")->AddComponent<GameResLoader>();
    gr->loader = std::make_unique<TarnFramework::Core::ResFlowLoader>();
    // The loader points at the fixture's own level, so values a test writes after SetUp are the
    // ones it sees.
    gr->levelData = &level;
    gr->player_moto_key = "Moto01";
    gr->player_driver_key = GameResLoader::kPlayerDriver;
  }
  static std::string Asset(const std::string& path) {
    std::ifstream in(std::string(RIDGELINE_ASSETS_DIR) + "/" + path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Gives the count of the first entry with this path, or 0 when there is none. Entries with the
  // same path are not added up.
  int Preloads(const std::string& path) const {
    for (const auto& n : gr->loader->resFlowNodes)
      if (n.path == path) return n.count;
    return 0;
  }
  Data::LevelDataNode level;
  GameResLoader* gr = nullptr;
};

TEST_F(GameResLoaderTest, PlayersMotorbikeIsOfferedToTheRivalsOnceLess) {
  // The ids count from 0, so 0 is Moto01 and 1 is Moto02. Taking the player's motorbike out once
  // leaves {0, 1}, and rivals may still ride a Moto01.
  level.MotoId = {0, 0, 1};  // Moto01 twice, Moto02
  gr->LoadAgentModel(5);
  ASSERT_EQ(gr->agent_load.size(), 5u);
  for (const std::string& m : gr->agent_load) EXPECT_TRUE(m == "Moto01" || m == "Moto02") << m;
  // How the five rivals divide between the two motorbikes is left open, so only the sum is fixed.
  EXPECT_EQ(Preloads("Level/Moto/Moto01") + Preloads("Level/Moto/Moto02"), 5);
  for (std::size_t i = 0; i < gr->agent_load.size(); ++i)
    EXPECT_EQ(gr->agent_drive[i], "Level/Driver/Npc02_" + gr->agent_load[i]);
  ASSERT_FALSE(gr->loader->resFlowNodes.empty());
  EXPECT_EQ(gr->loader->resFlowNodes.back().path, "Level/Driver/Npc02_Moto01") << "the player's rider last";
  // A rival on Moto01 uses this same rider path, so a count of 1 expects the player's entry to
  // stand apart from the rivals' count.
  EXPECT_EQ(gr->loader->resFlowNodes.back().count, 1);
}

TEST_F(GameResLoaderTest, RivalsOnOneMotorbikeShareOneCountedPreload) {
  // With one motorbike left, the choice is forced and the exact list can be compared.
  level.MotoId = {0, 2};  // the player's Moto01 leaves only Moto03
  gr->LoadAgentModel(3);
  EXPECT_EQ(gr->agent_load, (std::vector<std::string>{"Moto03", "Moto03", "Moto03"}));
  EXPECT_EQ(Preloads("Level/Moto/Moto03"), 3);
  EXPECT_EQ(Preloads("Level/Driver/Npc02_Moto03"), 3);
  // Preloads stops at its first match, so the entries are counted here to show one entry of 3 and
  // no duplicates after it.
  int entries = 0;
  for (const auto& n : gr->loader->resFlowNodes) entries += n.path == "Level/Moto/Moto03" ? 1 : 0;
  EXPECT_EQ(entries, 1);
}

TEST_F(GameResLoaderTest, BossLevelHasOneRivalOnTheBossRider) {
  // Five rivals are asked for, but the boss round gives one, on the first id: 3 is Moto04. The
  // rider's path comes from the role table's row for RoleId, not from the "Npc02_" pattern of
  // ordinary rivals.
  level.MotoId = {3, 1};
  level.RoleId = {1};
  gr->roundCount = 3;
  gr->LoadAgentModel(5);
  ASSERT_EQ(gr->agent_load.size(), 1u);
  EXPECT_EQ(gr->agent_load[0], "Moto04");
  const Data::RoleDataNode* role = Data::ScriptDataManager::GetNode<Data::RoleDataNode>(1);
  ASSERT_NE(role, nullptr);
  EXPECT_EQ(gr->agent_drive[0], role->Res);
}

TEST_F(GameResLoaderTest, LevelWithoutAnotherMotorbikeIsReported) {
  // The only id is the player's own, so nothing is left to choose from and the rival list must
  // stay empty.
  level.MotoId = {0};
  engine::LogCapture capture;
  gr->LoadAgentModel(2);
  EXPECT_TRUE(gr->agent_load.empty());
  EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "MotoId"));
}

TEST_F(GameResLoaderTest, ARiderResourceThatIsNoRiderIsReportedByPath) {
  // Prefabs are built from registered components, so registration has to come before the first
  // Instantiate.
  ridgeline::RegisterGameComponents();
  engine::PhysicsWorld physics(*runtime);
  TarnFramework::Core::PoolManager* pools = TarnFramework::Core::PoolManager::instance;
  ASSERT_NE(pools, nullptr) << "the framework root's pools";
  // The pools are filled by hand, one copy per path, so CombineOne finds its parts without a load
  // having run.
  for (const char* path : {"Level/Controller/Agent", "Level/Moto/Moto02", "Level/Driver/Npc02_Moto02"}) {
    engine::GameObject* copy = engine::Resources::Instantiate(engine::Resources::LoadPrefab(path));
    ASSERT_NE(copy, nullptr) << path;
    pools->DestoryPool.OnLoad(path, copy, {});
  }
  // A plain object where a rider belongs: pooled, but not a rider.
  pools->DestoryPool.OnLoad("Level/Driver/Npc02_Moto03", runtime->CreateGameObject("NotARider"), {});
  // Capturing starts after the set-up, so the checks below concern CombineOne alone.
  engine::LogCapture capture;
  Res::PoolNode_Controller* good =
      gr->CombineOne("Level/Controller/Agent", "Level/Moto/Moto02", "Level/Driver/Npc02_Moto02");
  ASSERT_NE(good, nullptr);
  EXPECT_NE(good->driverNode.Get(), nullptr);
  EXPECT_FALSE(capture.Contains(engine::LogLevel::Error, ""));
  // The first racer took the only pooled controller, so the second needs another.
  pools->DestoryPool.OnLoad(
      "Level/Controller/Agent",
      engine::Resources::Instantiate(engine::Resources::LoadPrefab("Level/Controller/Agent")), {});
  // Both parts fail in one call: nothing is pooled for the body, and the rider's pool holds an
  // object without a rider node. Each must be reported by its own path, and the controller must
  // still come back.
  Res::PoolNode_Controller* bad =
      gr->CombineOne("Level/Controller/Agent", "Level/Moto/Missing", "Level/Driver/Npc02_Moto03");
  ASSERT_NE(bad, nullptr) << "the racer still rides";
  EXPECT_EQ(bad->driverNode.Get(), nullptr);
  EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "\"Level/Driver/Npc02_Moto03\" gave no rider"));
  EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "\"Level/Moto/Missing\" gave no motorbike body"));
}

}  // namespace
}  // namespace RaceGame::Flow
