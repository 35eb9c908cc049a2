// Assembling one racer: the body and rider under the controller, wheels and colliders fitted to
// the body, the player's chosen paint on the motorbike and its colours on the rider, and the body
// colliders named for the race manager's look-up.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_components.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/render_components.h"
#include "engine/render/renderer.h"
#include "engine/resources/asset_descriptions.h"
#include "engine/resources/resources.h"
#include "engine/spline/spline_components.h"
#include "game/data/game_define.h"
#include "game/flow/flow_components.h"
#include "game/flow/game_manager.h"
#include "game/flow/pool_node_controller.h"
#include "game/race/moto/moto_agent_control.h"
#include "game/race/moto/moto_control_components.h"
#include "game/race/moto/moto_drive_components.h"
#include "game/race/moto/moto_drive_control.h"
#include "game/race/moto/moto_player_components.h"
#include "game/race/moto/moto_player_control.h"
#include "game/race/road/road_components.h"
#include "game/resources/pool_manager.h"
#include "game/resources/resource_components.h"
#include "tests/game/data/data_test_support.h"

namespace RaceGame::Res {
namespace {

using engine::Vector3;

// Assembles racers from a controller, a motorbike body and an optional rider, then checks where
// Combine put each part. Controller() and Body() build simple parts with known numbers, while
// other tests load the race prefabs to check the real assets. Combine hangs body and rider under
// motoRoot, hands the wheel meshes to the drive model, fits the colliders and, for the player,
// applies the chosen paint. A physics world lives alongside the runtime for the whole test.
class PoolNodeControllerTest : public Data::test::DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    // The component types must be known before any prefab is instantiated, so all registration
    // happens here, ahead of the tests' first Instantiate.
    engine::ComponentRegistry& r = engine::ComponentRegistry::Instance();
    engine::RegisterPhysicsComponents(r);
    engine::RegisterSplineComponents(r);
    engine::RegisterEngineRenderComponents(r);
    Road::RegisterRoadComponents(r);
    Moto::RegisterMotoDriveComponents(r);
    Moto::RegisterMotoControlComponents(r);
    Moto::RegisterMotoPlayerComponents(r);
    TarnFramework::Core::RegisterResourceComponents(r);
    Flow::RegisterFlowComponents(r);
    physics = std::make_unique<engine::PhysicsWorld>(*runtime);
    std::ifstream in(std::string(RIDGELINE_ASSETS_DIR) + "/Data/Paint.json");
    std::stringstream text;
    text << in.rdbuf();
    // PlayerPaintId is an index into this table, so the paint tests need its rows to find a
    // material path.
    Load<Data::PaintData<Data::PaintDataNode>>(text.str());
  }
  void TearDown() override {
    // One test points this static at a manager owned by its own runtime. Clearing it keeps a dead
    // pointer from reaching the next test.
    TarnFramework::Core::PoolManager::instance = nullptr;
    // The physics world was built on the runtime, so it has to go before the base fixture tears
    // the runtime down.
    physics.reset();
    DataTest::TearDown();
  }

