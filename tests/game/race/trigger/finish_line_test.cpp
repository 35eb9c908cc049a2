// The finish line and the ending on floating test motorbikes: lap counting by body-collider
// crossings, parking slots and rank bonuses, the ground ray that sets the slots down, and the
// ending's closing sequence up to "GameWin".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/spline/spline_computer.h"
#include "game/race/trigger/road_trigger_drive_event_driver_over.h"
#include "game/race/trigger/road_trigger_ending_event.h"
#include "trigger_test_support.h"

namespace RaceGame::Trigger::test {
namespace {

/// Stands in for the race camera rig: records what it is told to follow.
class RigProbe final : public engine::Component, public Flow::IRaceCameraRig {
 public:
  // A null target is a meaningful order here, so the call is recorded separately: `target` starts
  // as null and could not show by itself that SetTarget was called.
  void SetTarget(engine::Transform* _target) override {
    ++calls;
    told = true;
    target = _target;
  }
  void FixedLogic(const Vector3&) override {}
  int calls = 0;
  bool told = false;
  engine::Transform* target = nullptr;
};

// BuildFinish fills the raw pointers below with objects made in the runtime. They stay usable
// until a test destroys those objects, and a second BuildFinish overwrites them.
class FinishLineTest : public TriggerTest {
 protected:
  /// A finish line at the origin facing +Z with `slots` parking slots 10 m beyond it, and an
  /// ending with a camera, a closing pose and a rig; laps as given.
  void BuildFinish(int laps, int slots) {
    engine::GameObject* endingObject = runtime->CreateGameObject("Ending");
    finishObject = Volume("Finish", Vector3(0.0f), Vector3(30.0f, 10.0f, 2.0f));
    // The line hangs under the ending and the slots hang under the line, so placing the ending
    // carries the whole finish along, and moving the line alone still takes the slots with it.
    finishObject->transform().SetParent(&endingObject->transform(), false);
    over = Add<RoadTrigger_DriveEvent_DriverOver>(finishObject, [&](RoadTrigger_DriveEvent_DriverOver& o) {
      for (int i = 0; i < slots; ++i) {
        engine::GameObject* slot =
            runtime->CreateGameObject("Slot" + std::to_string(i), &finishObject->transform());
        // Slots stand in rows of four: `i % 4` gives x of -6, -2, 2 and 6, and the integer
        // division `i / 4` steps 4 m further per row. Slot 5 gets x = -6 + 4 * 1 = -2 and z = 10 +
        // 4 * 1 = 14.
        slot->transform().SetLocalPosition(Vector3(-6.0f + 4.0f * static_cast<float>(i % 4), 0.0f,
                                                   10.0f + 4.0f * static_cast<float>(i / 4)));
        o.pos.emplace_back(&slot->transform());
      }
    });
    cameraObject = runtime->CreateGameObject("Camera");
    cameraObject->transform().SetPosition(Vector3(0.0f, 5.0f, -20.0f));
    closing = runtime->CreateGameObject("CameraTarget");
    closing->transform().SetPosition(Vector3(30.0f, 8.0f, 20.0f));
    closing->transform().SetEulerAngles(Vector3(10.0f, -90.0f, 0.0f));
    rig = runtime->CreateGameObject("AutoCam")->AddComponent<RigProbe>();
    ending = Add<RoadTrigger_EndingEvent>(endingObject, [&](RoadTrigger_EndingEvent& e) {
      e.driveOver = over;
      e.camera = &cameraObject->transform();
      e.cameraTarget = &closing->transform();
      e.autoCam = rig;
    });
    // Init turns laps into collider counts, three per lap, so 1 lap gives a RoundCount of 3 and 3
    // laps give 9. It also casts the ground ray, so ground that the slots should stand on has to
    // exist before BuildFinish is called.
    over->Init(Vector3(0.0f), engine::Quaternion(1.0f, 0.0f, 0.0f, 0.0f), laps);
    // The link is made by hand because the fixture does not run the ending's own Init, which would
    // otherwise set it.
    over->endingEvent = ending;
  }
  /// A floating motorbike already racing.
  Moto::MotoUserControl* Racer(bool player, float x) {
    // At y = 100 the motorbike is far above the 10 m tall finish volume, so nothing is counted
    // until a test moves it there. Tests with several motorbikes pass different x values to keep
    // them apart.
    Moto::MotoUserControl* m = Moto(player, Vector3(x, 100.0f, 0.0f));
    // The finish line counts motorbikes in Logic; with None or Idle the crossings below would
    // leave RoundCount at 0.
    m->status = Moto::MotoUserStatus::Logic;
    return m;
  }
  // A crossing takes three body colliders through the line and so adds 3 to RoundCount: two
  // crossings give 6.
  void Cross(Moto::MotoUserControl* m) { PassThrough(m->gameObject(), Vector3(0.0f)); }

