// Assembling one racer: the body and rider under the controller, wheels and colliders fitted to
// the body, the player's chosen paint on the motorbike and its colours on the rider, and the body
// colliders named for the race manager's look-up.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "engine/physics/physics_components.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/render_components.h"
#include "engine/render/renderer.h"
#include "engine/resources/asset_descriptions.h"
#include "engine/resources/resources.h"
#include "engine/spline/spline_components.h"
#include "game/data/game_define.h"
#include "game/flow/game_manager.h"
#include "game/flow/pool_node_controller.h"
#include "game/race/moto/moto_drive_components.h"
#include "game/race/moto/moto_drive_control.h"
#include "game/race/moto/moto_player_control.h"
#include "game/race/road/road_components.h"
#include "tests/game/data/data_test_support.h"

namespace RaceGame::Res {
namespace {

using engine::Vector3;

class PoolNodeControllerTest : public Data::test::DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    engine::ComponentRegistry& r = engine::ComponentRegistry::Instance();
    engine::RegisterPhysicsComponents(r);
    engine::RegisterSplineComponents(r);
    engine::RegisterEngineRenderComponents(r);
    Road::RegisterRoadComponents(r);
    Moto::RegisterMotoDriveComponents(r);
    physics = std::make_unique<engine::PhysicsWorld>(*runtime);
    std::ifstream in(std::string(RIDGELINE_ASSETS_DIR) + "/Data/Paint.json");
    std::stringstream text;
    text << in.rdbuf();
    Load<Data::PaintData<Data::PaintDataNode>>(text.str());
  }
  void TearDown() override {
    physics.reset();
    DataTest::TearDown();
  }

  /// A player's controller: the motorbike with its drive model and wheels, body colliders.
  PoolNode_Controller* Controller() {
    engine::GameObject* go =
        engine::Resources::Instantiate(engine::Resources::LoadPrefab("Level/Moto/Moto01"));
    go->set_tag("Player");
    auto* control = go->AddComponent<Moto::MotoPlayerControl>();
    auto* node = go->AddComponent<PoolNode_Controller>();
    node->control = control;
    node->motoRoot = &runtime->CreateGameObject("MotoRoot", &go->transform())->transform();
    node->Collider_Front = go->transform().Find("Collider_Front");
    node->Collider_Back = go->transform().Find("Collider_Back");
    node->Collider_Mid = go->transform().Find("Collider_Mid");
    return node;
  }
  /// A body painted red with its wheel meshes and collider layout.
  PoolNode_Moto* Body() {
    engine::GameObject* go = runtime->CreateGameObject("Moto01Body");
    runtime->BeginBatch();
    engine::GameObject* paint = runtime->CreateGameObject("Body", &go->transform());
    paint->set_tag("BodyColor");
    auto* r = paint->AddComponent<engine::MeshRenderer>();
    r->material().color = engine::Color(1, 0, 0, 1);
    engine::GameObject* wf = runtime->CreateGameObject("WheelF", &go->transform());
    wf->transform().SetLocalPosition(Vector3(0, 0.3f, 0.7f));
    engine::GameObject* wb = runtime->CreateGameObject("WheelB", &go->transform());
    wb->transform().SetLocalPosition(Vector3(0, 0.3f, -0.7f));
    auto* params = go->AddComponent<MotoColliderParams>();
    params->Collider_Front = Vector3(0, 0.8f, 0.9f);
    params->Collider_Back = Vector3(0, 0.8f, -0.7f);
    params->Collider_Mid = Vector3(0, 0.8f, 0.1f);
    params->Collider_Wheel_B = Vector3(0, 0.35f, -0.75f);
    auto* node = go->AddComponent<PoolNode_Moto>();
    node->allRenders = {r};
    node->Wheel_F = &wf->transform();
    node->Wheel_B = &wb->transform();
    node->ColliderParams = params;
    runtime->EndBatch();
    return node;
  }

