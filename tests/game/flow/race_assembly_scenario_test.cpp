// Whole races with the real racers: the level's loader combines controllers, motorbike bodies and
// riders from the pools, the race manager takes them, and the player's finger goes through the
// engine's pointer input. The test race is the test road with an obstacle across the right-hand
// lane, where the player and every second rival start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/render/renderer.h"
#include "engine/resources/asset_descriptions.h"
#include "game/data/game_data_helper.h"
#include "game/data/game_helper.h"
#include "game/flow/pool_node_moto.h"
#include "game/flow/pool_node_parts.h"
#include "game/race/moto/moto_drive_control.h"
#include "game/race/moto/reset_queue.h"
#include "game/race/moto/rider_controller.h"
#include "game/race/road/reset_points.h"
#include "tests/game/flow/race_test_support.h"

namespace RaceGame::Flow {
namespace {

using engine::Vector3;
using Moto::MotoUserControl;
using Moto::MotoUserStatus;

constexpr double kFrame = 1.0 / 60.0;

/// One rider's fall and comeback as the frames show them.
struct Fall {
  MotoUserControl* rider = nullptr;
  double at = 0.0;        ///< seconds of race when it was taken off
  float distance = 0.0f;  ///< road distance where it fell
  float speed = 0.0f;     ///< speed at the hit, display units
  float hor = 0.0f;       ///< sideways target when it fell
  float throttle = 0.0f;  ///< throttle when it fell
  bool ragdoll = false;   ///< the rider came off as a ragdoll
  bool offBike = false;   ///< the rider left the motorbike for the racer's own object
  double back = -1.0;     ///< seconds of race when it was placed again, -1 not yet
  float backDistance = 0.0f;
  float backHor = 0.0f;
  Vector3 backPosition{0.0f};
  bool backOnBike = false;  ///< the rider was on the motorbike again, out of the ragdoll
};

class RaceAssemblyScenarioTest : public race_test::RaceAssemblyTest {
 protected:
  /// Runs `seconds` of race, watching every rider's status, and returns the falls seen.
  std::vector<Fall> Watch(double seconds) {
    std::vector<Fall> falls;
    std::vector<MotoUserStatus> last;
    for (MotoUserControl* d : manager->drivers) last.push_back(d->status);
    const int frames = static_cast<int>(seconds * 60.0 + 0.5);
    for (int f = 0; f < frames; ++f) {
      std::vector<float> speedBefore;
      for (MotoUserControl* d : manager->drivers) speedBefore.push_back(d->driveControl->LastSpeed);
      runtime->Tick();
      clock += kFrame;
      for (std::size_t i = 0; i < manager->drivers.size(); ++i) {
        MotoUserControl* d = manager->drivers[i];
        if (last[i] == MotoUserStatus::Logic && d->status == MotoUserStatus::None) {
          Fall fall;
          fall.rider = d;
          fall.at = clock;
          fall.distance = d->distance();
          fall.speed = std::max(speedBefore[i], d->driveControl->LastSpeed);
          fall.hor = d->fixHor;
          fall.throttle = d->fixSensityvity;
          fall.ragdoll = d->riderController && d->riderController->IsRagdoll();
          if (Res::PoolNode_Controller* node = NodeOf(d); node != nullptr && d->riderController)
            fall.offBike = d->riderController->transform().parent() == &node->transform() &&
                           !d->riderController->transform().IsChildOf(&d->transform());
          falls.push_back(fall);
        }
        if (last[i] == MotoUserStatus::None && d->status == MotoUserStatus::Logic) {
          for (Fall& fall : falls) {
            if (fall.rider != d || fall.back >= 0.0) continue;
            fall.back = clock;
            fall.backDistance = d->distance();
            fall.backHor = d->fixHor;
            fall.backPosition = d->transform().position();
            Res::PoolNode_Controller* node = NodeOf(d);
            fall.backOnBike = d->riderController && !d->riderController->IsRagdoll() && node != nullptr &&
                              d->riderController->transform().parent() == node->motoRoot.Get();
          }
        }
        last[i] = d->status;
      }
    }
    return falls;
  }

