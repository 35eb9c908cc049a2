// Whole races on the test road: six drivable test motorbikes (no bodies or riders to bind), the
// virtual clock, and the player's finger through the engine's pointer input, as the game
// controller would run them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/resources/resources.h"
#include "engine/scene/scene_manager.h"
#include "engine/spline/spline_computer.h"
#include "game/flow/game_manager.h"
#include "game/race/moto/moto_agent_control.h"
#include "game/race/moto/moto_drive_control.h"
#include "game/race/moto/moto_player_control.h"
#include "game/race/moto/reset_queue.h"
#include "game/race/moto/tarn_touch_helper.h"
#include "game/race/road/begin_queue.h"
#include "game/race/road/reset_points.h"
#include "game/race/road/road_width.h"
#include "tests/game/flow/race_test_support.h"

namespace RaceGame::Flow {
namespace {

using engine::Vector3;
using Moto::MotoUserControl;

/// One racer as the race manager takes it: a motorbike and its control.
class TestRacer final : public engine::Component, public IRaceActorEntry {
 public:
  // Set by BuildRace() before InitGame() receives the racer; the collider cache entries point to
  // it.
  engine::Ref<MotoUserControl> control;
  MotoUserControl* GetControl() override { return control.Get(); }
  // Registers the racer's colliders under names of their own. All six racers come from one prefab
  // and share part names, so each collider is renamed to its object's id index, say "41", before
  // it is added. Parts that are absent are skipped. The renaming also means that a second call no
  // longer finds them by their part names.
  void AddCollider2Cache(GameManager& manager) override {
    for (const char* part : {"Collider_Front", "Collider_Back", "Collider_Mid"}) {
      engine::Transform* t = transform().Find(part);
      if (t == nullptr) continue;
      t->gameObject().set_name(std::to_string(t->gameObject().Id().index));
      manager.AddCache(t->gameObject().name(), control.Get());
    }
  }
};

// Sets up a six-rider race without the loader. A test may change `playerSlot`, but only before
// BuildRace(), which copies it into the grid; the pointers below are null until that call.
class RaceScenarioTest : public race_test::RaceWorldTest {
 protected:
  static constexpr int kRiders = 6;
  static constexpr int kPlayerSlot = 3;
  int playerSlot = kPlayerSlot;  ///< the grid's PlayerIndex

  /// Builds the race: road, grid (two abreast, 10 m apart), six riders, manager; InitGame.
  void BuildRace() {
    ASSERT_NE(engine::SceneManager::LoadScene("Tests/TestRoad"), nullptr);
    road = runtime->FindObjectOfType<engine::SplineComputer>();
    ASSERT_NE(road, nullptr);
    helper = runtime->CreateGameObject("Touch")->AddComponent<Moto::TarnTouchHelper>();
    auto* queue = runtime->CreateGameObject("ResetQueue")->AddComponent<Moto::ResetQueue>();
    auto* grid = runtime->CreateGameObject("Grid")->AddComponent<Road::BeginQueue>();
    grid->PlayerIndex = playerSlot;
    for (int i = 0; i < kRiders; ++i) {
      // The integer division pairs the slots: 0 and 1 stand at 60, 2 and 3 at 50, 4 and 5 at 40.
      // Even slots go to the left of the spline and odd ones to the right, so the default slot 3
      // is in the middle row on the right.
      const engine::SplineSample s =
          road->spline().EvaluateAtDistance(60.0f - 10.0f * static_cast<float>(i / 2));
      engine::GameObject* slot = runtime->CreateGameObject("Slot" + std::to_string(i));
      slot->transform().SetPosition(s.position + s.right * (i % 2 == 0 ? -2.0f : 2.0f) + s.up * 0.5f);
      // Added in slot order, because `PlayerIndex` counts along this list.
      grid->PosNodes.push_back(&slot->transform());
    }
    manager = runtime->CreateGameObject("GameManager")->AddComponent<GameManager>();
    manager->spline = road;
    manager->resetQueue = queue;
    manager->roadWidth = runtime->FindObjectOfType<Road::RoadWidth>();
    manager->resetPoints = runtime->FindObjectOfType<Road::ResetPoints>();
    std::vector<IRaceActorEntry*> entries;
    for (int i = 0; i < kRiders; ++i) {
      const bool isPlayer = i == kRiders - 1;  // the loader hands the player over last
      engine::GameObject* go =
          engine::Resources::Instantiate(engine::Resources::LoadPrefab("Tests/Moto/Moto01"));
      ASSERT_NE(go, nullptr);
      if (isPlayer) go->set_tag("Player");
      // The two branches have unrelated pointer types, so one is cast to the common base and the
      // other converts to it.
      MotoUserControl* c = isPlayer
                               ? static_cast<MotoUserControl*>(go->AddComponent<Moto::MotoPlayerControl>())
                               : go->AddComponent<Moto::MotoAgentControl>();
      auto* racer = go->AddComponent<TestRacer>();
      racer->control = c;
      entries.push_back(racer);
    }
    // Comes after the road, queue, width and reset points are assigned, so the manager has them
    // all when it takes the racers.
    manager->InitGame(entries);
    ASSERT_NE(manager->player, nullptr);
    // The manager holds the player by its base class. The cast also fails the build if a rival was
    // taken for the player.
    player = dynamic_cast<Moto::MotoPlayerControl*>(manager->player);
    ASSERT_NE(player, nullptr);
    runtime->RunSeconds(1.0);  // placed one frame later, settled and still
    helper->IsAcitve(true);
  }

