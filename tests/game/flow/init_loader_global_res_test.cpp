// The start-up step for shared resources: paint materials into the material cache, the kept
// pools filled, the step's end reported once.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/resources/asset_descriptions.h"
#include "game/flow/init_loader_global_res.h"
#include "tests/game/data/data_test_support.h"

namespace RaceGame::Flow {
namespace {

// Adds a reader for asset files to the data fixture, so the start-up step can run against the real
// motorbike and paint tables.
class InitLoaderGlobalResTest : public Data::test::DataTest {
 protected:
  static std::string Asset(const std::string& path) {
    std::ifstream in(std::string(RIDGELINE_ASSETS_DIR) + "/" + path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

TEST_F(InitLoaderGlobalResTest, FillsTheMaterialCacheWithEveryPaintAndEndsOnce) {
  Load<Data::MotoData<Data::MotoDataNode>>(Asset("Data/Moto.json"));
  Load<Data::PaintData<Data::PaintDataNode>>(Asset("Data/Paint.json"));
  engine::LogCapture capture;
  InitLoader_GlobalRes loader;
  int ended = 0;
  loader.Init(root, [&] { ++ended; });
  loader.Begin();
  EXPECT_TRUE(capture.Contains(engine::LogLevel::Info, "LoadGlobalRes"));
  ASSERT_NE(loader.Loader(), nullptr);
  // Begin only starts the work; the rest happens over the following frames, so progress cannot be
  // full yet.
  EXPECT_LT(loader.GetPercent(), 1.0f);
  // The frame limit turns a step that never ends into a failed assertion instead of a hang. Since
  // the loop stops at the first end, a count of 2 would mean two reports within one frame.
  for (int i = 0; i < 2000 && ended == 0; ++i) runtime->Tick();
  ASSERT_EQ(ended, 1);
  EXPECT_TRUE(capture.Contains(engine::LogLevel::Info, "OnAllComplete"));
  for (int i = 1; i <= 10; ++i) {
    // Numbers below 10 get a leading zero: 1 gives Paint01 and 10 gives Paint10.
    const std::string path = "Material/Paint/Paint" + std::string(i < 10 ? "0" : "") + std::to_string(i);
    const auto m =
        TarnFramework::Core::CacheManager::Material()->GetObject<const engine::MaterialAsset>(path);
    ASSERT_NE(m, nullptr) << path;
    // This compares handles, not colours: the cache must share the asset a direct load returns,
    // not hold a copy.
    EXPECT_EQ(m, engine::AssetDescriptions::LoadMaterial(path)) << path;
  }
  EXPECT_EQ(loader.GetPercent(), 1.0f);
}

}  // namespace
}  // namespace RaceGame::Flow