  /// Road distance of the obstacle's near face.
  float ObstacleDistance() const {
    const engine::GameObject* go = runtime->Find("Obstacle");
    return go != nullptr ? road->spline().Project(go->transform().position()).fraction * road->Length()
                         : 0.0f;
  }

  double clock = 0.0;  ///< seconds since Watch began counting
};

TEST_F(RaceAssemblyScenarioTest, EveryRacerRidesItsOwnMotorbikeWithItsRiderBound) {
  BuildRace();
  EXPECT_FALSE(log.Contains(engine::LogLevel::Error, ""));
  ASSERT_EQ(manager->drivers.size(), static_cast<std::size_t>(kRiders));
  EXPECT_EQ(manager->drivers[5], manager->player) << "the player sits on the grid's slot";
  for (MotoUserControl* d : manager->drivers) {
    Res::PoolNode_Controller* node = NodeOf(d);
    ASSERT_NE(node, nullptr);
    const std::string who = d->gameObject().name();
    ASSERT_NE(node->motoNode.Get(), nullptr) << who;
    ASSERT_NE(node->driverNode.Get(), nullptr) << who << ": the rider is a pooled rider node";
    EXPECT_EQ(d->riderController.Get(), node->driverNode->riderController.Get()) << who;
    ASSERT_NE(d->riderController.Get(), nullptr) << who;
    EXPECT_EQ(d->riderController->transform().parent(), node->motoRoot.Get()) << who;
    EXPECT_EQ(node->motoNode->transform().parent(), node->motoRoot.Get()) << who;
    EXPECT_FALSE(d->riderController->IsRagdoll()) << who;
    EXPECT_EQ(d->status, MotoUserStatus::Idle) << who;
    EXPECT_LT(d->driveControl->CurrentSpeed, 1.0f) << who;
    // The body colliders wrap this motorbike's shell, whichever it is.
    Vector3 shell(0.0f);
    ASSERT_TRUE(Res::PoolNode_Controller::BodyShellSize(*node->motoNode, shell)) << who;
    const auto* front = node->Collider_Front->gameObject().GetComponent<engine::SphereCollider>();
    ASSERT_NE(front, nullptr);
    EXPECT_NEAR(front->radius(), 0.5f * shell.y, 1e-4f) << who;
  }
  // The player's motorbike wears the chosen paint's material, and the rider its colours.
  Res::PoolNode_Controller* mine = NodeOf(player);
  const engine::Material* paint = mine->motoNode->GetMainMat();
  ASSERT_NE(paint, nullptr);
  const auto chosen = TarnFramework::Core::CacheManager::Material()->GetObject<const engine::MaterialAsset>(
      Data::GameHelper::GetMotoColor(-1));
  ASSERT_NE(chosen, nullptr) << "start-up put the paints into the material cache";
  EXPECT_EQ(paint->color, chosen->material.color);
  EXPECT_NE(paint->color, mine->motoNode->defaultMatSingle->color) << "not the motorbike's own colour";
  EXPECT_EQ(mine->driverNode->renderer->material().color, paint->color);
}

TEST_F(RaceAssemblyScenarioTest, FullThrottleWithoutSteeringCrashesOnTheObstacle) {
  BuildRace();
  const float hor = player->fixHor;
  ASSERT_GT(hor, 0.8f) << "the player starts on the obstacle's lane";
  StartWithTouch();
  const std::vector<Fall> falls = Watch(6.0);
  const Fall* mine = nullptr;
  for (const Fall& f : falls)
    if (f.rider == player && mine == nullptr) mine = &f;
  ASSERT_NE(mine, nullptr) << "the player went down";
  EXPECT_NEAR(mine->distance, ObstacleDistance(), 2.0f) << "at the obstacle";
  EXPECT_GT(mine->speed, MotoUserControl::kCrashSpeed);
  EXPECT_TRUE(mine->ragdoll) << "the rider is thrown off";
  EXPECT_TRUE(mine->offBike) << "and no longer carried by the falling motorbike";
  EXPECT_EQ(mine->hor, hor) << "never steered";
  EXPECT_GT(mine->throttle, 0.0f) << "the throttle held to the end";
}

TEST_F(RaceAssemblyScenarioTest, AFallenRiderComesBackAtTheResetPointBehindAfterTheCrashDelay) {
  BuildRace();
  StartWithTouch();
  const std::vector<Fall> falls = Watch(7.0);
  ASSERT_FALSE(falls.empty());
  const Fall& first = falls.front();
  EXPECT_NEAR(first.distance, ObstacleDistance(), 2.0f);
  EXPECT_GT(first.speed, MotoUserControl::kCrashSpeed);
  EXPECT_TRUE(first.ragdoll);
  ASSERT_GE(first.back, 0.0) << "placed again";
  EXPECT_NEAR(first.back - first.at, MotoUserControl::kCrashResetDelay, kFrame + 1e-6);
  // The last reset point behind the crash, in the middle of the road, at its own spot.
  const Road::ResetPoint* point = manager->resetPoints->GetNearPoint(first.distance / road->Length());
  ASSERT_NE(point, nullptr);
  EXPECT_NEAR(first.backDistance, point->percent * road->Length(), 0.5f);
  EXPECT_NEAR(first.backHor, 0.05f, 1e-4f);
  EXPECT_LT(glm::length(first.backPosition - point->position), 0.2f);
  EXPECT_TRUE(first.backOnBike) << "the rider is back on the motorbike";
}

TEST_F(RaceAssemblyScenarioTest, ASecondCrashAtTheSameSpotReentersEightBehind) {
  BuildRace();
  StartWithTouch();
  const std::vector<Fall> falls = Watch(7.0);
  ASSERT_GE(falls.size(), 2u) << "two riders down at the obstacle";
  const Fall& first = falls[0];
  const Fall& second = falls[1];
  ASSERT_NE(first.rider, second.rider);
  EXPECT_NEAR(second.distance, ObstacleDistance(), 2.0f);
  ASSERT_GE(second.back, 0.0);
  ASSERT_LT(first.back, second.back);
  EXPECT_NEAR(second.back - second.at, MotoUserControl::kCrashResetDelay, kFrame + 1e-6);
  // The first is still on its re-entry spot when the second comes back: the second waits 8 behind.
  EXPECT_NEAR(second.backDistance, first.backDistance - 8.0f, 0.5f);
  EXPECT_NEAR(second.backHor, 0.05f, 1e-4f);
  EXPECT_TRUE(second.backOnBike);
}

TEST_F(RaceAssemblyScenarioTest, NitroLightsTheFlameAtThePlayersExhaustAndPutsTheCapBackWhenItEnds) {
  // One upgrade step in each property: the first star level, which has its exhaust and flame.
  auto motos = Data::ScriptDataManager::GetInstance<Data::MotoDataNode, Data::MotoData<Data::MotoDataNode>>();
  ASSERT_NE(motos, nullptr);
  for (int prop = 0; prop < 3; ++prop) motos->SetUpgradeLevel(Data::GameDefine::PlayerMotoId, prop, 1, false);
  ASSERT_EQ(motos->GetStar(Data::GameDefine::PlayerMotoId), 1);
  playerSlot = 4;  // the left-hand lane, clear of the obstacle
  BuildRace();
  Res::PoolNode_Controller* mine = NodeOf(player);
  ASSERT_NE(mine->exhaustsNode.Get(), nullptr) << "the player's motorbike carries its exhaust";
  touch.Down(0, {540, 600});
  runtime->Tick();
  ASSERT_TRUE(manager->GameBegin());
  runtime->RunSeconds(1.0);
  const float cap = player->driveControl->MaxSpeed();
  manager->PlayerUseN2();  // the game controller's nitro command
  EXPECT_TRUE(player->IsN2());
  EXPECT_FLOAT_EQ(player->driveControl->MaxSpeed(), cap + 80.0f);
  Res::PoolNode_Effect_Particle* flame = mine->n2Effect.Get();
  ASSERT_NE(flame, nullptr) << "the nitro flame from the kept pool";
  EXPECT_EQ(flame->transform().parent(), mine->motoNode->ExhaustPos.Get());
  manager->PlayerUseN2();  // again while it burns: longer, not stronger
  EXPECT_FLOAT_EQ(player->driveControl->MaxSpeed(), cap + 80.0f);
  const Data::GameDataNode* duration =
      Data::GameDataHelper::I->GetValue(Data::GameDataPkgId::Number_N2_Duration);
  ASSERT_NE(duration, nullptr);
  runtime->RunSeconds(2.0 * duration->intValue + 0.5);
  ASSERT_EQ(player->status, MotoUserStatus::Logic) << "rode on clear of the obstacle";
  EXPECT_FALSE(player->IsN2());
  EXPECT_FLOAT_EQ(player->driveControl->MaxSpeed(), cap);
  EXPECT_EQ(mine->n2Effect.Get(), nullptr) << "the flame went back to its pool";
  EXPECT_FALSE(flame->gameObject().activeSelf());
}

TEST_F(RaceAssemblyScenarioTest, TheNextRaceFindsThePlayersMotorbikeBackInItsKeptPool) {
  BuildRace();
  StartWithTouch();
  runtime->RunSeconds(2.0);
  engine::Ref<Res::PoolNode_Moto> body = NodeOf(player)->motoNode.Get();
  ASSERT_TRUE(body);
  // The level scene ends (the repair shop removes it) and its scene-bound pool goes.
  loader->Clear();
  ASSERT_TRUE(engine::SceneManager::UnloadScene("Tests/TestRace"));
  runtime->RunFrames(2);
  ASSERT_TRUE(body) << "the player's motorbike belongs to the pool kept across scenes";
  EXPECT_FALSE(body->gameObject().activeSelf()) << "back in its pool";
  EXPECT_NE(body->transform().parent(), nullptr);

  ASSERT_NE(engine::SceneManager::LoadScene("Tests/TestRace", engine::LoadSceneMode::Additive), nullptr);
  loader = nullptr;  // went with the first scene
  GameResLoader* next = runtime->FindObjectOfType<GameResLoader>();
  ASSERT_NE(next, nullptr);
  auto* probe = runtime->CreateGameObject("GameController2")->AddComponent<race_test::LoadOverProbe>();
  next->controller = probe;
  next->agent_count = kRiders - 1;
  next->Begin();
  for (int i = 0; i < 3000 && probe->calls == 0; ++i) runtime->Tick();
  ASSERT_EQ(probe->calls, 1);
  ASSERT_FALSE(next->drivers.empty());
  Res::PoolNode_Controller* again = next->drivers.back();
  ASSERT_TRUE(again->control && again->control->isPlayer);
  ASSERT_NE(again->motoNode.Get(), nullptr) << "the player rides again";
  EXPECT_TRUE(again->motoNode->gameObject().activeSelf());
  EXPECT_EQ(again->motoNode->transform().parent(), again->motoRoot.Get());
  ASSERT_NE(again->driverNode.Get(), nullptr);
}

TEST_F(RaceAssemblyScenarioTest, PlayerWhoNeverTouchesStaysOnTheGridWhileRivalsRideAway) {
  BuildRace();
  const float start = player->distance();
  const Vector3 where = player->transform().position();
  ASSERT_TRUE(manager->GameBegin());  // the start, with no finger on the screen
  runtime->RunSeconds(8.0);
  EXPECT_EQ(helper->IsTouch(), false);
  EXPECT_LT(player->distance() - start, 1.0f);
  EXPECT_LT(glm::length(player->transform().position() - where), 1.0f);
  EXPECT_EQ(player->status, MotoUserStatus::Logic) << "racing, just not moving";
  EXPECT_LT(player->driveControl->CurrentSpeed, 2.0f);
  for (MotoUserControl* d : manager->drivers) {
    if (d == player) continue;
    EXPECT_GT(d->distance() - start, 50.0f) << d->gameObject().name();
  }
  EXPECT_EQ(manager->PlayerRank(), kRiders);
}

}  // namespace
}  // namespace RaceGame::Flow
