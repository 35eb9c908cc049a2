// Triggers in whole races on the test road: real motorbikes driven by the race manager, the
// player's finger through the engine's pointer input, the virtual clock.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/input/input_system.h"
#include "engine/input/synthetic_pointer_source.h"
#include "engine/scene/scene_manager.h"
#include "engine/spline/spline_computer.h"
#include "game/data/cache_manager.h"
#include "game/flow/game_manager.h"
#include "game/race/moto/reset_queue.h"
#include "game/race/moto/tarn_touch_helper.h"
#include "game/race/road/begin_queue.h"
#include "game/race/road/reset_points.h"
#include "game/race/road/road_width.h"
#include "game/race/trigger/prop_trigger_boss_girl.h"
#include "game/race/trigger/road_trigger_drive_event_driver_over.h"
#include "game/race/trigger/road_trigger_ending_event.h"
#include "game/race/trigger/road_trigger_kinds.h"
#include "trigger_test_support.h"

namespace RaceGame::Trigger::test {
namespace {

/// One racer as the race manager takes it.
class Racer final : public engine::Component, public Flow::IRaceActorEntry {
 public:
  // The manager reaches the motorbike through GetControl, so `control` has to be set before the
  // racer is passed to InitGame.
  engine::Ref<Moto::MotoUserControl> control;
  Moto::MotoUserControl* GetControl() override { return control.Get(); }
  // Motorbikes share the same three part names, so each collider object is renamed to its own
  // index to give the cache a distinct key per collider. The rename must come before AddCache,
  // which takes the new name as its key. A second call would find no part under its old name and
  // add nothing.
  void AddCollider2Cache(Flow::GameManager& manager) override {
    for (const char* part : {"Collider_Front", "Collider_Back", "Collider_Mid"}) {
      engine::Transform* t = transform().Find(part);
      if (t == nullptr) continue;
      t->gameObject().set_name(std::to_string(t->gameObject().Id().index));
      manager.AddCache(t->gameObject().name(), control.Get());
    }
  }
};

class RaceTriggerTest : public TriggerTest {
 protected:
  void SetUp() override {
    TriggerTest::SetUp();
    LoadMotoTable();
    // The input system is built on the runtime, so it can be made only after the base SetUp has
    // created that runtime.
    input = std::make_unique<engine::InputSystem>(*runtime);
    input->AddSource(&touch);
  }
  void TearDown() override {
    // The input system refers to the runtime and must go before the base TearDown. Resetting it
    // here also ends it ahead of `touch`, which is declared later and would otherwise be destroyed
    // first.
    input.reset();
    TriggerTest::TearDown();
  }

  /// The road sample `distance` metres along the test road.
  engine::SplineSample At(float distance) const { return road->spline().EvaluateAtDistance(distance); }

  /// A trigger volume across the road at `distance`, `height` tall.
  engine::GameObject* Across(const std::string& name, float distance, float height = 10.0f) {
    const engine::SplineSample s = At(distance);
    engine::GameObject* go = Volume(name, s.position, Vector3(30.0f, height, 2.0f));
    // Taking the rotation of the road sample turns the 30 m width across the road and leaves the 2
    // m depth along it, also where the road does not run along an axis.
    go->transform().SetRotation(s.rotation);
    return go;
  }

