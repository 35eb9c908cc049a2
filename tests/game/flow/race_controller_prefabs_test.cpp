// The player's and the rivals' controller prefabs load as racers ready to take a body and a rider.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/physics/physics_components.h"
#include "engine/physics/physics_world.h"
#include "engine/render/render_components.h"
#include "engine/resources/resources.h"
#include "engine/spline/spline_components.h"
#include "game/flow/flow_components.h"
#include "game/flow/pool_node_controller.h"
#include "game/race/moto/moto_agent_control.h"
#include "game/race/moto/moto_control_components.h"
#include "game/race/moto/moto_drive_components.h"
#include "game/race/moto/moto_drive_control.h"
#include "game/race/moto/moto_player_components.h"
#include "game/race/moto/moto_player_control.h"
#include "game/race/road/road_components.h"
#include "game/resources/resource_components.h"

namespace RaceGame::Res {
namespace {

// Loads the player's and the rivals' controller prefabs and checks that the references, tags,
// layers and nesting a race relies on are in place. SetUp() registers the component types before
// the test body loads a prefab that uses them. One test then puts both prefabs through the same
// checks, with the case's `player` flag flipping the expected control class and collider tag.
class RaceControllerPrefabsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetConsole(false);
    engine::ComponentRegistry& r = engine::ComponentRegistry::Instance();
    engine::RegisterPhysicsComponents(r);
    engine::RegisterSplineComponents(r);
    engine::RegisterEngineRenderComponents(r);
    TarnFramework::Core::RegisterResourceComponents(r);
    Road::RegisterRoadComponents(r);
    Moto::RegisterMotoDriveComponents(r);
    Moto::RegisterMotoControlComponents(r);
    Moto::RegisterMotoPlayerComponents(r);
    Flow::RegisterFlowComponents(r);
  }
  // The console setting is static and outlives the fixture, so it is turned on again for whatever
  // test runs next.
  void TearDown() override { engine::Log::SetConsole(true); }
  engine::Runtime runtime;
  // Must stay below `runtime`: members are built in order of declaration and destroyed in reverse,
  // so the world gets a live runtime and goes before it.
  engine::PhysicsWorld physics{runtime};
};

TEST_F(RaceControllerPrefabsTest, BothControllersAreWiredRacers) {
  struct Case {
    const char* path;
    bool player;
  };
  // Opened before the first load, so that errors logged while either prefab loads count in the
  // check at the end.
  engine::LogCapture capture;
  for (const Case c : {Case{"Level/Controller/Player", true}, Case{"Level/Controller/Agent", false}}) {
    engine::PrefabHandle prefab = engine::Resources::LoadPrefab(c.path);
    ASSERT_NE(prefab, nullptr) << c.path;
    engine::GameObject* go = engine::Resources::Instantiate(prefab);
    ASSERT_NE(go, nullptr) << c.path;
    auto* node = go->GetComponent<PoolNode_Controller>();
    ASSERT_NE(node, nullptr) << c.path;
    // Fatal, because the lines below dereference `control`.
    ASSERT_TRUE(node->control) << c.path;
    EXPECT_EQ(node->control->isPlayer, c.player) << c.path;
    // The `isPlayer` flag could be right on the wrong class, so the real type is checked too. For
    // the rival's prefab this cast must give null and the next one must not.
    EXPECT_EQ(dynamic_cast<Moto::MotoPlayerControl*>(node->control.Get()) != nullptr, c.player) << c.path;
    EXPECT_EQ(dynamic_cast<Moto::MotoAgentControl*>(node->control.Get()) != nullptr, !c.player) << c.path;
    EXPECT_TRUE(node->control->driveControl) << c.path;
    EXPECT_TRUE(node->motoRoot && node->HeadUI && node->EmptyFront && node->EmptyBack) << c.path;
    for (engine::Transform* t :
         {node->Collider_Front.Get(), node->Collider_Back.Get(), node->Collider_Mid.Get()}) {
      ASSERT_NE(t, nullptr) << c.path;
      EXPECT_EQ(t->gameObject().layer(), 16) << c.path;
      // Works in both directions: the player's three colliders must carry the tag, and a rival's
      // must not.
      EXPECT_EQ(t->gameObject().CompareTag("Player"), c.player) << c.path;
    }
    EXPECT_EQ(node->GetControl(), node->control.Get());
    // A thrown rider goes to the racer's own object, which the motorbike does not carry.
    ASSERT_NE(node->GetActorTransform(), nullptr);
    EXPECT_FALSE(node->GetActorTransform()->IsChildOf(&node->control->transform())) << c.path;
    // With the checks on either side this fixes the nesting: the actor's transform on top, the
    // control's below it, and `motoRoot` below that. A rider moved from `motoRoot` to the actor's
    // transform therefore stops following the motorbike.
    EXPECT_TRUE(node->control->transform().IsChildOf(node->GetActorTransform())) << c.path;
    EXPECT_TRUE(node->motoRoot->IsChildOf(&node->control->transform())) << c.path;
  }
  EXPECT_FALSE(capture.Contains(engine::LogLevel::Error, ""));
}

}  // namespace
}  // namespace RaceGame::Res
