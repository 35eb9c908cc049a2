// Rivals on the test road: the pace tied to the player (slowed phases when too far ahead, no
// throttle when ahead and out of the camera's view, the start stretch, the end slow-down), hit
// bounces and reactions, random side steps and re-entry offsets.
#include <cmath>

#include "engine/core/mathf.h"
#include "engine/render/renderer.h"
#include "tests/game/race/moto/control_test_support.h"

namespace RaceGame::Moto::test {
namespace {

using engine::Mathf;
using engine::Vector3;

// gtest builds a new fixture for every TEST_F, so both pointers start null and belong to one test.
// Field fills them for the common pair. Tests that need a different order, an extra rival or no
// player spawn their riders themselves, and some leave `player` null.
class AgentControlTest : public ControlTest {
 protected:
  /// The player racing at `distance`, and a rival racing at `rivalDistance` paced against it.
  void Field(float distance, float playerHor, float rivalDistance, float rivalHor) {
    // The road is loaded before either rider is spawned, and the rival is given its player before
    // both begin, so its first step already has a lead to measure.
    LoadRoad();
    player = Spawn<TestRider>("P", distance, playerHor, true);
    rival = Spawn<TestAgent>("R", rivalDistance, rivalHor);
    // In a helper, ASSERT_TRUE returns from the helper alone, which is why Field returns void.
    ASSERT_TRUE(player != nullptr && rival != nullptr);
    rival->player = player;
    player->Begin();
    rival->Begin();
  }