  /// Loads the road; `beforeManager` adds what the level holds (ending, boss figure, triggers)
  /// before the race manager wakes; then the grid, `riders` motorbikes (the player last, put on
  /// grid slot `playerSlot`) and InitGame.
  void BuildRace(int riders, int playerSlot, float endingPos,
                 const std::function<void()>& beforeManager = {}) {
    ASSERT_NE(engine::SceneManager::LoadScene("Tests/TestRoad"), nullptr);
    road = runtime->FindObjectOfType<engine::SplineComputer>();
    ASSERT_NE(road, nullptr);
    helper = runtime->CreateGameObject("Touch")->AddComponent<Moto::TarnTouchHelper>();
    auto* queue = runtime->CreateGameObject("ResetQueue")->AddComponent<Moto::ResetQueue>();
    auto* grid = runtime->CreateGameObject("Grid")->AddComponent<Road::BeginQueue>();
    grid->PlayerIndex = playerSlot;
    grid->EndingPos = endingPos;
    for (int i = 0; i < riders; ++i) {
      // Grid slots come in pairs, 2 m left and right of the road's middle, each pair 10 m behind
      // the one before: riders 0 and 1 stand at 60 m, and rider 2 at 60 - 10 * (2 / 2) = 50 m on
      // the left.
      const engine::SplineSample s = At(60.0f - 10.0f * static_cast<float>(i / 2));
      engine::GameObject* slot = runtime->CreateGameObject("Slot" + std::to_string(i));
      slot->transform().SetPosition(s.position + s.right * (i % 2 == 0 ? -2.0f : 2.0f) + s.up * 0.5f);
      grid->PosNodes.push_back(&slot->transform());
    }
    // The callback sits between two dependencies. It needs `road`, which Across and At read, and
    // it must run before the manager is added, because the setup below copies `ending` into the
    // manager if AddEnding has set it.
    if (beforeManager) beforeManager();
    engine::GameObject* managerObject = runtime->CreateGameObject("GameManager");
    manager = Add<Flow::GameManager>(managerObject, [&](Flow::GameManager& m) {
      m.spline = road;
      m.resetQueue = queue;
      m.roadWidth = runtime->FindObjectOfType<Road::RoadWidth>();
      // A test without AddEnding leaves `ending` null, and the manager then keeps its own default.
      if (ending != nullptr) m.endingEvent = ending;
    });
    std::vector<Flow::IRaceActorEntry*> entries;
    for (int i = 0; i < riders; ++i) {
      const bool isPlayer = i == riders - 1;
      // The motorbikes are made below the road at y = -50, -60 and so on, far enough apart not to
      // overlap before InitGame takes them over.
      Moto::MotoUserControl* c = Moto(isPlayer, Vector3(0.0f, -50.0f - 10.0f * static_cast<float>(i), 0.0f));
      ASSERT_NE(c, nullptr);
      auto* racer = c->gameObject().AddComponent<Racer>();
      racer->control = c;
      entries.push_back(racer);
    }
    manager->InitGame(entries);
    ASSERT_NE(manager->player, nullptr);
    player = manager->player;
    // The race gets a second to settle on the grid before touch is switched on, so Hold has an
    // effect only after BuildRace has returned.
    runtime->RunSeconds(1.0);
    helper->IsAcitve(true);
  }

  /// The level's ending at the grid's finish fraction: a finish line with `slots` parking slots
  /// and its OnTrigger calling the race manager's OnEnding.
  void AddEnding(int slots) {
    // This runs as the `beforeManager` callback, so the ending is built at the origin. The manager
    // later moves it to the grid's EndingPos, and the line and its slots follow as children.
    engine::GameObject* endingObject = runtime->CreateGameObject("Ending");
    engine::GameObject* line = Volume("Finish", Vector3(0.0f), Vector3(30.0f, 10.0f, 2.0f));
    line->transform().SetParent(&endingObject->transform(), false);
    over = Add<RoadTrigger_DriveEvent_DriverOver>(line, [&](RoadTrigger_DriveEvent_DriverOver& o) {
      for (int i = 0; i < slots; ++i) {
        engine::GameObject* slot = runtime->CreateGameObject("Park" + std::to_string(i), &line->transform());
        // Parking slots stand in pairs at x = -4 and 4, with 5 m between rows: slot 3 gets x = -4
        // + 8 * 1 = 4 and z = 15 + 5 * 1 = 20.
        slot->transform().SetLocalPosition(Vector3(-4.0f + 8.0f * static_cast<float>(i % 2), 0.5f,
                                                   15.0f + 5.0f * static_cast<float>(i / 2)));
        o.pos.emplace_back(&slot->transform());
      }
    });
    engine::GameObject* cam = runtime->CreateGameObject("Camera");
    engine::GameObject* closing = runtime->CreateGameObject("CameraTarget");
    closing->transform().SetPosition(Vector3(20.0f, 10.0f, 0.0f));
    ending = Add<RoadTrigger_EndingEvent>(endingObject, [&](RoadTrigger_EndingEvent& e) {
      e.driveOver = over;
      e.camera = &cam->transform();
      e.cameraTarget = &closing->transform();
    });
  }
  void WireOnEnding() {
    // The entry names its component and method as text and points at the manager's object, so this
    // can run only after BuildRace; while AddEnding runs, there is no manager yet.
    engine::CallbackEntry e;
    e.target = &manager->gameObject();
    e.component = "GameManager";
    e.method = "OnEnding";
    ending->OnTrigger.entries.push_back(e);
  }

  /// The player's finger down: throttle.
  void Hold() {
    touch.Down(0, {540, 600});
    // One frame has to pass for the press to be read. The finger is never lifted, so the throttle
    // stays on for the rest of the test.
    runtime->Tick();
  }
  /// Runs until `done` or `seconds` have passed; true when done.
  bool RunUntil(const std::function<bool()>& done, double seconds) {
    // The limit is in game time, not real time. `done` is asked before the first tick and again on
    // return, so a condition that already holds costs no frame and one met on the last tick still
    // counts.
    const double end = engine::Time::GameTime() + seconds;
    while (!done() && engine::Time::GameTime() < end) runtime->Tick();
    return done();
  }

