// The rider's and the exhaust's colours, and the pooled effect's play.
#include <gtest/gtest.h>

#include <memory>

#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/resources/asset_descriptions.h"
#include "game/flow/pool_node_parts.h"
#include "tests/game/data/data_test_support.h"

namespace RaceGame::Res {
namespace {

using engine::Color;

// Builds small pooled exhausts, riders and effects by hand and checks which colours a change
// touches, how an exhaust sits under a new parent, and that an effect plays on request. Exhaust()
// assembles a node with two renderers and leaves them in `pipe` and `cover`, so the tests read
// results there. Both pointers are null until it has run, so a test that uses them calls it first.
class PoolNodePartsTest : public Data::test::DataTest {
 protected:
  PoolNode_Exhausts* Exhaust() {
    engine::GameObject* go = runtime->CreateGameObject("Exhaust01");
    runtime->BeginBatch();
    pipe = runtime->CreateGameObject("Pipe", &go->transform())->AddComponent<engine::MeshRenderer>();
    pipe->material().color = Color(0.5f, 0.5f, 0.5f, 1);
    cover = runtime->CreateGameObject("Cover", &go->transform())->AddComponent<engine::MeshRenderer>();
    cover->material().color = Color(1, 1, 1, 1);
    auto* node = go->AddComponent<PoolNode_Exhausts>();
    // The order decides which renderer is painted: with `MatId` left alone the tests expect the
    // change on `cover`, the second entry, and `pipe` to stay grey.
    node->renders = {pipe, cover};
    runtime->EndBatch();
    return node;
  }
  engine::MeshRenderer* pipe = nullptr;
  engine::MeshRenderer* cover = nullptr;
};

TEST_F(PoolNodePartsTest, ExhaustTakesThePaintInItsSlotOrTheBodysColour) {
  PoolNode_Exhausts* node = Exhaust();
  auto paint = std::make_shared<engine::MaterialAsset>();
  paint->material.color = Color(0, 0, 1, 1);
  // Stored under the same key that ChangeColor() is given below, so the blue can only come from
  // the cache; the body passed there is null.
  TarnFramework::Core::CacheManager::Material()->SetObject(
      "Material/Paint/Paint03", std::shared_ptr<const engine::MaterialAsset>(paint));
  node->ChangeColor("Material/Paint/Paint03", nullptr);
  EXPECT_EQ(cover->material().color, Color(0, 0, 1, 1));
  EXPECT_EQ(pipe->material().color, Color(0.5f, 0.5f, 0.5f, 1));
  engine::Material body;
  body.color = Color(1, 0, 0, 1);
  // The key has no entry, so the body's red must replace the blue left by the first change.
  node->ChangeColor("Material/Paint/Missing", &body);
  EXPECT_EQ(cover->material().color, Color(1, 0, 0, 1)) << "the body's first recorded colour";
  // Two changes have happened by now. Getting white back, not blue, shows that the second one did
  // not overwrite the recorded original.
  node->RestoreColor();
  EXPECT_EQ(cover->material().color, Color(1, 1, 1, 1));
}

TEST_F(PoolNodePartsTest, ExhaustSlotOutsideItsMaterialsIsRefused) {
  PoolNode_Exhausts* node = Exhaust();
  // The exhaust has two renderers, so slot 5 lies past the end.
  node->MatId = 5;
  engine::LogCapture capture;
  node->ChangeColor("Material/Paint/Paint03", nullptr);
  // Looking for the field's name ties the error to the slot and not to some other failure, such as
  // a paint that could not be found.
  EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "MatId"));
  EXPECT_EQ(cover->material().color, Color(1, 1, 1, 1));
}

TEST_F(PoolNodePartsTest, ExhaustAttachesAtTheParentsOriginOnTheLayer) {
  PoolNode_Exhausts* node = Exhaust();
  engine::GameObject* pos = runtime->CreateGameObject("ExhaustPos");
  pos->transform().SetPosition(engine::Vector3(1, 2, 3));
  // Starts at scale 2 so that the expected 1 proves a reset; a node left at its default scale
  // would pass without one.
  node->transform().SetLocalScale(engine::Vector3(2.0f));
  node->SetParentWithParams(&pos->transform(), 8);
  EXPECT_EQ(node->transform().parent(), &pos->transform());
  EXPECT_EQ(node->transform().position(), engine::Vector3(1, 2, 3));
  EXPECT_EQ(node->transform().localScale(), engine::Vector3(1.0f));
  EXPECT_EQ(pipe->gameObject().layer(), 8);
  EXPECT_EQ(cover->gameObject().layer(), 8);
}

TEST_F(PoolNodePartsTest, RiderTakesTheBodysThreeColours) {
  auto* rider = runtime->CreateGameObject("Rider")->AddComponent<PoolNode_Dirver>();
  auto* skin = runtime->CreateGameObject("Skin")->AddComponent<engine::MeshRenderer>();
  // The body never sets this value, so copying its whole material over the skin would lose the
  // 0.25.
  skin->material().SetFloat("_Glossiness", 0.25f);
  rider->renderer = skin;
  engine::Material body;
  body.color = Color(1, 0, 0, 1);
  body.SetColor("_EmissionColor", Color(0.1f, 0, 0, 1));
  body.SetColor("_SColor", Color(0.5f, 0, 0, 1));
  rider->ChangeColor(&body);
  EXPECT_EQ(skin->material().color, Color(1, 0, 0, 1));
  EXPECT_EQ(skin->material().GetColor("_EmissionColor"), Color(0.1f, 0, 0, 1));
  EXPECT_EQ(skin->material().GetColor("_SColor"), Color(0.5f, 0, 0, 1));
  EXPECT_EQ(skin->material().GetFloat("_Glossiness"), 0.25f) << "only the colours are copied";
  // Without a body the call must do nothing, which leaves the red from the previous change.
  rider->ChangeColor(nullptr);
  EXPECT_EQ(skin->material().color, Color(1, 0, 0, 1));
}

TEST_F(PoolNodePartsTest, EffectPlaysOnceStarted) {
  auto* node = runtime->CreateGameObject("Fx")->AddComponent<PoolNode_Effect_Particle>();
  auto* fx = node->gameObject().AddComponent<engine::ParticleSystem>();
  // Stopped first, so that only Play() can account for the effect running below.
  fx->Stop();
  node->Effect = fx;
  node->Play();
  EXPECT_TRUE(fx->isPlaying());
  node->Play();
  EXPECT_TRUE(fx->isPlaying());
}

}  // namespace
}  // namespace RaceGame::Res