  engine::GameObject* finishObject = nullptr;
  engine::GameObject* cameraObject = nullptr;
  engine::GameObject* closing = nullptr;
  RigProbe* rig = nullptr;
  RoadTrigger_DriveEvent_DriverOver* over = nullptr;
  RoadTrigger_EndingEvent* ending = nullptr;
};

// One placement on the line is enough for a one-lap race, because the three body colliders supply
// the three counts that RoundCount asks for. The finish then ends the drive, hands out the bonus
// and takes slot 0.
TEST_F(FinishLineTest, OneLapRaceFinishesOnTheThirdCountOfTheSinglePassage) {
  BuildFinish(1, 8);
  EXPECT_EQ(over->RoundCount, 3);
  BusSpy game(NotifyType::Msg_GameCmd);
  Moto::MotoUserControl* player = Racer(true, 0.0f);
  Place(player->gameObject(), Vector3(0.0f));
  EXPECT_EQ(player->RoundCount, 3) << "one count per body collider";
  EXPECT_EQ(game.Ints("UpdateRoundCount"), (std::vector<int>{1}));
  EXPECT_EQ(player->status, Moto::MotoUserStatus::None);
  EXPECT_TRUE(player->IsDriveEnded());
  // The bonus is the number of slots less the finishers already in: 8 - 0 = 8 for the first one.
  // `id` then moves to 1, which is the slot the next finisher would get.
  EXPECT_EQ(player->RankOffset, 8);
  EXPECT_EQ(over->id, 1);
  runtime->RunSeconds(3.0);
  EXPECT_LT(glm::distance(player->transform().position(), over->pos[0]->position()), 0.5f)
      << "drove to the first parking slot";
}

TEST_F(FinishLineTest, ThreeLapRaceCountsEachLapForThePlayerAndFinishesOnTheNinthCount) {
  BuildFinish(3, 8);
  EXPECT_EQ(over->RoundCount, 9);
  BusSpy game(NotifyType::Msg_GameCmd);
  Moto::MotoUserControl* player = Racer(true, 100.0f);
  Cross(player);
  Cross(player);
  // Six of nine counts are in, so the motorbike must still be racing and `id` must not have moved;
  // a slot is taken at the finish, not at each lap.
  EXPECT_EQ(player->RoundCount, 6);
  EXPECT_EQ(player->status, Moto::MotoUserStatus::Logic) << "two laps done, still racing";
  EXPECT_EQ(over->id, 0);
  Cross(player);
  EXPECT_EQ(player->RoundCount, 9);
  // Nine collider counts lead to three posts, one per completed lap, carrying the lap number
  // rather than the raw count.
  EXPECT_EQ(game.Ints("UpdateRoundCount"), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(player->status, Moto::MotoUserStatus::None);
  EXPECT_EQ(over->id, 1);
}

TEST_F(FinishLineTest, MotorbikesThatAreNotRacingDoNotCountTheirCrossing) {
  BuildFinish(1, 8);
  BusSpy game(NotifyType::Msg_GameCmd);
  for (Moto::MotoUserStatus s : {Moto::MotoUserStatus::None, Moto::MotoUserStatus::Idle}) {
    // A new motorbike is made for each status, so a count left over from the first pass cannot
    // hide a failure in the second.
    Moto::MotoUserControl* player = Racer(true, 100.0f);
    player->status = s;  // fallen or waiting for a reset / held on the grid
    Cross(player);
    EXPECT_EQ(player->RoundCount, 0);
    // The status has to survive the crossing as well: a finish would have set it to None, which
    // the Idle case would reveal.
    EXPECT_EQ(player->status, s);
  }
  EXPECT_EQ(over->id, 0);
  EXPECT_EQ(game.Count("UpdateRoundCount"), 0);
}

// Three motorbikes cover the ranking: a finished rival with bonus 8, the player finishing next
// with 8 - 1 = 7, and one still racing that is a single count short. percentForRank must fall in
// that order, so a later finisher cannot pass an earlier one.
TEST_F(FinishLineTest, FirstFinisherGetsTheWholeBonusAndARivalAheadKeepsThePlayerSecond) {
  BuildFinish(1, 8);
  BusSpy game(NotifyType::Msg_GameCmd);
  Moto::MotoUserControl* rival = Racer(false, 100.0f);
  Moto::MotoUserControl* player = Racer(true, 150.0f);
  Moto::MotoUserControl* racing = Racer(false, 200.0f);
  racing->RoundCount = 2;  // two body colliders over the line, the third not yet
  Cross(rival);
  EXPECT_EQ(rival->RankOffset, 8);
  EXPECT_EQ(game.Count("UpdateRoundCount"), 0) << "only the player's laps are shown";
  // Five seconds is longer than the 3.5 s between a player's finish and GameWin, so a closing
  // sequence wrongly begun by the rival would have posted by now.
  runtime->RunSeconds(5.0);
  EXPECT_EQ(game.Count("GameWin"), 0) << "a rival's finish ends nothing";
  Cross(player);
  EXPECT_EQ(player->RankOffset, 7);
  EXPECT_GT(rival->percentForRank(), player->percentForRank());
  EXPECT_GT(player->percentForRank(), racing->percentForRank());
}

// With 1 slot the rival gets bonus 1 and the player 0; with 0 slots they get 0 and -1. The bonus
// may thus reach zero or go below it, and the order still holds because it drops by one per
// finisher.
TEST_F(FinishLineTest, FinishersBeyondTheParkingSlotsStopWhereTheyAreAndKeepTheirOrder) {
  for (int slots : {1, 0}) {
    SCOPED_TRACE(testing::Message() << slots << " slots");
    BuildFinish(1, slots);
    BusSpy game(NotifyType::Msg_GameCmd);
    engine::LogCapture log;
    Moto::MotoUserControl* rival = Racer(false, 100.0f);
    Moto::MotoUserControl* player = Racer(true, 150.0f);
    Cross(rival);
    EXPECT_EQ(rival->RankOffset, slots);
    // Place leaves the motorbike standing on the line, where Cross would take it through. The
    // position read next is therefore the one at which it finished, and it must not move from
    // there without a slot.
    Place(player->gameObject(), Vector3(0.0f));
    const Vector3 stopped = player->transform().position();
    EXPECT_EQ(player->status, Moto::MotoUserStatus::None);
    EXPECT_EQ(player->RankOffset, slots - 1);
    EXPECT_EQ(over->id, 2);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "field pos"));
    runtime->RunSeconds(4.0);
    EXPECT_LT(glm::distance(player->transform().position(), stopped), 0.01f);
    EXPECT_EQ(game.Count("GameWin"), 1) << "the race still ends";
    EXPECT_GT(rival->percentForRank(), player->percentForRank());
    // Both passes build their finish at the origin, so the first pass's ending and motorbikes are
    // removed before the second begins.
    runtime->DestroyImmediate(&ending->gameObject());
    runtime->DestroyImmediate(&rival->gameObject());
    runtime->DestroyImmediate(&player->gameObject());
  }
}

TEST_F(FinishLineTest, InitSetsTheSlotsDownOnTheGroundKeepingTheirArrangement) {
  engine::GameObject* ground = runtime->CreateGameObject("Ground");
  ground->transform().SetPosition(Vector3(0.0f, -3.5f, 0.0f));
  ground->AddComponent<engine::BoxCollider>()->SetSize(Vector3(200.0f, 1.0f, 200.0f));  // top at y = -3
  // The volume spans z = 9.5 to 10.5, right where the first row of slots stands at z = 10, so a
  // ray that accepted triggers would meet it.
  Volume("Fireworks", Vector3(0.0f, 0.0f, 10.0f), Vector3(50.0f, 15.0f, 1.0f));  // a trigger is no ground
  BuildFinish(2, 3);
  const Vector3 a = over->pos[0]->position();
  const Vector3 b = over->pos[1]->position();
  // BuildFinish has already run Init once at y = 0 with the ground in place. This second call
  // raises the line by 1, which shows that the slots are set down again instead of keeping the
  // offset.
  over->Init(Vector3(0.0f, 1.0f, 0.0f), engine::Quaternion(1.0f, 0.0f, 0.0f, 0.0f), 2);
  EXPECT_EQ(over->RoundCount, 6);
  EXPECT_NEAR(finishObject->transform().position().y, 1.0f, 1e-5f);
  // The finish line moved the slots up by 1; the ray then sets the first one on the ground.
  EXPECT_NEAR(over->pos[0]->position().y, -3.0f, 1e-3f);
  EXPECT_NEAR(over->pos[0]->position().x, a.x, 1e-3f);
  // The slots must shift as one group: the step from slot 0 to slot 1 stays b - a, 4 m along x,
  // instead of each slot finding its own height.
  EXPECT_NEAR(glm::distance(over->pos[1]->position() - over->pos[0]->position(), b - a), 0.0f, 1e-3f);

  runtime->DestroyImmediate(ground);
  // The position is the same as in the previous call, so the line itself does not move the slots.
  // With the ground gone the ray has nothing to hit, and the height of -3 has to remain.
  over->Init(Vector3(0.0f, 1.0f, 0.0f), engine::Quaternion(1.0f, 0.0f, 0.0f, 0.0f), 1);
  EXPECT_NEAR(over->pos[0]->position().y, -3.0f, 1e-3f) << "without a hit the slots stay";
}

TEST_F(FinishLineTest, SortOrdersSlotsFrontRowFirstThenLeftToRight) {
  // Zero slots leave `pos` empty, so Sort sees just the four transforms added below, in a
  // deliberately mixed order.
  BuildFinish(1, 0);
  const Vector3 locals[] = {{2, 0, 10}, {-2, 0, 14}, {-2, 0, 10}, {2, 0, 14}};
  std::vector<engine::Transform*> made;
  for (const Vector3& p : locals) {
    engine::GameObject* s = runtime->CreateGameObject("S", &finishObject->transform());
    s->transform().SetLocalPosition(p);
    over->pos.emplace_back(&s->transform());
    made.push_back(&s->transform());
  }
  over->Sort();
  ASSERT_EQ(over->pos.size(), 4u);
  // Larger local z comes first and smaller x breaks the tie: (-2, 14), (2, 14), (-2, 10), (2, 10),
  // which are entries 1, 3, 2 and 0 of `locals`.
  EXPECT_EQ(over->pos[0].Get(), made[1]);
  EXPECT_EQ(over->pos[1].Get(), made[3]);
  EXPECT_EQ(over->pos[2].Get(), made[2]);
  EXPECT_EQ(over->pos[3].Get(), made[0]);
}

TEST_F(FinishLineTest, EndingInitStandsOnTheRoadAndPlacesItsFinishLine) {
  engine::GameObject* roadObject = runtime->CreateGameObject("Road");
  auto* road = roadObject->AddComponent<engine::SplineComputer>();
  // The road runs diagonally, so the check on `forward` cannot pass with an ending that kept its
  // starting direction along +Z.
  ASSERT_TRUE(road->SetPoints({{Vector3(0.0f), 0.0f}, {Vector3(100.0f, 0.0f, 100.0f), 0.0f}}, false));
  BuildFinish(1, 2);
  // BuildFinish set this link, so it is cleared to prove that the ending's Init restores it.
  over->endingEvent = nullptr;
  ending->Init(road, 0.5f, 3);
  const engine::SplineSample s = road->spline().Evaluate(0.5f);
  EXPECT_NEAR(glm::distance(ending->transform().position(), s.position), 0.0f, 1e-3f);
  EXPECT_NEAR(glm::distance(ending->transform().forward(), s.forward), 0.0f, 1e-3f);
  EXPECT_NEAR(glm::distance(over->transform().position(), s.position), 0.0f, 1e-3f);
  EXPECT_EQ(over->RoundCount, 9);
  EXPECT_EQ(over->endingEvent.Get(), ending);
  EXPECT_EQ(ending->spline.Get(), road);
}

TEST_F(FinishLineTest, PlayerFinishStopsTheRigGlidesTheCameraAndPostsGameWinAfterThreeAndAHalfSeconds) {
  BuildFinish(1, 8);
  BusSpy game(NotifyType::Msg_GameCmd);
  Moto::MotoUserControl* player = Racer(true, 100.0f);
  player->gameObject().transform().SetPosition(Vector3(0.0f));
  // Step by step to the finish, so the time of the crossing is known to the frame.
  while (player->status == Moto::MotoUserStatus::Logic && engine::Time::GameTime() < 5.0) runtime->Tick();
  const double finished = engine::Time::GameTime();
  ASSERT_EQ(player->status, Moto::MotoUserStatus::None);
  EXPECT_EQ(rig->calls, 1);
  EXPECT_TRUE(rig->told);
  EXPECT_EQ(rig->target, nullptr) << "told to follow nobody";
  // The two runs bracket the 3.5 s delay: no post after 3.3 s, one after 3.7 s. The camera is
  // compared after the second run, when its glide must be over.
  runtime->RunSeconds(3.3);
  EXPECT_EQ(game.Count("GameWin"), 0);
  runtime->RunSeconds(0.4);
  ASSERT_EQ(game.Count("GameWin"), 1);
  EXPECT_NEAR(game.TimeOf("GameWin") - finished, 3.5, 0.05);
  EXPECT_NEAR(glm::distance(cameraObject->transform().position(), closing->transform().position()), 0.0f,
              1e-3f);
  const engine::Quaternion q = cameraObject->transform().rotation();
  // A quaternion and its negative describe the same rotation, so the absolute value of the dot
  // product is compared with 1.
  EXPECT_NEAR(std::fabs(glm::dot(q, closing->transform().rotation())), 1.0f, 1e-4f);
}

TEST_F(FinishLineTest, EndingWithoutACameraStillPostsGameWinOnTime) {
  BuildFinish(1, 8);
  ending->camera = nullptr;
  BusSpy game(NotifyType::Msg_GameCmd);
  engine::LogCapture log;
  // OnEnd is called directly, without a motorbike, so the delay is measured from this call. The
  // error about the camera must be logged during the call itself, as no time has passed when it is
  // checked.
  ending->OnEnd();
  const double ended = engine::Time::GameTime();
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "camera"));
  runtime->RunSeconds(4.0);
  ASSERT_EQ(game.Count("GameWin"), 1);
  EXPECT_NEAR(game.TimeOf("GameWin") - ended, 3.5, 0.05);
}

}  // namespace
}  // namespace RaceGame::Trigger::test
