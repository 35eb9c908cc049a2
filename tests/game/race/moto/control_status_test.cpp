// The motorbike control's status cycle on the test road: held Idle on the grid, racing after the
// start, down after a crash on an obstacle and back at the right reset point 1.4 s later, off for
// good after the finish; stalls and falls caught by the stuck check.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/render/particle_system.h"
#include "game/race/moto/agent_effect_control.h"
#include "tests/game/race/moto/control_test_support.h"

namespace RaceGame::Moto::test {
namespace {

using engine::Vector3;

// Rides motorbikes along the test road and follows their status through start, crash, re-entry and
// finish. Each test loads the road, spawns riders held Idle, calls Begin to set them racing, and
// then runs frames or physics steps until the status it waits for appears. The race component
// ticks the riders and the reset queue during those frames, while several tests call StuckCheck or
// the collision hook directly to fix the exact moment. LoadRoad must come before everything else,
// since the helpers use the road and its reset points.
class ControlStatusTest : public ControlTest {
 protected:
  /// The authored reset point at about `distance` metres, or nullptr.
  Road::ResetPoint* PointNear(float distance) {
    // percent is a share of the road's length, so it is multiplied by the length to get metres.
    // The pointer leads into the points vector and is lost once that vector is cleared or grows.
    for (Road::ResetPoint& p : resets->points)
      if (std::fabs(p.percent * road->Length() - distance) < 1.0f) return &p;
    return nullptr;
  }
  /// A crash-fire particle system under an effect control in a child of `rider`.
  engine::GameObject* AddFire(MotoUserControl& rider) {
    engine::GameObject* fx = runtime->CreateGameObject("Effects", &rider.transform());
    auto* effects = fx->AddComponent<AgentEffectControl>();
    engine::GameObject* fire = runtime->CreateGameObject("Fire", &fx->transform());
    effects->fire = fire->AddComponent<engine::ParticleSystem>();
    // The fire starts switched off, so finding it active after a crash proves that the crash lit
    // it.
    fire->SetActive(false);
    rider.effectControl = effects;
    return fire;
  }
};

TEST_F(ControlStatusTest, IdleOnTheGridThenRacingAfterTheStart) {
  LoadRoad();
  TestRider* rider = Spawn<TestRider>("P", 20.0f, 0.0f, true);
  ASSERT_NE(rider, nullptr);
  EXPECT_TRUE(rider->isPlayer);
  EXPECT_EQ(rider->status, MotoUserStatus::Idle);
  // The throttle is already on while the motorbike is Idle, so it is the status that keeps it in
  // place and not a missing input.
  rider->v = 1.0f;
  RunSteps(50);
  EXPECT_EQ(rider->inputSteps, 0) << "an Idle motorbike reads no input";
  EXPECT_NEAR(rider->distance(), 20.0f, 0.5f) << "held by the hand brake";
  EXPECT_FLOAT_EQ(rider->driveControl->HandBreak(), 1.0f);

  rider->Begin();
  EXPECT_EQ(rider->status, MotoUserStatus::Logic);
  RunSteps(100);
  // The race calls FixedLogic once in every physics step and a racing rider reads its input each
  // time, so 100 steps, 2 s at 0.02, give exactly 100 reads.
  EXPECT_EQ(rider->inputSteps, 100);
  EXPECT_GT(rider->distance(), 40.0f) << "racing under full throttle";
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(ControlStatusTest, ACrashAboveThirtyComesBackAtTheResetPointAfterOnePointFourSeconds) {
  LoadRoad();
  // The test road's reset points lie every 200 m from 100 m on; the wall stands at 250 m.
  Road::ResetPoint* at100 = PointNear(100.0f);
  ASSERT_NE(at100, nullptr);
  ASSERT_NE(PointNear(300.0f), nullptr);
  // Both offsets are set to something other than zero, so a re-entry that ignored either of them
  // would miss the expected position below.
  at100->hor = 1.0f;
  at100->ver = 0.5f;
  const Road::ResetPoint before = *at100;
  AddObstacle(250.0f);
  TestRider* rider = Spawn<TestRider>("P", 20.0f, 0.0f, true);
  ASSERT_NE(rider, nullptr);
  auto* actor = rider->gameObject().AddComponent<RecordingActor>();
  rider->poolNode = actor;
  engine::GameObject* fire = AddFire(*rider);
  rider->Begin();
  rider->v = 1.0f;

  float crashSpeed = 0.0f;
  ASSERT_TRUE(RunUntil(
      [&] {
        // The speed is noted before the status is tested, so when the wait ends it holds the value
        // from the very frame in which the rider went down.
        crashSpeed = rider->driveControl->LastSpeed;
        return rider->status == MotoUserStatus::None;
      },
      15.0))
      << "the motorbike reaches the wall";
  const double crashedAt = engine::Time::GameTime();
  EXPECT_GT(crashSpeed, MotoUserControl::kCrashSpeed);
  EXPECT_EQ(rider->obstacleHits, 1);
  EXPECT_TRUE(rider->driveControl->m_Rigidbody->useGravity()) << "the fallen motorbike falls under gravity";
  EXPECT_TRUE(fire->activeSelf()) << "the crash fire shows";
  // The re-entry point is chosen from this distance. With the wall at 250 it must lie just short
  // of it, which leaves the point at 100 behind the rider and the one at 300 ahead.
  const float grounded = rider->driveControl->GroundDistance;
  EXPECT_GT(grounded, 230.0f);
  EXPECT_LT(grounded, 250.0f);
  const int resetsBefore = rider->ResetTimes;

  ASSERT_TRUE(RunUntil([&] { return rider->status == MotoUserStatus::Logic; }, 3.0));
  // Resets run on frames, so the delay may overshoot by up to one frame of 1/60 s: anything from
  // 1.4 to about 1.417 s passes. The 1e-6 allows for rounding.
  const double elapsed = engine::Time::GameTime() - crashedAt;
  EXPECT_GE(elapsed, 1.4 - 1e-6);
  EXPECT_LE(elapsed, 1.4 + 1.0 / 60.0 + 1e-6) << "re-entry on the first frame after 1.4 s";

  // The last reset point behind the last grounded distance: at 100, not 300.
  const float length = road->Length();
  EXPECT_NEAR(rider->distance(), before.percent * length, 1e-3f);
  // The follower's target has moved to the re-entry point by now, and its right direction is the
  // one along which the sideways offset is laid.
  const engine::Transform& target = *rider->wayPointBySpline->PointTarget;
  // With hor 1 and ver 0.5 this is the point raised by 0.5 along its own up direction and shifted
  // by 1 along the target's right.
  const Vector3 expected =
      before.position + before.rotation * Vector3(0.0f, before.ver, 0.0f) + target.right() * before.hor;
  EXPECT_LT(glm::distance(rider->transform().position(), expected), 1e-3f);
  EXPECT_FLOAT_EQ(rider->fixHor, before.hor);
  EXPECT_FALSE(rider->driveControl->m_Rigidbody->useGravity()) << "the drive model's gravity again";
  EXPECT_TRUE(rider->driveControl->isSimulationGravity);
  EXPECT_EQ(rider->ResetTimes, resetsBefore + 1);
  EXPECT_EQ(actor->rebinds, 1) << "the race actor puts the rider back";
  EXPECT_FALSE(fire->activeSelf()) << "the crash fire goes out";
  // The rider has only just been placed and has not ridden 7.5 m away, so its spot is still held.
  ASSERT_EQ(queue->queue.size(), 1u);
  EXPECT_FLOAT_EQ(queue->queue[0]->distance, before.percent * length);
}

TEST_F(ControlStatusTest, WithoutResetPointsACrashReEntersEightyBehindTheLastGround) {
  LoadRoad();
  // With no points left, the re-entry is counted back from the last grounded distance: a rider
  // last on the ground at 145 would return at 65.
  resets->points.clear();
  AddObstacle(150.0f);
  TestRider* rider = Spawn<TestRider>("P", 20.0f, 0.0f, true);
  ASSERT_NE(rider, nullptr);
  rider->Begin();
  rider->v = 1.0f;
  ASSERT_TRUE(RunUntil([&] { return rider->status == MotoUserStatus::None; }, 15.0));
  const float grounded = rider->driveControl->GroundDistance;
  ASSERT_TRUE(RunUntil([&] { return rider->status == MotoUserStatus::Logic; }, 3.0));
  EXPECT_NEAR(rider->distance(), grounded - 80.0f, 1e-3f);
  // No sideways offset is authored here, and the control uses 0.05 in place of zero.
  EXPECT_NEAR(rider->fixHor, 0.05f, 1e-6f);
}

TEST_F(ControlStatusTest, CrashesAtOneSpotQueueEachLaterRiderEightBehindTheOneBefore) {
  LoadRoad();
  ASSERT_NE(PointNear(100.0f), nullptr);
  // The point is copied, so the expected values below do not depend on the live list.
  const Road::ResetPoint spot = *PointNear(100.0f);
  AddObstacle(250.0f);
  std::vector<TestRider*> riders;
  // The three start side by side at 20 m and meet the same wall, which is 14 m wide, so they all
  // fall back to the same reset point.
  for (const float hor : {-2.5f, 0.0f, 2.5f}) {
    riders.push_back(Spawn<TestRider>("R" + std::to_string(riders.size()), 20.0f, hor));
    ASSERT_NE(riders.back(), nullptr);
    riders.back()->Begin();
    riders.back()->v = 1.0f;
  }
  const auto all = [&](MotoUserStatus s) {
    return std::all_of(riders.begin(), riders.end(), [&](TestRider* r) { return r->status == s; });
  };
  // All three must be down in the same frame. As a fallen rider returns after 1.4 s, this holds
  // only because they crash within that time of each other.
  ASSERT_TRUE(RunUntil([&] { return all(MotoUserStatus::None); }, 15.0));
  ASSERT_TRUE(RunUntil([&] { return all(MotoUserStatus::Logic); }, 3.0));

  // The first back takes the spot, the second is put 8 behind it and the third 8 behind the second,
  // not on top of it.
  const float at = spot.percent * road->Length();
  std::vector<float> placed;
  for (TestRider* r : riders) placed.push_back(r->distance());
  // Which rider returns first is not fixed, so the distances are sorted. They rise, so the last is
  // the first rider back: for a spot at 100 they read 84, 92, 100.
  std::sort(placed.begin(), placed.end());
  EXPECT_NEAR(placed[2], at, 1e-3f);
  EXPECT_NEAR(placed[1], at - 8.0f, 1e-3f);
  EXPECT_NEAR(placed[0], at - 16.0f, 1e-3f);
  ASSERT_EQ(queue->queue.size(), 3u);
  EXPECT_NEAR(queue->queue[1]->distance, at - 8.0f, 1e-3f);
  EXPECT_NEAR(queue->queue[2]->distance, at - 16.0f, 1e-3f);

  // Once all have ridden on more than 7.5, their spots are free and the next re-entry at the spot
  // takes the spot itself.
  for (TestRider* r : riders) r->v = 1.0f;
  ASSERT_TRUE(RunUntil([&] { return queue->queue.empty(); }, 5.0));
  riders[0]->SetPositionBySpline(at, spot.hor, spot.position + spot.rotation * Vector3(0.0f, spot.ver, 0.0f));
  EXPECT_NEAR(riders[0]->distance(), at, 1e-3f);
}

TEST_F(ControlStatusTest, AHitAtThirtyOrBelowLeavesTheRiderOn) {
  LoadRoad();
  TestRider* rider = Spawn<TestRider>("P", 100.0f, 0.0f, true);
  ASSERT_NE(rider, nullptr);
  rider->Begin();
  // The wall stands 200 m ahead of the rider and no frames are run, so the only hits are the ones
  // reported by hand below.
  engine::GameObject* wall = AddObstacle(300.0f);
  auto* collider = wall->GetComponent<engine::BoxCollider>();
  struct Case {
    float speed;
    MotoUserStatus status;
    bool crashed;
  };
  // Exactly 30 leaves the rider on and 30.01 brings it down, so the limit itself does not count as
  // a crash. The case at 31 shows that an Idle rider is not brought down at any such speed.
  for (const Case c : {Case{30.0f, MotoUserStatus::Logic, false}, Case{29.0f, MotoUserStatus::Logic, false},
                       Case{31.0f, MotoUserStatus::Idle, false}, Case{30.01f, MotoUserStatus::Logic, true}}) {
    rider->status = c.status;
    rider->driveControl->LastSpeed = c.speed;
    // The counter runs on through all cases, so each one compares the difference and not the
    // total.
    const int hits = rider->obstacleHits;
    rider->OnObstacleCollider(collider, rider->transform().position());
    EXPECT_EQ(rider->obstacleHits - hits, c.crashed ? 1 : 0) << "speed " << c.speed;
    EXPECT_EQ(rider->status, c.crashed ? MotoUserStatus::None : c.status) << "speed " << c.speed;
  }
}

TEST_F(ControlStatusTest, AStalledRiderIsResetAfterATenthOfASecond) {
  LoadRoad();
  TestRider* rider = Spawn<TestRider>("P", 100.0f, 0.0f, true);
  ASSERT_NE(rider, nullptr);
  rider->Begin();
  rider->LockRigidbody();  // throttle on, going nowhere
  rider->v = 1.0f;
  RunSteps(5);
  rider->StuckCheck();  // first sample with the throttle on: not yet a stall
  EXPECT_EQ(rider->status, MotoUserStatus::Logic);
  RunSteps(5);
  rider->StuckCheck();
  EXPECT_EQ(rider->status, MotoUserStatus::None);
  const double at = engine::Time::GameTime();
  ASSERT_TRUE(RunUntil([&] { return rider->status == MotoUserStatus::Logic; }, 1.0));
  // A stall brings the rider back after 0.1 s instead of the 1.4 s of a crash, again with up to
  // one frame on top.
  EXPECT_LE(engine::Time::GameTime() - at, 0.1 + 1.0 / 60.0 + 1e-6);
  EXPECT_EQ(rider->ResetTimes, 1);
}

TEST_F(ControlStatusTest, TheThrottleReleasedAtTheLastSampleIsNoStall) {
  LoadRoad();
  TestRider* rider = Spawn<TestRider>("P", 100.0f, 0.0f, true);
  ASSERT_NE(rider, nullptr);
  rider->Begin();
  rider->LockRigidbody();
  rider->v = 0.0f;
  RunSteps(2);
  rider->StuckCheck();  // sample with the throttle off
  rider->v = 1.0f;
  RunSteps(2);
  // The rider has not moved and the throttle is on now, but it was off at the sample before, so
  // this check only takes a new sample.
  rider->StuckCheck();
  EXPECT_EQ(rider->status, MotoUserStatus::Logic);
  EXPECT_TRUE(rider->stuck_driving) << "the new sample has the throttle on";
  // No step runs between the two checks, so the position is certain to be unchanged.
  rider->StuckCheck();
  EXPECT_EQ(rider->status, MotoUserStatus::None) << "two samples with the throttle on, not moved";
}

TEST_F(ControlStatusTest, AFallIsCaughtButAMotorbikeWithoutVelocityIsNotFalling) {
  LoadRoad();
  TestRider* rider = Spawn<TestRider>("P", 100.0f, 0.0f, true);
  ASSERT_NE(rider, nullptr);
  rider->Begin();
  MotoDriveControl& drive = *rider->driveControl;
  struct Case {
    Vector3 velocity;
    float downV;
    bool fixY;
    bool falls;
  };
  // Only the second case falls: the velocity points about 80 degrees down and downV is 40. Each of
  // the others changes one thing that rules a fall out: no velocity at all, downV of only 20, the
  // height being held by isFixTargetForceY, or a path only about 9 degrees down.
  for (const Case c :
       {Case{Vector3(0.0f), 40.0f, false, false}, Case{Vector3(0.0f, -30.0f, 5.0f), 40.0f, false, true},
        Case{Vector3(0.0f, -30.0f, 5.0f), 20.0f, false, false},
        Case{Vector3(0.0f, -30.0f, 5.0f), 40.0f, true, false},
        Case{Vector3(0.0f, -5.0f, 30.0f), 40.0f, false, false}}) {
    // A fall leaves the status at None, so it is set back each time. Otherwise the cases after the
    // second would still show its result.
    rider->status = MotoUserStatus::Logic;
    rider->fixSensityvity = 0.0f;
    rider->StuckDump();
    drive.GroundNormal = Vector3(0.0f, 1.0f, 0.0f);
    drive.forwardVelocity = c.velocity;
    drive.downV = c.downV;
    drive.isFixTargetForceY = c.fixY;
    // No frame runs between setting the drive values and this check, so the drive control cannot
    // overwrite them first.
    rider->StuckCheck();
    EXPECT_EQ(rider->status == MotoUserStatus::None, c.falls)
        << "velocity " << c.velocity.y << "," << c.velocity.z << " downV " << c.downV;
  }
}

TEST_F(ControlStatusTest, TheFinishHandsTheMotorbikeToARunAndItStaysDown) {
  LoadRoad();
  TestRider* rider = Spawn<TestRider>("P", 100.0f, 0.0f, true);
  ASSERT_NE(rider, nullptr);
  rider->Begin();
  rider->v = 1.0f;
  RunSteps(50);
  engine::GameObject* park = runtime->CreateGameObject("Park");
  park->transform().SetPosition(road->spline().Evaluate(200.0f / road->Length()).position +
                                Vector3(3.0f, 0.5f, 0.0f));
  rider->DriveEnd(&park->transform(), engine::AnimationCurve());
  EXPECT_EQ(rider->status, MotoUserStatus::None);
  EXPECT_TRUE(rider->IsDriveEnded());
  EXPECT_TRUE(rider->driveControl->m_Rigidbody->isKinematic());
  // The run takes distance / speed with the speed held to [35, 100].
  ASSERT_TRUE(RunUntil(
      [&] { return glm::distance(rider->transform().position(), park->transform().position()) < 1e-3f; },
      4.0));
  // The count is taken after the arrival and must stand still from here on, which shows that a
  // finished rider reads no more input.
  const int steps = rider->inputSteps;
  rider->StuckCheck();  // the finish is no stall
  RunSteps(50);
  EXPECT_EQ(rider->status, MotoUserStatus::None);
  EXPECT_EQ(rider->inputSteps, steps);
}

TEST_F(ControlStatusTest, ResetByParamsPlacesAtADistanceOrThroughTheResetPoints) {
  LoadRoad();
  resets->points.clear();
  // This is the only reset point left, so a re-entry through the points can end nowhere but at 80.
  const Road::ResetPoint p = AddResetPoint(80.0f, 1.5f, 0.0f);
  TestRider* rider = Spawn<TestRider>("P", 20.0f, 0.0f, true);
  ASSERT_NE(rider, nullptr);
  rider->Begin();

  rider->ResetByParams(300.0f, 2.0f);
  EXPECT_NEAR(rider->distance(), 300.0f, 1e-3f);
  EXPECT_FLOAT_EQ(rider->fixHor, 2.0f);

  // A negative distance ignores the given offset: the re-entry runs as after a crash.
  rider->driveControl->GroundDistance = 150.0f;
  rider->ResetByParams(-1.0f, 2.0f);
  EXPECT_NEAR(rider->distance(), p.percent * road->Length(), 1e-3f);
  EXPECT_FLOAT_EQ(rider->fixHor, p.hor);
  EXPECT_EQ(rider->status, MotoUserStatus::Logic);
}

TEST_F(ControlStatusTest, SetPositionBySplineWrapsNegativeDistancesAndAvoidsAZeroOffset) {
  LoadRoad();
  TestRider* rider = Spawn<TestRider>("P", 20.0f, 0.0f, true);
  ASSERT_NE(rider, nullptr);
  const float length = road->Length();
  // With a zero vector as the position, the placement is taken from the road itself, as the
  // expected sample below shows. The distance of -100 becomes the road's length less 100.
  rider->SetPositionBySpline(-100.0f, 0.0f, Vector3(0.0f));
  EXPECT_NEAR(rider->distance(), length - 100.0f, 1e-2f);
  EXPECT_FLOAT_EQ(rider->fixHor, 0.05f);
  const engine::SplineSample s = road->spline().Evaluate((length - 100.0f) / length);
  // The sample's offset and the placement's own offset both apply (0.05 each).
  EXPECT_LT(glm::distance(rider->transform().position(), s.position + s.right * 0.1f), 1e-2f);
  // Spawn has already placed the rider on the grid, so a count of one shows that the Idle
  // placement is not counted as a reset.
  EXPECT_EQ(rider->ResetTimes, 1);
  EXPECT_EQ(rider->status, MotoUserStatus::Logic) << "every placement but the grid's races";
}

TEST_F(ControlStatusTest, DestroyingTheControlCancelsItsPendingReset) {
  LoadRoad();
  TestRider* rider = Spawn<TestRider>("P", 100.0f, 0.0f, true);
  ASSERT_NE(rider, nullptr);
  rider->Begin();
  rider->CallReset(0.5f);
  engine::GameObject& go = rider->gameObject();
  // The race keeps plain pointers to its drivers and calls them in every physics step, so the
  // control has to leave the list before it is destroyed.
  race->drivers.clear();
  const Vector3 where = go.transform().position();
  auto* follower = go.GetComponent<Road::WayPointBySpline>();
  // An arbitrary mark: any placement would overwrite it. The follower outlives the control,
  // because only the control component is destroyed and not its object.
  follower->progressDistance = 123.0f;
  runtime->Destroy(rider);
  runtime->Tick();
  EXPECT_EQ(go.GetComponent<TestRider>(), nullptr);
  // 60 steps are 1.2 s, well past the 0.5 s after which the reset would have run.
  RunSteps(60);
  EXPECT_FLOAT_EQ(follower->progressDistance, 123.0f) << "no placement after the control is gone";
  EXPECT_LT(glm::distance(go.transform().position(), where), 5.0f);
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(ControlStatusTest, RealDistanceCountsWholeLapsOfThreeCrossings) {
  LoadRoad();
  TestRider* rider = Spawn<TestRider>("P", 100.0f, 0.0f, true);
  ASSERT_NE(rider, nullptr);
  const float length = road->Length();
  struct Case {
    int rounds;
    int laps;
  };
  // Whole laps are the crossings divided by three with the rest dropped: 5 crossings give 1 lap, 6
  // give 2. The rank value adds every crossing as a full 1 instead, so 5 crossings add 5.
  for (const Case c : {Case{0, 0}, Case{2, 0}, Case{3, 1}, Case{5, 1}, Case{6, 2}}) {
    rider->RoundCount = c.rounds;
    EXPECT_NEAR(rider->realDistance(), 100.0f + length * static_cast<float>(c.laps), 1e-2f) << c.rounds;
    EXPECT_NEAR(rider->percentForRank(), 100.0f / length + static_cast<float>(c.rounds), 1e-5f);
  }
  rider->RankOffset = 4;
  // RoundCount is still 6 from the last case, and the offset of 4 is added on top.
  EXPECT_NEAR(rider->percentForRank(), 100.0f / length + 6.0f + 4.0f, 1e-5f);
}

TEST_F(ControlStatusTest, AModelChangeWaitsUntilTheMotorbikeIsIdle) {
  LoadRoad();
  TestRider* rider = Spawn<TestRider>("P", 100.0f, 0.0f, true);
  ASSERT_NE(rider, nullptr);
  auto* actor = rider->gameObject().AddComponent<RecordingActor>();
  rider->poolNode = actor;
  rider->Begin();
  rider->ChangeMotoBody(2);
  rider->ChangeMotoBody(4);
  // Each SetParams call appends three numbers, and Spawn has already made one, so the size is
  // noted here and compared later.
  const std::size_t paramsBefore = rider->paramsSet.size();
  RunSteps(10);
  EXPECT_EQ(rider->MotoId2Change.size(), 2u) << "not while racing";
  EXPECT_TRUE(actor->rebound.empty());

  // Placing the rider with the status Idle is what lets the waiting model change go through in the
  // next step.
  rider->ResetUserByQueue(100.0f, 0.0f, Vector3(0.0f), MotoUserStatus::Idle);
  RunSteps(1);
  EXPECT_TRUE(rider->MotoId2Change.empty());
  EXPECT_EQ(actor->unbinds, 1);
  // Two ids were queued but the actor is rebound once, with 4. The 2 before it is dropped and its
  // model is never bound.
  ASSERT_EQ(actor->rebound.size(), 1u);
  EXPECT_EQ(actor->rebound[0], 4) << "the last id queued";
  ASSERT_EQ(rider->paramsSet.size(), paramsBefore + 3) << "the new model's parameters are applied";
}

TEST_F(ControlStatusTest, LockAndUnlockTheBody) {
  LoadRoad();
  TestRider* rider = Spawn<TestRider>("P", 100.0f, 0.0f, true);
  ASSERT_NE(rider, nullptr);
  engine::Rigidbody& body = *rider->driveControl->m_Rigidbody;
  // Locking does two things, making the body kinematic and freezing its constraints, and unlocking
  // must undo both or the motorbike could not move again.
  rider->LockRigidbody();
  EXPECT_TRUE(body.isKinematic());
  EXPECT_EQ(body.constraints(), engine::RigidbodyConstraints::FreezeAll);
  rider->UnlcokRigidbody();
  EXPECT_FALSE(body.isKinematic());
  EXPECT_EQ(body.constraints(), engine::RigidbodyConstraints::None);
}

}  // namespace
}  // namespace RaceGame::Moto::test