  /// The player's first touch starts the race (the game controller's "GameStart").
  void StartWithTouch(float x = 540.0f) {
    touch.Down(0, {x, 600});
    // Runs one frame between the touch and the start, so the finger is already down when the race
    // begins.
    runtime->Tick();
    ASSERT_TRUE(manager->GameBegin());
  }

  engine::SplineComputer* road = nullptr;
  Moto::TarnTouchHelper* helper = nullptr;
  GameManager* manager = nullptr;
  Moto::MotoPlayerControl* player = nullptr;
};

TEST_F(RaceScenarioTest, FieldIsPlacedOnTheGridAndHeldUntilTheStart) {
  BuildRace();
  EXPECT_EQ(manager->status, 2);
  // The player was handed over last, at index 5, yet must turn up at index 3: `drivers` follows
  // the grid and not the order of the entries.
  EXPECT_EQ(manager->drivers[kPlayerSlot], manager->player) << "the player sits on its slot";
  for (MotoUserControl* d : manager->drivers) {
    EXPECT_EQ(d->status, Moto::MotoUserStatus::Idle);
    EXPECT_LT(d->driveControl->CurrentSpeed, 1.0f);
  }
}

TEST_F(RaceScenarioTest, PlayerWhoNeverTouchesStaysOnTheGridWhileRivalsRideAway) {
  playerSlot = kRiders - 1;  // at the back, where no rival runs into the standing motorbike
  BuildRace();
  const float start = player->distance();
  manager->_GameBegin(false);  // the start without a finger on the screen
  runtime->RunSeconds(8.0);
  EXPECT_LT(player->distance() - start, 3.0f);
  for (MotoUserControl* d : manager->drivers) {
    if (d == player) continue;
    // Measured from the player's start and not the rival's own. The rival beside the player has to
    // cover the full 50, while one from the front row, 20 ahead, needs about 30.
    EXPECT_GT(d->distance() - start, 50.0f) << d->gameObject().name();
  }
  EXPECT_EQ(manager->PlayerRank(), kRiders);
}

TEST_F(RaceScenarioTest, DragShareGivesNoneHalfAndFullSidewaysSpeed) {
  struct Case {
    float share;
    float expected;  // share of full sideways speed
  };
  BuildRace();
  StartWithTouch();
  runtime->RunSeconds(3.0);  // up to speed on the straight
  float full = 0.0f;
  // The full drag must come first, since its movement becomes `full`, the divisor for the other
  // two. With another case in front, `full` would still be 0 and the ASSERT below would stop the
  // test.
  for (const Case c : {Case{0.07f, 1.0f}, Case{0.03f, 0.0f}, Case{0.055f, 0.5f}}) {
    // Puts each case at the same sideways target, so movement from the one before does not carry
    // over.
    player->fixHor = 0.0f;
    touch.Move(0, {540 + c.share * W(), 600});
    // This frame takes in the drag; the movement is measured over the next one alone.
    runtime->Tick();
    const float sens = player->driveControl->HorMoveSpeedSensitivity();
    const float before = player->fixHor;
    runtime->Tick();
    // Dividing by the sensitivity leaves the drag's own share: a move of 0.01 at sensitivity 0.5
    // counts as 0.02. A sensitivity of zero is replaced by 1 to avoid dividing by it.
    const float moved = (player->fixHor - before) / (sens > 0.0f ? sens : 1.0f);
    if (c.expected == 1.0f) full = moved;
    ASSERT_GT(full, 0.0f);
    EXPECT_NEAR(moved / full, c.expected, 0.02f) << "drag " << c.share;
    // Brings the finger back to where it went down, so the next share is again a drag from 540.
    touch.Move(0, {540, 600});
    runtime->Tick();
  }
}

TEST_F(RaceScenarioTest, LiftingTheFingerBrakes) {
  BuildRace();
  StartWithTouch();
  runtime->RunSeconds(4.0);
  const float riding = player->driveControl->CurrentSpeed;
  // Makes sure there is real speed to lose. From 30, for instance, the motorbike must be below 27
  // a second after the finger lifts.
  ASSERT_GT(riding, 20.0f);
  touch.Up(0);
  runtime->RunSeconds(1.0);
  EXPECT_EQ(player->fixSensityvity, 0.0f) << "throttle off";
  EXPECT_LT(player->driveControl->CurrentSpeed, riding * 0.9f);
}

TEST_F(RaceScenarioTest, RanksFollowProgressEveryFrame) {
  BuildRace();
  StartWithTouch();
  for (int frame = 0; frame < 300; ++frame) {
    runtime->Tick();
    // One place per rank. Six riders with distinct ranks from 1 to 6 fill every place, so the
    // comparison below never meets a null.
    std::vector<MotoUserControl*> byRank(kRiders, nullptr);
    for (MotoUserControl* d : manager->drivers) {
      ASSERT_GE(d->Rank, 1);
      ASSERT_LE(d->Rank, kRiders);
      ASSERT_EQ(byRank[static_cast<std::size_t>(d->Rank - 1)], nullptr) << "ranks are distinct";
      byRank[static_cast<std::size_t>(d->Rank - 1)] = d;
    }
    // Compares neighbours only, which is enough to prove the whole order. Equal progress is
    // allowed, so a tie may be ranked either way.
    for (int k = 1; k < kRiders; ++k)
      ASSERT_GE(byRank[static_cast<std::size_t>(k - 1)]->percentForRank(),
                byRank[static_cast<std::size_t>(k)]->percentForRank())
          << "frame " << frame;
  }
}

}  // namespace
}  // namespace RaceGame::Flow