  /// A player's controller: the motorbike with its drive model and wheels, body colliders.
  PoolNode_Controller* Controller() {
    engine::GameObject* go =
        engine::Resources::Instantiate(engine::Resources::LoadPrefab("Tests/Moto/Moto01"));
    go->set_tag("Player");
    auto* control = go->AddComponent<Moto::MotoPlayerControl>();
    auto* node = go->AddComponent<PoolNode_Controller>();
    node->control = control;
    // Combine makes the body and the rider children of this node, so it must be set before a test
    // calls it.
    node->motoRoot = &runtime->CreateGameObject("MotoRoot", &go->transform())->transform();
    // The three body colliders come with the prefab and are found by child name, so renaming them
    // there would leave these references null.
    node->Collider_Front = go->transform().Find("Collider_Front");
    node->Collider_Back = go->transform().Find("Collider_Back");
    node->Collider_Mid = go->transform().Find("Collider_Mid");
    return node;
  }
  /// A body painted red with its wheel meshes and collider layout.
  PoolNode_Moto* Body() {
    engine::GameObject* go = runtime->CreateGameObject("Moto01Body");
    // All of the body's fields are filled in before EndBatch. The node's own set-up, which records
    // the default material, then finds its renderers and wheels already listed.
    runtime->BeginBatch();
    engine::GameObject* paint = runtime->CreateGameObject("Body", &go->transform());
    // This tag marks the renderers that take the paint; the rest of a motorbike keeps its own
    // colours.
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
    // Only the back wheel gets a layout position here. Its z of -0.75 differs from the mesh's
    // -0.7, so a test can tell which of the two placed the collider.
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
  // Combine takes the paint from the material cache, so the test puts it there first, under the
  // path given in the paint table.
  TarnFramework::Core::CacheManager::Material()->SetObject("Material/Paint/Paint03", paint);
  Data::GameDefine::PlayerPaintId = 2;  // the third paint row, "Material/Paint/Paint03"
  PoolNode_Controller* racer = Controller();
  ASSERT_NE(racer, nullptr);
  PoolNode_Moto* body = Body();
  auto* rider = runtime->CreateGameObject("Rider")->AddComponent<PoolNode_Dirver>();
  rider->renderer =
      runtime->CreateGameObject("Skin", &rider->transform())->AddComponent<engine::MeshRenderer>();
  // The last argument says whether this racer is the player; only then is the chosen paint
  // applied.
  racer->Combine(rider, body, true);

  EXPECT_EQ(body->transform().parent(), racer->motoRoot.Get());
  EXPECT_EQ(rider->transform().parent(), racer->motoRoot.Get());
  // The body is mounted facing the other way, half a turn about y, which the wheel fitting has to
  // allow for.
  EXPECT_NEAR(body->transform().localEulerAngles().y, 180.0f, 1e-3f);
  ASSERT_NE(body->GetMainMat(), nullptr);
  EXPECT_EQ(body->GetMainMat()->color, paint->material.color) << "the chosen paint on the body";
  // The rider takes the paint's "_SColor" property, while the body shows the material's main
  // colour.
  EXPECT_EQ(rider->renderer->material().GetColor("_SColor"), paint->material.GetColor("_SColor"));
  EXPECT_EQ(body->defaultMatSingle->color, engine::Color(1, 0, 0, 1)) << "its own colour kept for later";
}

TEST_F(PoolNodeControllerTest, WheelsAndCollidersFitTheBody) {
  PoolNode_Controller* racer = Controller();
  ASSERT_NE(racer, nullptr);
  PoolNode_Moto* body = Body();
  // A racer can be assembled without a rider, and passing false leaves the paint out, so this test
  // depends on the fitting alone.
  racer->Combine(nullptr, body, false);
  Moto::MotoDriveControl* drive = racer->control->driveControl.Get();
  ASSERT_NE(drive, nullptr);
  // Entry 0 is the front wheel and entry 1 the back, in the colliders as well as in the meshes.
  ASSERT_EQ(drive->m_WheelColliders.size(), 2u);
  // The front wheel's layout position is zero: the collider goes to the mesh itself.
  const Vector3 front = drive->m_WheelColliders[0]->transform().position();
  // World positions are compared because the mesh has left the body and is now a child of the
  // collider.
  EXPECT_NEAR(glm::length(front - body->Wheel_F->position()), 0.0f, 1e-4f);
  EXPECT_EQ(body->Wheel_F->parent(), &drive->m_WheelColliders[0]->transform());
  // The drive model turns whatever this list names, so it must name the body's wheel or the
  // visible wheel would stand still.
  EXPECT_EQ(drive->m_WheelMeshes[0].Get(), &body->Wheel_F->gameObject());
  // The back wheel has a layout position, and that wins over the mesh's own place.
  EXPECT_NEAR(
      glm::length(drive->m_WheelColliders[1]->transform().localPosition() - Vector3(0, 0.35f, -0.75f)), 0.0f,
      1e-5f);
  // The end colliders sit at z 0.9 and -0.7, so they are 1.6 apart, and the middle one is
  // stretched to 0.9 of that: 1.44.
  EXPECT_NEAR(racer->Collider_Mid->localScale().z, 1.6f * 0.9f, 1e-5f);
  EXPECT_NEAR(racer->Collider_Front->localPosition().z, 0.9f, 1e-6f);
}

TEST_F(PoolNodeControllerTest, ThePlayerIsAssembledFromThePlayerControllerAndTheRealMotorbikeBody) {
  const engine::MaterialHandle paint = engine::AssetDescriptions::LoadMaterial("Material/Paint/Paint03");
  ASSERT_NE(paint, nullptr);
  TarnFramework::Core::CacheManager::Material()->SetObject("Material/Paint/Paint03", paint);
  Data::GameDefine::PlayerPaintId = 2;
  auto* pools = runtime->CreateGameObject("Pools")->AddComponent<TarnFramework::Core::PoolManager>();
  // Pool look-ups go through this static, so the test's own manager is put in its place before
  // anything is pooled.
  TarnFramework::Core::PoolManager::instance = pools;
  for (const char* path : {"Level/Controller/Player", "Level/Moto/Moto01"}) {
    engine::GameObject* copy = engine::Resources::Instantiate(engine::Resources::LoadPrefab(path));
    ASSERT_NE(copy, nullptr) << path;
    // OnLoad receives the copy just as if a load had finished, so the Get calls below have
    // something to hand out.
    pools->DestoryPool.OnLoad(path, copy, {});
  }
  // Get returns a general pool node. The casts give null when a prefab's root carries the wrong
  // kind of node, and the assertions then stop the test before it is used.
  auto* racer = dynamic_cast<PoolNode_Controller*>(pools->Get("Level/Controller/Player", true));
  auto* body = dynamic_cast<PoolNode_Moto*>(pools->Get("Level/Moto/Moto01", true));
  ASSERT_NE(racer, nullptr);
  ASSERT_NE(body, nullptr) << "the race's motorbike is a pooled body";
  EXPECT_EQ(body->GetComponent<engine::Rigidbody>(), nullptr) << "the controller carries the physics";
  ASSERT_TRUE(body->Wheel_F && body->Wheel_B && body->ColliderParams && body->ExhaustPos && body->FirePos);
  // The colour is read before Combine, because afterwards the main material shows the paint.
  const engine::Color ownColour = body->GetMainMat()->color;
  auto* rider = runtime->CreateGameObject("Rider")->AddComponent<PoolNode_Dirver>();
  rider->renderer =
      runtime->CreateGameObject("Skin", &rider->transform())->AddComponent<engine::MeshRenderer>();
  racer->Combine(rider, body, true);

  EXPECT_EQ(body->transform().parent(), racer->motoRoot.Get());
  EXPECT_EQ(body->GetMainMat()->color, paint->material.color) << "the chosen paint on the body";
  EXPECT_EQ(body->defaultMatSingle->color, ownColour);
  EXPECT_NE(ownColour, paint->material.color);
  Moto::MotoDriveControl* drive = racer->control->driveControl.Get();
  ASSERT_NE(drive, nullptr);
  ASSERT_EQ(drive->m_WheelColliders.size(), 2u);
  // The body is mounted turned half a turn, so its recorded wheel poses land front and back.
  const Vector3 recordedFront = body->localPosition[0];
  const Vector3 recordedBack = body->localPosition[1];
  EXPECT_GT(glm::length(recordedFront - recordedBack), 1.0f) << "a real wheel base";
  const Vector3 front = drive->m_WheelColliders[0]->transform().localPosition();
  const Vector3 back = drive->m_WheelColliders[1]->transform().localPosition();
  // Half a turn about y maps (x, y, z) to (-x, y, -z): a wheel recorded at (0.1, 0.3, -0.7) ends
  // at (-0.1, 0.3, 0.7). The height does not change.
  EXPECT_NEAR(glm::length(front - Vector3(-recordedFront.x, recordedFront.y, -recordedFront.z)), 0.0f, 1e-4f);
  EXPECT_NEAR(glm::length(back - Vector3(-recordedBack.x, recordedBack.y, -recordedBack.z)), 0.0f, 1e-4f);
  // In the controller's space the front is towards +z. In the body's own space the order is
  // reversed, so fitting the recorded poses without the turn would swap the wheels.
  EXPECT_GT(front.z, back.z);
  for (int i = 0; i < 2; ++i) {
    engine::Transform* mesh = i == 0 ? body->Wheel_F.Get() : body->Wheel_B.Get();
    EXPECT_EQ(mesh->parent(), &drive->m_WheelColliders[static_cast<std::size_t>(i)]->transform());
    EXPECT_EQ(drive->m_WheelMeshes[static_cast<std::size_t>(i)].Get(), &mesh->gameObject());
  }
  // Unlike the wheel poses, the layout values already belong to the controller's space and are
  // used without the turn.
  EXPECT_NEAR(racer->Collider_Front->localPosition().z, body->ColliderParams->Collider_Front.z, 1e-6f);
}

TEST_F(PoolNodeControllerTest, BodyCollidersTakeTheSizeOfEachBoundMotorbike) {
  struct Case {
    const char* body;
    float width, height;  // the painted shell's cross-section
  };
  engine::LogCapture capture;
  // The three bodies differ in width and height, so a fixed collider size could not pass every
  // case. Each gets a new controller, so no size carries over from the case before.
  for (const Case c :
       {Case{"Moto01", 0.36f, 0.42f}, Case{"Moto_Technology01", 0.44f, 0.5f}, Case{"Moto04", 0.4f, 0.46f}}) {
    engine::GameObject* go =
        engine::Resources::Instantiate(engine::Resources::LoadPrefab("Level/Controller/Agent"));
    ASSERT_NE(go, nullptr);
    auto* racer = go->GetComponent<PoolNode_Controller>();
    engine::GameObject* bodyGo =
        engine::Resources::Instantiate(engine::Resources::LoadPrefab(std::string("Level/Moto/") + c.body));
    ASSERT_NE(bodyGo, nullptr) << c.body;
    auto* body = bodyGo->GetComponent<PoolNode_Moto>();
    racer->Combine(nullptr, body, false);
    for (engine::Transform* end : {racer->Collider_Front.Get(), racer->Collider_Back.Get()}) {
      auto* sphere = end->gameObject().GetComponent<engine::SphereCollider>();
      ASSERT_NE(sphere, nullptr);
      // The end spheres are as high as the shell, so the radius is half its height: 0.42 gives
      // 0.21 for Moto01 and 0.5 gives 0.25 for Moto_Technology01.
      EXPECT_NEAR(sphere->radius(), 0.5f * c.height, 1e-4f) << c.body;
    }
    auto* box = racer->Collider_Mid->gameObject().GetComponent<engine::BoxCollider>();
    ASSERT_NE(box, nullptr);
    // The box's width and height come straight from the shell's cross-section.
    EXPECT_NEAR(box->size().x, c.width, 1e-4f) << c.body;
    EXPECT_NEAR(box->size().y, c.height, 1e-4f) << c.body;
    // The middle box's length still comes from the layout: 0.9 of the end spheres' spacing.
    const float spacing =
        std::fabs(body->ColliderParams->Collider_Front.z - body->ColliderParams->Collider_Back.z);
    // The real length is the box's size times its transform's scale, so the product is compared
    // and not either factor alone.
    EXPECT_NEAR(box->size().z * racer->Collider_Mid->localScale().z, 0.9f * spacing, 1e-4f) << c.body;
  }
  EXPECT_FALSE(capture.Contains(engine::LogLevel::Error, ""));
}

TEST_F(PoolNodeControllerTest, ABodyWithoutRenderersLeavesTheColliderSizesAlone) {
  PoolNode_Controller* racer = Controller();
  ASSERT_NE(racer, nullptr);
  PoolNode_Moto* body = Body();
  // The list is emptied after the body's own set-up has run, so only Combine sees a body without
  // renderers. It then has no shell to measure.
  body->allRenders.clear();
  // Both sizes are read before Combine and compared exactly afterwards, since an untouched value
  // cannot differ even by rounding.
  const float radius = racer->Collider_Front->gameObject().GetComponent<engine::SphereCollider>()->radius();
  const Vector3 size = racer->Collider_Mid->gameObject().GetComponent<engine::BoxCollider>()->size();
  racer->Combine(nullptr, body, false);
  EXPECT_EQ(racer->Collider_Front->gameObject().GetComponent<engine::SphereCollider>()->radius(), radius);
  EXPECT_EQ(racer->Collider_Mid->gameObject().GetComponent<engine::BoxCollider>()->size(), size);
  EXPECT_NEAR(racer->Collider_Front->localPosition().z, 0.9f, 1e-6f) << "still placed by the layout";
}

TEST_F(PoolNodeControllerTest, PlaceholderWheelsHideWhileABodyIsBoundAndShowWhenItGoes) {
  engine::GameObject* go =
      engine::Resources::Instantiate(engine::Resources::LoadPrefab("Level/Controller/Agent"));
  ASSERT_NE(go, nullptr);
  auto* racer = go->GetComponent<PoolNode_Controller>();
  engine::GameObject* bodyGo =
      engine::Resources::Instantiate(engine::Resources::LoadPrefab("Level/Moto/Moto02"));
  ASSERT_NE(bodyGo, nullptr);
  // The controller prefab brings its own placeholder wheels, visible as long as no body is bound.
  EXPECT_TRUE(racer->EmptyFront->gameObject().activeSelf());
  racer->Combine(nullptr, bodyGo->GetComponent<PoolNode_Moto>(), false);
  EXPECT_FALSE(racer->EmptyFront->gameObject().activeSelf());
  EXPECT_FALSE(racer->EmptyBack->gameObject().activeSelf());
  // Unbinding has to undo the whole exchange: show the placeholders again and hand them back to
  // the drive model.
  racer->UnBindMoto();
  EXPECT_TRUE(racer->EmptyFront->gameObject().activeSelf());
  EXPECT_TRUE(racer->EmptyBack->gameObject().activeSelf());
  const Moto::MotoDriveControl* drive = racer->control->driveControl.Get();
  // Without this the drive model would go on turning the wheel of a body that has left, perhaps
  // already on another racer.
  EXPECT_EQ(drive->m_WheelMeshes[0].Get(), &racer->EmptyFront->gameObject())
      << "the wheels turn the placeholders";
}

TEST_F(PoolNodeControllerTest, ARivalsBodyTellsTheRivalWhenTheCameraLosesIt) {
  struct Case {
    const char* controller;
    bool relayed;
  };
  // Both cases bind the same motorbike, so the presence of a relay depends on the controller and
  // the player flag, not on the body.
  for (const Case c : {Case{"Level/Controller/Agent", true}, Case{"Level/Controller/Player", false}}) {
    engine::GameObject* go = engine::Resources::Instantiate(engine::Resources::LoadPrefab(c.controller));
    ASSERT_NE(go, nullptr) << c.controller;
    auto* racer = go->GetComponent<PoolNode_Controller>();
    engine::GameObject* bodyGo =
        engine::Resources::Instantiate(engine::Resources::LoadPrefab("Level/Moto/Moto01"));
    auto* body = bodyGo->GetComponent<PoolNode_Moto>();
    // The flag is the reverse of relayed: a rival is combined with false and gets a relay, the
    // player with true and gets none.
    racer->Combine(nullptr, body, !c.relayed);
    std::vector<Moto::MotoAgentVisibilityRelay*> relays;
    // The search covers the whole body, so a relay on the wrong child or a second one would also
    // be found.
    bodyGo->GetComponentsInChildren<Moto::MotoAgentVisibilityRelay>(relays);
    if (!c.relayed) {
      EXPECT_TRUE(relays.empty()) << c.controller;
      // The rest needs a MotoAgentControl, which the player's controller does not use.
      continue;
    }
    ASSERT_EQ(relays.size(), 1u) << "one relay, on the painted shell";
    EXPECT_TRUE(relays[0]->gameObject().CompareTag(PoolNode_Moto::kBodyColorTag));
    auto* agent = dynamic_cast<Moto::MotoAgentControl*>(racer->control.Get());
    ASSERT_NE(agent, nullptr);
    agent->distance_from_player = 5.0f;  // ahead of the player
    // The callbacks are called by hand, as no camera renders here. The relay sits on the body's
    // renderer but must change the rival's control, which belongs to the controller object.
    relays[0]->OnBecameInvisible();
    EXPECT_EQ(agent->visible_params, 0.0f);
    relays[0]->OnBecameVisible();
    EXPECT_EQ(agent->visible_params, 1.0f);
  }
}

TEST_F(PoolNodeControllerTest, EveryRaceMotorbikeIsAVisibleBodyOfItsOwnLooks) {
  engine::LogCapture capture;
  // Each motorbike is compared with those already listed before it is added, so every pair is
  // compared once: seven bodies give 21 pairs.
  std::vector<std::pair<engine::Color, float>> looks;  // body colour, wheel base
  for (const char* name : {"Moto01", "Moto02", "Moto03", "Moto04", "Moto05", "Moto06", "Moto_Technology01"}) {
    const std::string path = std::string("Level/Moto/") + name;
    engine::GameObject* go = engine::Resources::Instantiate(engine::Resources::LoadPrefab(path));
    ASSERT_NE(go, nullptr) << path;
    auto* body = go->GetComponent<PoolNode_Moto>();
    ASSERT_NE(body, nullptr) << path;
    // The physics belongs to the controller; a Rigidbody here would put a second one beneath it.
    EXPECT_EQ(go->GetComponent<engine::Rigidbody>(), nullptr) << path;
    ASSERT_TRUE(body->Wheel_F && body->Wheel_B && body->ColliderParams && body->ExhaustPos && body->FirePos)
        << path;
    ASSERT_NE(body->GetMainMat(), nullptr) << path;
    // The wheel base is the distance between the two wheel poses the body recorded, front at index
    // 0 and back at 1.
    const float wheelBase = glm::length(body->localPosition[0] - body->localPosition[1]);
    for (const auto& [colour, base] : looks) {
      EXPECT_NE(colour, body->GetMainMat()->color) << path;
      // Both colour and wheel base must differ, so a copy of another motorbike in a new paint
      // would not pass.
      EXPECT_NE(base, wheelBase) << path;
    }
    looks.emplace_back(body->GetMainMat()->color, wheelBase);
  }
  EXPECT_FALSE(capture.Contains(engine::LogLevel::Error, ""));
}

TEST_F(PoolNodeControllerTest, BodyCollidersAreNamedApartAndFoundByTheRaceManager) {
  // Both racers come from one prefab, so their colliders start out with the same names.
  PoolNode_Controller* a = Controller();
  PoolNode_Controller* b = Controller();
  ASSERT_TRUE(a != nullptr && b != nullptr);
  auto* manager = runtime->CreateGameObject("GameManager")->AddComponent<Flow::GameManager>();
  a->AddCollider2Cache(*manager);
  b->AddCollider2Cache(*manager);
  // Two racers with three colliders each make 6 entries. The manager keeps the first owner of a
  // name, so if both kept the prefab's names only 3 would be stored and the second racer's would
  // lead to the first.
  EXPECT_EQ(manager->colliderCache.size(), 6u);
  // The names are read after registering, because AddCollider2Cache is what makes them distinct.
  EXPECT_EQ(manager->GetCache(a->Collider_Mid->gameObject().name()), a->control.Get());
  EXPECT_EQ(manager->GetCache(b->Collider_Front->gameObject().name()), b->control.Get());
}

}  // namespace
}  // namespace RaceGame::Res
