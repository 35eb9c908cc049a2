// A motorbike body's paint: the chosen paint's material on the body renderers, its own colours
// back when the paint is missing or the body returns to its pool.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/render/render_components.h"
#include "engine/render/renderer.h"
#include "engine/resources/asset_descriptions.h"
#include "game/flow/pool_node_moto.h"
#include "tests/game/data/data_test_support.h"

namespace RaceGame::Res {
namespace {

// Checks how a body puts on and takes off paint, using one painted renderer and one tyre that must
// never change. Paints are small materials made in memory and put into the shared cache, where
// ChangeColor looks them up by path. The last test leaves the fixture's body aside and checks the
// real paint table.
class PoolNodeMotoTest : public Data::test::DataTest {
 protected:
  /// A body with a "BodyColor" renderer (red) and a tyre renderer (black).
  PoolNode_Moto* Body() {
    engine::GameObject* go = runtime->CreateGameObject("Moto01");
    // The renderers are listed before EndBatch, so the node's set-up can record its own material
    // from them.
    runtime->BeginBatch();
    engine::GameObject* paint = runtime->CreateGameObject("Body", &go->transform());
    paint->set_tag("BodyColor");
    body = paint->AddComponent<engine::MeshRenderer>();
    body->material().color = engine::Color(1, 0, 0, 1);
    tyre = runtime->CreateGameObject("Tyre", &go->transform())->AddComponent<engine::MeshRenderer>();
    tyre->material().color = engine::Color(0, 0, 0, 1);
    auto* node = go->AddComponent<PoolNode_Moto>();
    // The tyre comes first on purpose of the order: the main material must be picked by the
    // "BodyColor" tag, and taking the first entry would give black.
    node->allRenders = {tyre, body};
    runtime->EndBatch();
    return node;
  }
  void CachePaint(const std::string& name, const engine::Color& c) {
    auto asset = std::make_shared<engine::MaterialAsset>();
    asset->path = name;
    asset->material.color = c;
    // The asset is stored as a pointer to const, the form in which paint materials are read back
    // from the cache.
    TarnFramework::Core::CacheManager::Material()->SetObject(
        name, std::shared_ptr<const engine::MaterialAsset>(asset));
  }
  engine::MeshRenderer* body = nullptr;
  engine::MeshRenderer* tyre = nullptr;
};

TEST_F(PoolNodeMotoTest, ChosenPaintGoesOnTheBodyOnly) {
  PoolNode_Moto* node = Body();
  // The own material is recorded during set-up, before any paint, because later there would be
  // nothing left to read it from.
  ASSERT_NE(node->defaultMatSingle, nullptr);
  CachePaint("Material/Paint/Paint02", engine::Color(0, 0, 1, 1));
  node->ChangeColor("Material/Paint/Paint02");
  EXPECT_EQ(body->material().color, engine::Color(0, 0, 1, 1));
  EXPECT_EQ(tyre->material().color, engine::Color(0, 0, 0, 1));
  ASSERT_NE(node->GetMainMat(), nullptr);
  EXPECT_EQ(node->GetMainMat()->color, engine::Color(0, 0, 1, 1));
  EXPECT_EQ(node->defaultMatSingle->color, engine::Color(1, 0, 0, 1)) << "the own colour stays recorded";
}

TEST_F(PoolNodeMotoTest, MissingPaintRestoresTheOwnColoursInsteadOfKeepingTheOldPaint) {
  PoolNode_Moto* node = Body();
  CachePaint("Material/Paint/Paint02", engine::Color(0, 0, 1, 1));
  // The body has to be blue first; on an unpainted body a failed change would look the same as a
  // restored one.
  node->ChangeColor("Material/Paint/Paint02");
  // Capturing starts after the successful change, so the error can only come from the missing
  // paint.
  engine::LogCapture capture;
  node->ChangeColor("Material/Paint/NoSuchPaint");
  EXPECT_EQ(body->material().color, engine::Color(1, 0, 0, 1));
  EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "NoSuchPaint"));
}

TEST_F(PoolNodeMotoTest, RecycleTakesThePaintOff) {
  PoolNode_Moto* node = Body();
  CachePaint("Material/Paint/Paint03", engine::Color(0, 1, 0, 1));
  node->ChangeColor("Material/Paint/Paint03");
  // A pooled body is handed out again, so paint left on it would show up on the next racer.
  node->Recycle();
  EXPECT_EQ(body->material().color, engine::Color(1, 0, 0, 1));
}

TEST_F(PoolNodeMotoTest, EveryPaintOfThePaintTableHasItsMaterial) {
  std::ifstream in(std::string(RIDGELINE_ASSETS_DIR) + "/Data/Paint.json");
  std::stringstream text;
  text << in.rdbuf();
  // Text that is not valid JSON, including an empty text from an unread file, throws here and
  // fails the test.
  const nlohmann::json rows = nlohmann::json::parse(text.str());
  // Without this check an empty table would pass, as the loop would have nothing to test.
  ASSERT_FALSE(rows.empty());
  engine::LogCapture capture;
  for (const nlohmann::json& row : rows) {
    const std::string path = row.at("Material").get<std::string>();
    const engine::MaterialHandle m = engine::AssetDescriptions::LoadMaterial(path);
    ASSERT_NE(m, nullptr) << path;
    // The rider reads "_SColor" and the body the main colour, so the two must be equal for rider
    // and motorbike to match.
    EXPECT_EQ(m->material.GetColor("_SColor"), m->material.color)
        << path << ": the rider's colour comes from the paint";
  }
  EXPECT_FALSE(capture.Contains(engine::LogLevel::Error, "")) << "no bad material document";
}

}  // namespace
}  // namespace RaceGame::Res
