// The committed exhaust and nitro-flame prefabs load with their pooled nodes wired up.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_components.h"
#include "engine/resources/resources.h"
#include "game/flow/flow_components.h"
#include "game/flow/pool_node_parts.h"
#include "game/resources/resource_components.h"

namespace RaceGame::Res {
namespace {

// Loads the exhaust and nitro-flame prefabs by path and checks that their pooled nodes hold the
// renderers, material slots and particle systems that painting and playing need. Load() turns a
// path into an instance in the fixture's runtime, and the tests inspect the node found on it.
// SetUp() has to register the component types first.
class RacePartsPrefabsTest : public ::testing::Test {
 protected:
  // Runs once per test against the same registry instance, so the registrations get repeated
  // within one process.
  void SetUp() override {
    engine::Log::SetConsole(false);
    engine::ComponentRegistry& r = engine::ComponentRegistry::Instance();
    engine::RegisterEngineRenderComponents(r);
    TarnFramework::Core::RegisterResourceComponents(r);
    Flow::RegisterFlowComponents(r);
  }
  void TearDown() override { engine::Log::SetConsole(true); }
  engine::GameObject* Load(const std::string& path) {
    engine::PrefabHandle prefab = engine::Resources::LoadPrefab(path);
    // Not an ASSERT, since those return without a value and this function returns a pointer. A
    // failed load yields null, and the caller's ASSERT stops the test.
    EXPECT_NE(prefab, nullptr) << path;
    return prefab != nullptr ? engine::Resources::Instantiate(prefab) : nullptr;
  }
  engine::Runtime runtime;
};

TEST_F(RacePartsPrefabsTest, EveryStarLevelHasAnExhaustWithAPaintSlot) {
  engine::LogCapture capture;
  for (int s = 1; s <= 5; ++s) {
    engine::GameObject* go = Load("Level/Exhausts/Exhaust0" + std::to_string(s));
    ASSERT_NE(go, nullptr);
    auto* node = go->GetComponent<PoolNode_Exhausts>();
    ASSERT_NE(node, nullptr) << s;
    ASSERT_EQ(node->renders.size(), 2u) << s;
    EXPECT_TRUE(node->renders[0] && node->renders[1]) << s;
    // No colour has been changed yet, so the two entries, one per renderer, must already be there
    // after instantiation.
    EXPECT_EQ(node->Default.size(), 2u) << "recorded at creation";
    // `MatId` has to index into `Change`: with two entries, for example, it can be 1 at most.
    EXPECT_GT(static_cast<int>(node->Change.size()), node->MatId) << s;
    ASSERT_EQ(node->effect.size(), 1u);
    EXPECT_TRUE(node->effect[0]);
  }
  EXPECT_FALSE(capture.Contains(engine::LogLevel::Error, ""));
}

TEST_F(RacePartsPrefabsTest, EveryStarLevelAndEveryUnstarredMotorbikeHasANitroFlameThatWaitsToBePlayed) {
  // Star 0 takes the motorbike row's own flame, so every row's Effect must be a flame too.
  std::vector<std::string> paths;
  for (int s = 1; s <= 5; ++s) paths.push_back("Effect/Fx_Nitrogen_Exhaust0" + std::to_string(s));
  std::ifstream in(std::string(RIDGELINE_ASSETS_DIR) + "/Data/Moto.json");
  // A missing or malformed file makes parse() throw, which fails the test instead of leaving an
  // empty list to pass.
  const nlohmann::json rows = nlohmann::json::parse(in);
  // Pins the table's size, so five star flames and seven rows give 12 paths to load.
  ASSERT_EQ(rows.size(), 7u);
  for (const nlohmann::json& row : rows) paths.push_back(row.at("Effect").get<std::string>());
  for (const std::string& path : paths) {
    engine::GameObject* go = Load(path);
    ASSERT_NE(go, nullptr);
    auto* node = go->GetComponent<PoolNode_Effect_Particle>();
    ASSERT_NE(node, nullptr) << path;
    ASSERT_TRUE(node->Effect) << path;
    // Checked before Play(), so the flame running afterwards is the call's doing and not a prefab
    // that plays by itself.
    EXPECT_FALSE(node->Effect->isPlaying()) << path;
    node->Play();
    EXPECT_TRUE(node->Effect->isPlaying()) << path;
  }
}

}  // namespace
}  // namespace RaceGame::Res