  TestRider* player = nullptr;
  TestAgent* rival = nullptr;
};

TEST_F(AgentControlTest, ARivalElevenAheadSlowsForAPhaseThatRunsOutTowardTheLeadsFloor) {
  // The lead is 111 - 100 = 11, just past the 10 at which slowing starts. The riders are 6 apart
  // across the road.
  Field(100.0f, -3.0f, 111.0f, 3.0f);
  player->v = 1.0f;
  MotoDriveControl& drive = *rival->driveControl;
  RunSteps(1);
  ASSERT_EQ(rival->speed_status, MotoAgentControl::kSpeedSlowed) << "a lead of 11 is beyond 10";
  EXPECT_NEAR(rival->distance_from_player, 11.0f, 0.1f);
  // 10 s plus up to 10 s of noise.
  EXPECT_GE(rival->speed_low_tick, 10.0f);
  EXPECT_LE(rival->speed_low_tick, 20.0f);
  // The first step only has to enter the slowed state. The floor and the cap are checked from the
  // second step on.
  RunSteps(1);
  EXPECT_NEAR(rival->speed_min, 0.785f, 0.005f) << "the floor at a lead of 11";

  bool sawHalfway = false;
  int fullSteps = 0;
  // At 0.02 s a step, 2000 steps are 40 s, twice the longest phase of 20 s. If the phase never
  // ended, the loop would still stop and the check for the normal state after it would fail.
  while (rival->speed_status == MotoAgentControl::kSpeedSlowed && physics->stepCount() < 2000) {
    RunSteps(1);
    // In the step that ends the phase the rival is back to normal, where the bounds below need not
    // hold, so the loop is left before they are checked.
    if (rival->speed_status != MotoAgentControl::kSpeedSlowed) break;
    EXPECT_GE(drive.limitSpeedParams, 0.2f);
    EXPECT_LE(drive.limitSpeedParams, 1.0f);
    EXPECT_EQ(rival->input_v, 1.0f) << "full throttle under the lowered cap";
    // The tick counts down, and the cap stays at 1 until only `speed_low_time` is left. A phase
    // that draws 14 s holds the full cap for about 4 s and comes down during the last 10.
    if (rival->speed_low_tick > rival->speed_low_time) {
      EXPECT_EQ(drive.limitSpeedParams, 1.0f) << "full cap while more than 10 s remain";
      ++fullSteps;
    }
    // Checked once, in the first step with 5 s or less to go. With a floor of 0.785 the cap should
    // then be (0.785 + 1) / 2 = 0.8925. The tick can already be up to a step below 5, which the
    // tolerance has to cover.
    if (!sawHalfway && rival->speed_low_tick <= 5.0f) {
      sawHalfway = true;
      EXPECT_NEAR(drive.limitSpeedParams, (rival->speed_min + 1.0f) * 0.5f, 0.01f)
          << "halfway down with 5 s left";
    }
  }
  EXPECT_EQ(rival->speed_status, MotoAgentControl::kSpeedNormal) << "the phase ends";
  // The phase can also end early, when the rival falls back past the restore lead. In that case
  // the halfway point may never be reached, so either outcome is accepted.
  EXPECT_TRUE(sawHalfway || rival->distance_from_player < rival->speed_max_distance2restore);
  EXPECT_GT(fullSteps, 0);
}

TEST_F(AgentControlTest, FallingBackMoreThanTwelveBehindEndsTheSlowedPhaseAtOnce) {
  Field(100.0f, -3.0f, 111.0f, 3.0f);
  EXPECT_FLOAT_EQ(rival->speed_max_distance2restore, -12.0f) << "the restore lead on a level ending at 1";
  RunSteps(2);
  ASSERT_EQ(rival->speed_status, MotoAgentControl::kSpeedSlowed);
  // The move puts the rival only half a metre past the restore lead of -12, so a threshold further
  // back than that would keep the phase running and fail the test.
  rival->ResetUserByQueue(87.5f, 3.0f, Vector3(0.0f), MotoUserStatus::Logic);  // 12.5 behind
  RunSteps(1);
  EXPECT_EQ(rival->speed_status, MotoAgentControl::kSpeedNormal);
  EXPECT_GT(rival->speed_low_tick, 0.0f) << "ended early, with time left";
}

// The two rivals start at leads of 5 and -5. Neither is beyond 10, so no slowed phase interferes,
// and any difference in throttle comes from the view and from which side of the player they are
// on.
TEST_F(AgentControlTest, ARivalAheadThatLeavesTheCamerasViewGetsNoThrottleOneBehindKeepsIt) {
  LoadRoad();
  player = Spawn<TestRider>("P", 150.0f, -3.0f, true);
  rival = Spawn<TestAgent>("R", 155.0f, 3.0f);
  TestAgent* behind = Spawn<TestAgent>("B", 145.0f, 3.0f);
  ASSERT_TRUE(player != nullptr && rival != nullptr && behind != nullptr);
  // The relay goes on the Body child, the object that carries the MeshRenderer whose visibility is
  // checked below, and not on the rival itself.
  for (TestAgent* r : {rival, behind}) {
    r->player = player;
    r->transform().Find("Body")->gameObject().AddComponent<MotoAgentVisibilityRelay>();
  }
  engine::GameObject* cam = runtime->CreateGameObject("RaceCamera");
  // Evaluate takes a share of the road's length, hence the division. At 130 the camera stands 15
  // behind the last rival and 25 behind the first, so both are ahead of it.
  cam->transform().SetPosition(road->spline().Evaluate(130.0f / road->Length()).position +
                               Vector3(0.0f, 3.0f, 0.0f));
  auto* camera = cam->AddComponent<engine::Camera>();
  race->camera = camera;
  player->Begin();
  rival->Begin();
  behind->Begin();
  player->v = 1.0f;
  RunSteps(10);
  ASSERT_TRUE(rival->transform().Find("Body")->GetComponent<engine::MeshRenderer>()->isVisible());
  EXPECT_EQ(rival->visible_params, 1.0f);
  EXPECT_GT(rival->input_v, 0.5f);

  // Only the camera turns. The riders keep their places and leads, so what changes for the rival
  // is that it is no longer drawn.
  cam->transform().SetEulerAngles(Vector3(-90.0f, 0.0f, 0.0f));  // looking at the sky
  RunSteps(3);
  EXPECT_FALSE(rival->transform().Find("Body")->GetComponent<engine::MeshRenderer>()->isVisible());
  // These two conditions rule out other causes: the rival is still ahead and in no slowed phase,
  // so the zero throttle below can only come from being unseen.
  ASSERT_GT(rival->distance_from_player, 0.0f);
  ASSERT_EQ(rival->speed_status, MotoAgentControl::kSpeedNormal);
  EXPECT_EQ(rival->visible_params, 0.0f);
  EXPECT_EQ(rival->input_v, 0.0f) << "ahead and unseen: no throttle";
  EXPECT_EQ(rival->driveControl->HandBreak(), 1.0f) << "throttle 0 is the hand brake";
  ASSERT_LT(behind->distance_from_player, 0.0f);
  EXPECT_EQ(behind->visible_params, 1.0f) << "behind and unseen keeps its throttle";
  EXPECT_GT(behind->input_v, 0.5f);

  cam->transform().SetEulerAngles(Vector3(0.0f, 0.0f, 0.0f));
  RunSteps(3);
  EXPECT_EQ(rival->visible_params, 1.0f) << "seen again";
  EXPECT_GT(rival->input_v, 0.5f);
}

TEST_F(AgentControlTest, TheSeenFlagCanBeSetByHand) {
  Field(150.0f, -3.0f, 155.0f, 3.0f);
  RunSteps(2);
  // No relay or camera is added here, so the flag is driven by the call alone, and the factor is
  // read without a step in between. The rival has to be ahead for this: one behind keeps a factor
  // of 1, as the next test shows.
  rival->SetSeenByCamera(false);
  EXPECT_EQ(rival->visible_params, 0.0f);
  rival->SetSeenByCamera(true);
  EXPECT_EQ(rival->visible_params, 1.0f);
}

TEST_F(AgentControlTest, TheFirstFortyMetresIgnoreThePaceCurves) {
  Field(55.0f, -3.0f, 35.0f, 3.0f);
  // Both curves are flat, so they give 0.3 and 0.5 whatever the lead is. A cap or throttle of 1
  // therefore proves that they were not applied.
  rival->max_speed_by_distance = engine::AnimationCurve::Linear(0.0f, 0.3f, 1.0f, 0.3f);
  rival->input_v_by_distance = engine::AnimationCurve::Linear(0.0f, 0.5f, 1.0f, 0.5f);
  RunSteps(1);
  EXPECT_EQ(rival->driveControl->limitSpeedParams, 1.0f);
  EXPECT_EQ(rival->input_v, 1.0f) << "the throttle is the seen factor alone";
  rival->SetSeenByCamera(false);
  RunSteps(1);
  EXPECT_EQ(rival->input_v, 1.0f) << "behind the player it stays seen";
  // At 50 the rival is past the 40 m stretch but still behind the player, so the distance driven
  // is what turns the curves on.
  rival->ResetUserByQueue(50.0f, 3.0f, Vector3(0.0f), MotoUserStatus::Logic);
  RunSteps(1);
  EXPECT_FLOAT_EQ(rival->driveControl->limitSpeedParams, 0.3f) << "beyond 40 m the curves apply";
  EXPECT_FLOAT_EQ(rival->input_v, 0.5f);
  // On a later lap the start stretch is past.
  rival->ResetUserByQueue(35.0f, 3.0f, Vector3(0.0f), MotoUserStatus::Logic);
  // The rival is back at 35, inside the first 40 m, and both riders are put on the same lap. The
  // lap count alone now makes the curves apply.
  rival->RoundCount = 3;
  player->RoundCount = 3;
  RunSteps(1);
  EXPECT_FLOAT_EQ(rival->driveControl->limitSpeedParams, 0.3f);
}

TEST_F(AgentControlTest, ThePaceCurvesAreReadAtTheLeadOverThePlayer) {
  Field(400.0f, -3.0f, 100.0f, 3.0f);
  // With a line from (0, 0) to (1, 1) the cap equals the point at which the curve was read. The
  // cases fit (lead + 50) / 100: 350 - 400 = -50 gives 0, -25 gives 0.25, a level position 0.5 and
  // a lead of 5 gives 0.55.
  rival->max_speed_by_distance = engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
  struct Case {
    float rivalAt;
    float t;
  };
  for (const Case c : {Case{350.0f, 0.0f}, Case{375.0f, 0.25f}, Case{400.0f, 0.5f}, Case{405.0f, 0.55f}}) {
    rival->ResetUserByQueue(c.rivalAt, 3.0f, Vector3(0.0f), MotoUserStatus::Logic);
    rival->speed_status = MotoAgentControl::kSpeedNormal;
    RunSteps(1);
    EXPECT_NEAR(rival->driveControl->limitSpeedParams, c.t, 0.02f) << "rival at " << c.rivalAt;
  }
}

TEST_F(AgentControlTest, HitsBounceTheGoalAndStartAReactionByWhereTheOtherIs) {
  Field(300.0f, -3.0f, 200.0f, 0.0f);
  // `localPos` is where the other motorbike is, seen from the rival: negative x is left, positive
  // z is ahead. In each row the larger of the two tells a side hit from one ahead or behind.
  struct Case {
    const char* what;
    Vector3 localPos;
    float hor;  // goal before the hit
    float time;
    float cap;
    float side;  // expected sign of the goal's move
  };
  // The order of the rows matters: only the first hit cuts the cap to 0.7. Later ones cut it to
  // 0.8, except the hit from behind, which leaves it at 1. The goal moves away from the other
  // rider, but from 13.5 even the smallest bounce of 1.5 would reach the limit of 15, so there it
  // turns back.
  const Case cases[] = {
      {"side hit from the left", Vector3(-1.0f, 0.0f, 0.2f), 0.0f, 0.8f, 0.7f, 1.0f},
      {"side hit from the right", Vector3(1.0f, 0.0f, -0.2f), 0.0f, 0.8f, 0.8f, -1.0f},
      {"from the left near the right limit", Vector3(-1.0f, 0.0f, 0.0f), 13.5f, 0.8f, 0.8f, -1.0f},
      {"from ahead", Vector3(0.1f, 0.0f, 2.0f), 0.0f, 0.2f, 0.8f, -1.0f},
      {"from behind", Vector3(-0.1f, 0.0f, -2.0f), 0.0f, 0.05f, 1.0f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Goal and lock are set by hand, so a case does not depend on where the one before it left
    // them.
    rival->current_hor = c.hor;
    rival->HitFrameLock = false;
    rival->OnMotoHit(player, c.localPos);
    const float moved = rival->current_hor - c.hor;
    EXPECT_GE(std::fabs(moved), 1.5f);
    EXPECT_LE(std::fabs(moved), 3.0f);
    EXPECT_EQ(moved > 0.0f ? 1.0f : -1.0f, c.side);
    EXPECT_TRUE(rival->HitFrameLock);
    EXPECT_FLOAT_EQ(rival->hitLogic->tick, c.time);
    EXPECT_FLOAT_EQ(rival->driveControl->BuffSpeedParams, c.cap);
    EXPECT_EQ(rival->driveControl->HitTorqueY, 0.0f);
    EXPECT_FLOAT_EQ(rival->input_v_Params, 0.1f);
    // A second hit in the same step is ignored.
    const float goal = rival->current_hor;
    rival->OnMotoHit(player, c.localPos);
    // An accepted bounce moves the goal by at least 1.5, so an unchanged goal proves that the
    // second call did nothing.
    EXPECT_EQ(rival->current_hor, goal);
    // The time in steps, plus one more in which the state ends: 0.8 s gives 40 + 1, 0.05 s gives 3
    // + 1. Taking off 0.001 keeps a rounding error just above 40 from being rounded up to 41.
    const int steps = static_cast<int>(std::ceil(c.time / 0.02f - 1e-3f)) + 1;
    RunSteps(steps);
    EXPECT_EQ(rival->hitLogic->status(), 0) << "over after its time";
    EXPECT_EQ(rival->driveControl->BuffSpeedParams, 1.0f);
    EXPECT_EQ(rival->driveControl->HitTorqueY, 1.0f);
    EXPECT_EQ(rival->input_v_Params, 1.0f);
    EXPECT_FLOAT_EQ(rival->hitLogic->f_params, 0.8f) << "later hits cut to 0.8";
  }
}

TEST_F(AgentControlTest, ARivalThatRamsThePlayerFromBehindReactsThroughTheColliderCache) {
  LoadRoad();
  player = Spawn<TestRider>("P", 150.0f, 0.0f, true);  // held on the grid
  rival = Spawn<TestAgent>("R", 135.0f, 0.0f);
  ASSERT_TRUE(player != nullptr && rival != nullptr);
  rival->player = player;
  rival->Begin();
  // A period of 100 s outlasts the 6 s allowed below.
  rival->randomMoveLogic->Start(100.0f);  // no side steps in the way
  // The goal is held on the player's own line, so the two must meet, and the bounce can be
  // measured from 0.
  rival->AddHorJob(0.0f);
  ASSERT_TRUE(RunUntil([&] { return rival->hitLogic->status() != 0; }, 6.0))
      << "the rival reaches the player";
  // RunUntil stops as soon as the reaction has started, so the tick is read before the countdown
  // has taken anything off it.
  EXPECT_FLOAT_EQ(rival->hitLogic->tick, 0.2f) << "the player was ahead";
  EXPECT_FLOAT_EQ(rival->driveControl->BuffSpeedParams, 0.7f) << "the first hit cuts the cap to 0.7";
  EXPECT_GE(std::fabs(rival->current_hor), 1.5f) << "bounced aside";
  EXPECT_EQ(player->motoHits, 0) << "a motorbike held on the grid does not react";
}

TEST_F(AgentControlTest, RandomSideStepsStartAfterTheFirstPeriodAndStayNearTheCentre) {
  LoadRoad();
  rival = Spawn<TestAgent>("R", 200.0f, 0.0f);
  ASSERT_NE(rival, nullptr);
  rival->Begin();
  const float first = rival->randomMoveLogic->tick;
  EXPECT_GE(first, 5.0f);
  EXPECT_LE(first, 8.0f);
  const float goal = rival->current_hor;
  // Stops two steps short of the end, and the four steps after it go two beyond. A first period of
  // 6 s is checked after 298 steps and again after 302, which leaves room for rounding and for the
  // step in which the period ends.
  RunSteps(static_cast<int>(first / 0.02f) - 2);
  EXPECT_EQ(rival->current_hor, goal) << "no step in the first period";
  RunSteps(4);
  const float step = rival->current_hor - goal;
  EXPECT_GE(std::fabs(step), 1.5f);
  EXPECT_LE(std::fabs(step), 2.0f);
  EXPECT_EQ(rival->randomMoveLogic->status(), 2) << "the next period runs";
  // A new period is at least 1 s, but up to 4 steps, or 0.08 s, of it may already have run.
  EXPECT_GE(rival->randomMoveLogic->tick, 1.0f - 0.1f);
  EXPECT_LE(rival->randomMoveLogic->tick, 10.0f);

  // Far out, a step heads back to the centre.
  for (float out : {5.0f, -5.0f}) {
    rival->current_hor = out;
    // Called directly to take one step without waiting for a period to end. A step of 1.5 to 2
    // toward the centre takes 5 to between 3 and 3.5.
    rival->randomMoveLogic->OnBegin();
    EXPECT_LT(std::fabs(rival->current_hor), std::fabs(out));
  }
}

TEST_F(AgentControlTest, APeriodEndingWhileTheRivalIsDownIsNotRenewed) {
  LoadRoad();
  rival = Spawn<TestAgent>("R", 200.0f, 0.0f);
  ASSERT_NE(rival, nullptr);
  rival->Begin();
  for (const MotoUserStatus s : {MotoUserStatus::None, MotoUserStatus::Logic}) {
    rival->status = s;
    TimerStateLogic_Agent_RandomMove& loop = *rival->randomMoveLogic;
    // Shorter than a step of 0.02 s, so the first Logic call uses it up and the second handles the
    // end. Calling Logic directly keeps the rest of the rival out of it.
    loop.Start(0.01f);
    const float goal = rival->current_hor;
    loop.Logic();  // time up
    loop.Logic();  // end
    // Status 2 means a new period is running, 0 that the loop has stopped. The goal moves only in
    // the first case.
    EXPECT_EQ(loop.status(), s == MotoUserStatus::Logic ? 2 : 0);
    EXPECT_EQ(rival->current_hor != goal, s == MotoUserStatus::Logic);
  }
}

TEST_F(AgentControlTest, AReEntryBeyondFiftyAimsTwoToOneSide) {
  LoadRoad();
  rival = Spawn<TestAgent>("R", 200.0f, 1.0f);
  ASSERT_NE(rival, nullptr);
  // The side may differ from one re-entry to the next, so several are made and only the size of
  // the offset is checked. It is measured from `fixHor`, the rival's position across the road.
  for (int i = 0; i < 6; ++i) {
    rival->ResetUserByQueue(200.0f, 1.0f, Vector3(0.0f), MotoUserStatus::Logic);
    EXPECT_EQ(std::fabs(rival->current_hor - rival->fixHor), 2.0f);
  }
  // Below 50 there is no offset, and the goal is exactly where the rival stands.
  rival->ResetUserByQueue(40.0f, 1.0f, Vector3(0.0f), MotoUserStatus::Logic);
  EXPECT_EQ(rival->current_hor, rival->fixHor);
}

TEST_F(AgentControlTest, ARivalFarBehindReEntersSixBehindThePlayerAndTakesItsLaps) {
  Field(500.0f, 0.0f, 300.0f, 0.0f);
  player->status = MotoUserStatus::Idle;  // held where it is
  player->RoundCount = 3;
  RunSteps(2);
  ASSERT_LT(rival->distance_from_player, -10.0f);
  // The crash is staged by giving the rival a speed and calling the obstacle handler without a
  // collider. The status None confirms that it went down, without which the wait below would prove
  // nothing.
  rival->driveControl->LastSpeed = 40.0f;
  rival->OnObstacleCollider(nullptr, rival->transform().position());
  ASSERT_EQ(rival->status, MotoUserStatus::None);
  ASSERT_TRUE(RunUntil([&] { return rival->status == MotoUserStatus::Logic; }, 3.0));
  // The rival crashed near 300 but comes back at about 500 - 6 = 494, so the place is taken from
  // the player and not from the crash.
  EXPECT_NEAR(rival->distance(), player->distance() - 6.0f, 1e-3f);
  // The authored reset point has no offset: 0.05 and up to 2 either way.
  EXPECT_LE(std::fabs(rival->fixHor - 0.05f), 2.0f);
  EXPECT_EQ(rival->RoundCount, 3) << "the player is beyond 80: its laps are taken";
  ASSERT_FALSE(queue->queue.empty());
  EXPECT_NEAR(queue->queue.back()->distance, player->distance() - 6.0f, 1e-3f);
}

TEST_F(AgentControlTest, NearTheEndEveryRivalSlowsTowardTheEndingFloorAndStaysSlowed) {
  LoadRoad();
  const float length = road->Length();
  // The rival leads by only 3, so no ordinary slowed phase can start. At 0.95 it is past the start
  // of the slow-down, drawn between 0.92 and 0.94, and short of its end.
  player = Spawn<TestRider>("P", 0.95f * length - 3.0f, -3.0f, true);
  rival = Spawn<TestAgent>("R", 0.95f * length, 3.0f);
  ASSERT_TRUE(player != nullptr && rival != nullptr);
  EXPECT_GE(rival->ending_speed_low_percent, 0.92f);
  EXPECT_LE(rival->ending_speed_low_percent, 0.94f);
  rival->player = player;
  player->Begin();
  rival->Begin();
  RunSteps(2);
  ASSERT_TRUE(rival->IsEnding2Slow());
  ASSERT_EQ(rival->speed_status, MotoAgentControl::kSpeedSlowed) << "slowed without leading by 10";
  ASSERT_GT(rival->speed_low_tick, rival->speed_low_time);
  // The tick is still above `speed_low_time`, so the phase's own cap is 1 and only the ending
  // lowers it. With a start of 0.93 and an end of 0.96, u is 0.02 / 0.03 = 0.667 and the cap is 1
  // + (0.667 - 1) * 0.667 = 0.778.
  const float u = Mathf::InverseLerp(rival->ending_speed_low_percent, rival->ending_speed_low_percent_end,
                                     rival->percent());
  EXPECT_NEAR(rival->driveControl->limitSpeedParams, Mathf::Lerp(1.0f, u, u), 0.02f)
      << "the full cap blended toward the ending floor";
  EXPECT_LT(rival->driveControl->limitSpeedParams, 1.0f);

  rival->speed_low_tick = -0.001f;  // the phase runs out...
  RunSteps(1);
  EXPECT_EQ(rival->speed_status, MotoAgentControl::kSpeedNormal);
  RunSteps(1);
  EXPECT_EQ(rival->speed_status, MotoAgentControl::kSpeedSlowed) << "...and a new one starts at once";
}

TEST_F(AgentControlTest, TheFinishPositionScalesTheSlowDownAndBossLevelsWaitForALap) {
  LoadRoad();
  // Both race values are set before the rider they are meant for is spawned, as they are taken
  // over then. The ordinary rival gets 10 * 0.8 = 8 and -12 * 0.8 = -9.6, while the boss level
  // keeps 10 and -12 although `endingPos` is still 0.8.
  race->endingPos = 0.8f;
  auto* ordinary = Spawn<TestAgent>("O", 100.0f);
  race->boss = true;
  auto* boss = Spawn<TestAgent>("X", 100.0f);
  ASSERT_TRUE(ordinary != nullptr && boss != nullptr);
  EXPECT_FLOAT_EQ(ordinary->speed_max_distance2low, 8.0f);
  EXPECT_FLOAT_EQ(ordinary->speed_max_distance2stop, 40.0f);
  EXPECT_FLOAT_EQ(ordinary->ending_speed_low_percent_end, 0.96f * 0.8f);
  EXPECT_FLOAT_EQ(ordinary->speed_max_distance2restore, -9.6f);
  EXPECT_EQ(ordinary->_EndingRound, -1);
  EXPECT_FLOAT_EQ(boss->speed_max_distance2low, 10.0f);
  EXPECT_FLOAT_EQ(boss->speed_max_distance2restore, -12.0f);
  EXPECT_EQ(boss->_EndingRound, 2);
  // The same 0.99 gives false and then true, so the lap count alone decides.
  boss->wayPointBySpline->progressPercent = 0.99f;
  EXPECT_FALSE(boss->IsEnding2Slow()) << "not before the first passage of the line";
  boss->RoundCount = 3;
  EXPECT_TRUE(boss->IsEnding2Slow());
}

TEST_F(AgentControlTest, TheRankLabelIsHiddenUntilTheStartFollowsTheRankAndHidesAtTheFinish) {
  LoadRoad();
  race->camera = runtime->CreateGameObject("RaceCamera")->AddComponent<engine::Camera>();
  rival = Spawn<TestAgent>("R", 100.0f);
  ASSERT_NE(rival, nullptr);
  auto* label = rival->gameObject().AddComponent<RecordingRankLabel>();
  rival->uiAgentRank = label;
  // The label was attached only after Spawn, so Init is run with it in place and can hide it.
  rival->Init(road, GroundNormalStatus::Always, GroundNormalType::SampleRotation, resets, queue);
  EXPECT_FALSE(label->shown);
  RunSteps(5);
  EXPECT_EQ(label->updates, 0) << "not before the start";
  rival->Begin();
  EXPECT_TRUE(label->shown);
  rival->UpdateRank(3);
  RunSteps(5);
  // One update a step since Begin. The 5 steps before the start added none.
  EXPECT_EQ(label->updates, 5);
  EXPECT_EQ(label->rank, 3);
  EXPECT_EQ(label->lastCamera, race->camera) << "turned to the race camera";
  rival->DriveEnd(nullptr, engine::AnimationCurve());
  EXPECT_FALSE(label->shown);
}

TEST_F(AgentControlTest, RivalsTakeCapsUpTo350AndTheirOwnWidth) {
  LoadRoad();
  rival = Spawn<TestAgent>("R", 100.0f);
  ASSERT_NE(rival, nullptr);
  rival->SetParams(0.45f, 340.0f, 4500.0f);
  EXPECT_FLOAT_EQ(rival->driveControl->MaxSpeed(), 340.0f);
  // 340 passes unchanged, and 400 is cut to 350.
  rival->SetParams(0.45f, 400.0f, 4500.0f);
  EXPECT_FLOAT_EQ(rival->driveControl->MaxSpeed(), 350.0f);
  EXPECT_FLOAT_EQ(rival->horClamp.left, -15.0f);
  EXPECT_FLOAT_EQ(rival->hitClamp.right, 15.0f);
  EXPECT_FLOAT_EQ(rival->fixHor_Speed, 4.5f);
}

TEST_F(AgentControlTest, AZeroGoalSpeedOrPhaseLengthGivesNoNaN) {
  // A lead of 30 is well beyond 10, so the slowed phase starts at once.
  Field(100.0f, -3.0f, 130.0f, 3.0f);
  rival->job_speed = 0.0f;
  rival->AddHorJob(-2.0f);
  // With no base time and no noise the phase is over as soon as it starts, and the part in which
  // the cap comes down has no length to divide by.
  rival->speed_low_time = 0.0f;
  rival->speed_low_time_sin = 0.0f;
  bool slowed = false;
  for (int i = 0; i < 6; ++i) {
    RunSteps(1);
    EXPECT_EQ(rival->current_hor, -2.0f) << "the goal changes at once and stays";
    const float cap = rival->driveControl->limitSpeedParams;
    EXPECT_TRUE(std::isfinite(cap));
    if (rival->speed_status == MotoAgentControl::kSpeedSlowed && rival->speed_low_tick < 0.0f) {
      slowed = true;
      EXPECT_FLOAT_EQ(cap, rival->speed_min) << "a phase of no length is at its floor";
    }
  }
  // Makes sure that the check inside the loop ran at least once.
  EXPECT_TRUE(slowed);
  EXPECT_TRUE(std::isfinite(rival->driveControl->CurrentSpeed));
}

}  // namespace
}  // namespace RaceGame::Moto::test