  std::unique_ptr<engine::PhysicsWorld> physics;
};

TEST_F(PoolNodeControllerTest, PlayersMotorbikeWearsTheChosenPaintAndTheRiderItsColours) {
  const engine::MaterialHandle paint = engine::AssetDescriptions::LoadMaterial("Material/Paint/Paint03");
  ASSERT_NE(paint, nullptr);
  TarnFramework::Core::CacheManager::Material()->SetObject("Material/Paint/Paint03", paint);
  Data::GameDefine::PlayerPaintId = 2;  // the third paint row, "Material/Paint/Paint03"
  PoolNode_Controller* racer = Controller();
  ASSERT_NE(racer, nullptr);
  PoolNode_Moto* body = Body();
  auto* rider = runtime->CreateGameObject("Rider")->AddComponent<PoolNode_Dirver>();
  rider->renderer =
      runtime->CreateGameObject("Skin", &rider->transform())->AddComponent<engine::MeshRenderer>();
  racer->Combine(rider, body, true);

  EXPECT_EQ(body->transform().parent(), racer->motoRoot.Get());
  EXPECT_EQ(rider->transform().parent(), racer->motoRoot.Get());
  EXPECT_NEAR(body->transform().localEulerAngles().y, 180.0f, 1e-3f);
  ASSERT_NE(body->GetMainMat(), nullptr);
  EXPECT_EQ(body->GetMainMat()->color, paint->material.color) << "the chosen paint on the body";
  EXPECT_EQ(rider->renderer->material().GetColor("_SColor"), paint->material.GetColor("_SColor"));
  EXPECT_EQ(body->defaultMatSingle->color, engine::Color(1, 0, 0, 1)) << "its own colour kept for later";
}

TEST_F(PoolNodeControllerTest, WheelsAndCollidersFitTheBody) {
  PoolNode_Controller* racer = Controller();
  ASSERT_NE(racer, nullptr);
  PoolNode_Moto* body = Body();
  racer->Combine(nullptr, body, false);
  Moto::MotoDriveControl* drive = racer->control->driveControl.Get();
  ASSERT_NE(drive, nullptr);
  ASSERT_EQ(drive->m_WheelColliders.size(), 2u);
  // The front wheel's layout position is zero: the collider goes to the mesh itself.
  const Vector3 front = drive->m_WheelColliders[0]->transform().position();
  EXPECT_NEAR(glm::length(front - body->Wheel_F->position()), 0.0f, 1e-4f);
  EXPECT_EQ(body->Wheel_F->parent(), &drive->m_WheelColliders[0]->transform());
  EXPECT_EQ(drive->m_WheelMeshes[0].Get(), &body->Wheel_F->gameObject());
  EXPECT_NEAR(
      glm::length(drive->m_WheelColliders[1]->transform().localPosition() - Vector3(0, 0.35f, -0.75f)), 0.0f,
      1e-5f);
  EXPECT_NEAR(racer->Collider_Mid->localScale().z, 1.6f * 0.9f, 1e-5f);
  EXPECT_NEAR(racer->Collider_Front->localPosition().z, 0.9f, 1e-6f);
}

TEST_F(PoolNodeControllerTest, BodyCollidersAreNamedApartAndFoundByTheRaceManager) {
  PoolNode_Controller* a = Controller();
  PoolNode_Controller* b = Controller();
  ASSERT_TRUE(a != nullptr && b != nullptr);
  auto* manager = runtime->CreateGameObject("GameManager")->AddComponent<Flow::GameManager>();
  a->AddCollider2Cache(*manager);
  b->AddCollider2Cache(*manager);
  EXPECT_EQ(manager->colliderCache.size(), 6u);
  EXPECT_EQ(manager->GetCache(a->Collider_Mid->gameObject().name()), a->control.Get());
  EXPECT_EQ(manager->GetCache(b->Collider_Front->gameObject().name()), b->control.Get());
}

}  // namespace
}  // namespace RaceGame::Res