  std::unique_ptr<engine::InputSystem> input;
  engine::SyntheticPointerSource touch;
  engine::SplineComputer* road = nullptr;
  Moto::TarnTouchHelper* helper = nullptr;
  Flow::GameManager* manager = nullptr;
  Moto::MotoUserControl* player = nullptr;
  RoadTrigger_DriveEvent_DriverOver* over = nullptr;
  RoadTrigger_EndingEvent* ending = nullptr;
};

// The player's finish is delayed on purpose by holding back the finger, so the order of arrival is
// fixed. The test then follows that order through the bonus, the rank, the stored rank and the
// parking slots.
TEST_F(RaceTriggerTest,
       RivalFinishingFirstKeepsThePlayerSecondAndGameWinComesThreeAndAHalfSecondsAfterThePlayer) {
  BuildRace(2, 1, 0.05f, [this] { AddEnding(4); });
  WireOnEnding();
  // Nothing in the test places the ending; it stands at the fraction 0.05 because the manager put
  // it there from the grid's EndingPos.
  EXPECT_NEAR(glm::distance(ending->transform().position(), road->spline().Evaluate(0.05f).position), 0.0f,
              1e-3f);
  EXPECT_EQ(over->RoundCount, 3);
  BusSpy game(NotifyType::Msg_GameCmd);
  Moto::MotoUserControl* rival = manager->drivers[0];
  manager->_GameBegin(false);  // the rival rides off; the player's finger is not down yet
  ASSERT_TRUE(RunUntil([&] { return rival->IsDriveEnded(); }, 20.0)) << "the rival reaches the finish";
  // With four parking slots the first finisher gets 4 - 0 = 4 and the player after it 4 - 1 = 3.
  EXPECT_EQ(rival->RankOffset, 4);
  EXPECT_EQ(rival->RoundCount, 3);
  EXPECT_EQ(game.Count("GameWin"), 0);

  // Pressing only now keeps the player behind the rival, which has already ended its drive.
  Hold();
  ASSERT_TRUE(RunUntil([&] { return player->IsDriveEnded(); }, 30.0)) << "the player reaches the finish";
  const double finished = engine::Time::GameTime();
  EXPECT_EQ(game.Ints("UpdateRoundCount"), (std::vector<int>{1}));
  EXPECT_EQ(player->RankOffset, 3);
  runtime->Tick();  // ranks are taken once per frame
  EXPECT_EQ(player->Rank, 2);
  EXPECT_EQ(TarnFramework::Core::CacheManager::Default()->GetInt("Rank"), 2) << "stored by OnEnding";
  ASSERT_TRUE(RunUntil([&] { return game.Count("GameWin") > 0; }, 5.0));
  EXPECT_NEAR(game.TimeOf("GameWin") - finished, 3.5, 0.05);
  EXPECT_EQ(game.Count("GameWin"), 1);
  runtime->RunSeconds(3.0);
  // Slots are handed out in order of arrival, so the rival stands on slot 0 and the player on slot
  // 1.
  EXPECT_LT(glm::distance(rival->transform().position(), over->pos[0]->position()), 1.0f);
  EXPECT_LT(glm::distance(player->transform().position(), over->pos[1]->position()), 1.0f);
}

TEST_F(RaceTriggerTest, ResetTriggerPutsThePlayerOnItsResetPointOrAtTheStartOfTheRoad) {
  struct Case {
    float distance;
    float expectedZ;  // the test road runs along +Z here; its first reset point is at z = 100
  };
  // A negative distance sends the motorbike to the road's reset point at z = 100, while a distance
  // of 0 is taken as a place on the road and means its start.
  for (const Case c : {Case{-1.0f, 100.0f}, Case{0.0f, 0.0f}}) {
    SCOPED_TRACE(testing::Message() << "distance " << c.distance);
    // The framework has already run SetUp for the first case, so each case tears that down and
    // starts a new runtime. The framework's own TearDown then closes the last one. Object pointers
    // from an earlier case are dead until BuildRace sets them again.
    TearDown();
    SetUp();
    RoadTrigger_DriveEvent_ResetTrigger* reset = nullptr;
    BuildRace(1, 0, 1.0f, [&] {
      reset = Add<RoadTrigger_DriveEvent_ResetTrigger>(Across("Reset", 150.0f),
                                                       [&](auto& t) { t.distance = c.distance; });
    });
    Hold();
    manager->_GameBegin(false);
    ASSERT_TRUE(RunUntil([&] { return player->ResetTimes > 0; }, 20.0)) << "reaches the trigger";
    EXPECT_EQ(player->status, Moto::MotoUserStatus::Logic);
    EXPECT_NEAR(player->transform().position().z, c.expectedZ, 1.5f);
    EXPECT_NEAR(player->fixHor, 0.05f, 1e-4f);
    // The trigger stands at 150 m, so a distance below 140 m shows that the motorbike's progress
    // along the road was set back together with its position.
    EXPECT_LT(player->distance(), 140.0f);
    // The trigger is again about 50 m or more ahead, so a second reset within this half second
    // would come from the remaining body colliders rather than from a new approach.
    runtime->RunSeconds(0.5);
    EXPECT_EQ(player->ResetTimes, 1)
        << "the first body collider in takes the motorbike away before the others";
  }
}

TEST_F(RaceTriggerTest, GravityTriggerDecidesWhetherALiftedMotorbikeFalls) {
  struct Case {
    bool simulate;
  };
  float drop[2] = {0.0f, 0.0f};
  for (const Case c : {Case{false}, Case{true}}) {
    SCOPED_TRACE(testing::Message() << "simulation " << c.simulate);
    TearDown();
    SetUp();
    BuildRace(1, 0, 1.0f, [&] {
      Add<RoadTrigger_DriveEvent_ChangeGravity>(Across("Gravity", 120.0f, 40.0f),
                                                [&](auto& t) { t.isSimulationGravity = c.simulate; });
    });
    Hold();
    manager->_GameBegin(false);
    // The volume covers about 119 to 121 m, so at 124 m the motorbike has passed through it and
    // the setting must have been made.
    ASSERT_TRUE(RunUntil([&] { return player->distance() > 124.0f; }, 20.0));
    EXPECT_EQ(player->driveControl->isSimulationGravity, c.simulate);
    auto height = [&] {
      // Height is taken above the nearest point of the road, because the motorbike keeps riding
      // while it falls and the road's own height may change under it.
      const engine::SplineSample s = road->spline().Project(player->transform().position());
      return player->transform().position().y - s.position.y;
    };
    player->transform().SetPosition(player->transform().position() + Vector3(0.0f, 6.0f, 0.0f));
    runtime->Tick();
    // The lifted height is read one tick after the move, so the drop covers only the half second
    // that follows. From rest, 9.81 m/s² gives about 1.2 m in that time; the 2 m asked for below
    // needs a stronger pull.
    const float lifted = height();
    runtime->RunSeconds(0.5);
    // The drops are stored by case, index 0 without and 1 with simulated gravity, and compared
    // after the loop because each case has its own runtime.
    drop[c.simulate ? 1 : 0] = lifted - height();
  }
  EXPECT_LT(drop[0], 1.0f) << "only the speed's downforce pulls without the simulated gravity";
  EXPECT_GT(drop[1], 2.0f) << "falls under the simulated gravity";
}

TEST_F(RaceTriggerTest, BossLevelWaitsForTheFiguresCountdownAndStartsEveryRiderAtItsEnd) {
  engine::GameObject* figure = nullptr;
  BuildRace(3, 2, 1.0f, [&] {
    // The figure is made inside the callback so that it exists when the manager wakes. The test
    // never hands it over, which makes the later check on `bossGirl` prove that the manager finds
    // it.
    figure = engine::Resources::Instantiate(engine::Resources::LoadPrefab("Level/Props/BossGirl"));
    ASSERT_NE(figure, nullptr);
    figure->transform().SetPosition(At(80.0f).position + At(80.0f).right * 8.0f);
  });
  ASSERT_NE(figure, nullptr);
  EXPECT_EQ(manager->bossGirl, figure->GetComponent<PropTrigger_BossGirl>());
  BusSpy ui(NotifyType::Msg_GameUiCmd);
  BusSpy game(NotifyType::Msg_GameCmd);
  Hold();
  // Unlike the other race tests, this one does not call _GameBegin; with the figure present,
  // GameBegin returns false and the riders must wait for the countdown.
  EXPECT_FALSE(manager->GameBegin());
  runtime->RunSeconds(3.0);
  EXPECT_EQ(ui.Ints("CountDown"), (std::vector<int>{3, 2, 1}));
  // After 3, 2, 1 the riders are still held in Idle; the 0 one second later is what moves all of
  // them, player and rivals, to Logic.
  for (Moto::MotoUserControl* d : manager->drivers) EXPECT_EQ(d->status, Moto::MotoUserStatus::Idle);
  runtime->RunSeconds(1.0);
  EXPECT_EQ(ui.Ints("CountDown"), (std::vector<int>{3, 2, 1, 0}));
  for (Moto::MotoUserControl* d : manager->drivers) EXPECT_EQ(d->status, Moto::MotoUserStatus::Logic);
  EXPECT_EQ(manager->status, 1);
  ASSERT_EQ(game.Count("ShowUI"), 1);
  // The last UI record is the 0 of the countdown, so equal times mean that ShowUI was posted in
  // the same frame and not one later.
  EXPECT_EQ(game.TimeOf("ShowUI"), ui.records.back().time) << "released at the 0";
  EXPECT_TRUE(figure->activeSelf());
  runtime->RunSeconds(3.0);
  EXPECT_FALSE(figure->activeSelf());
}

}  // namespace
}  // namespace RaceGame::Trigger::test
