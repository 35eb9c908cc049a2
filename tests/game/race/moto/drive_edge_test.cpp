// The drive model's edge cases on a flat test ground: ground tagged "Drive", obstacles under the
// wheels, the landing that re-aims the velocity, the cap cut, the sideways pull's strength, the
// hand brake in the air, a zero cap, a zero sideways time and a reset.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/mathf.h"
#include "game/resources/pool_manager.h"
#include "game/resources/pool_node.h"
#include "tests/game/race/moto/drive_test_support.h"

namespace RaceGame::Moto::test {
namespace {

using engine::Vector3;

// The step length that the expected values assume. The 1 - kDt factors and the gap closed in one
// step would no longer match if the drive model ran with another one.
constexpr float kDt = 0.02f;

// A single infinite or not-a-number component is enough to fail, since it would spread to the
// whole motion.
bool Finite(const Vector3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Rounding can push the dot product of two unit vectors slightly past 1, where acos returns
// not-a-number, hence the clamp. Neither vector may be zero, because it could not be normalised.
float AngleDegrees(const Vector3& a, const Vector3& b) {
  const float c = glm::dot(glm::normalize(a), glm::normalize(b));
  return std::acos(engine::Mathf::Clamp(c, -1.0f, 1.0f)) * engine::Mathf::Rad2Deg;
}

TEST_F(DriveTest, GroundTaggedDriveHoldsTheWheelsButIsNotCountedAndTheCapStillHolds) {
  LoadFlatGround(MotoDriveControl::kNotGroundTag);
  DriveRider* rider = Spawn(kMotos[0], 50.0f);
  ASSERT_NE(rider, nullptr);
  MotoDriveControl& drive = rider->drive();
  const float cap = drive.MaxSpeedReal;
  int grounded = 0;
  bool overCap = false;
  Stepper().input = [&](std::size_t, int step) {
    // Doubles the speed just once. The flag tells the observer of this same step to check the cut,
    // and is cleared there.
    if (step == 20) {
      rider->Body().SetVelocity(Vector3(0.0f, 0.0f, 2.0f * cap));
      overCap = true;
    }
    return StepInput{0.0f, 1.0f};
  };
  Stepper().observe = [&](int step) {
    if (step == 0) return;  // the wheels report on the step after the placement
    // isFloor is true while the motorbike is in the air, whatever its name suggests, so its
    // negation counts the grounded steps.
    if (!drive.isFloor) ++grounded;
    EXPECT_EQ(drive.GroundStatus, 0) << "step " << step;
    EXPECT_EQ(drive.fixGroundForce.change, Vector3(0.0f)) << "no ground pressure";
    EXPECT_EQ(drive.WheelHitNormal, Vector3(0.0f)) << "never both wheels on counted ground";
    EXPECT_TRUE(Finite(drive.GroundRight)) << "the lean has a target without a contact normal";
    if (overCap) {
      // The last values of these two channels sit on top of the capped speed, so they are taken
      // off before the length is compared with the cap.
      const Vector3 forward =
          rider->Body().velocity() - drive.fixForce.change - drive.fixForceY2Spline.change;
      EXPECT_NEAR(glm::length(forward), cap, 1e-3f * cap) << "cut to the cap in the same step";
      overCap = false;
    }
    if (step < 20) {
      // With no counted ground the ramp never sets the speed: only the wheels pull.
      EXPECT_LT(glm::length(rider->Body().velocity()), cap * drive.Ground_InputTime_Tick / 3.5f + 0.5f);
    }
  };
  RunSteps(30);
  // Without this the checks for an uncounted ground would also pass for a motorbike that never
  // touched it.
  EXPECT_GT(grounded, 0) << "the wheels stand on it";
}

TEST_F(DriveTest, BothWheelsOnAnObstacleReportOneHitAtTheMidpoint) {
  LoadFlatGround(MotoDriveControl::kObstacleTag);
  DriveRider* rider = Spawn(kMotos[0], 50.0f);
  ASSERT_NE(rider, nullptr);
  RunSteps(3);
  ASSERT_FALSE(rider->obstacles.empty());
  const MotoDriveControl& drive = rider->drive();
  // Three steps give two reports, as the wheels have no contact to report in the first one. A
  // report per wheel would give four.
  EXPECT_EQ(rider->obstacles.size(), 2u) << "one report per step once both wheels touch";
  const ObstacleReport& hit = rider->obstacles.back();
  EXPECT_EQ(hit.collider, drive.wheelHit[0].collider);
  EXPECT_LT(glm::distance(hit.point, (drive.wheelHit[0].point + drive.wheelHit[1].point) * 0.5f), 1e-4f);
  EXPECT_EQ(drive.GroundStatus, 3) << "an obstacle is still ground";
}

// The parameter is the wheel's index: 0 for the front, 1 for the rear.
class OneWheelObstacleTest : public DriveTest, public ::testing::WithParamInterface<int> {};

TEST_P(OneWheelObstacleTest, ASingleWheelReportsItsOwnContactPoint) {
  const int wheel = GetParam();
  // The front wheel is ahead of the origin and the rear one behind it, so the patch goes to 50.68
  // or 49.32.
  const float side = wheel == 0 ? 1.0f : -1.0f;
  const float halfBase = 0.68f;  // Moto01's wheels stand this far before and behind its origin
  LoadFlatGround("Untagged", MotoDriveControl::kObstacleTag, 50.0f + side * halfBase);
  DriveRider* rider = Spawn(kMotos[0], 50.0f);
  ASSERT_NE(rider, nullptr);
  // Guards the 0.68 above: if the prefab's wheels move, the test stops here instead of failing
  // later over a patch that no wheel stands on.
  ASSERT_FLOAT_EQ(
      rider->drive().m_WheelColliders[static_cast<std::size_t>(wheel)]->transform().localPosition().z,
      side * halfBase);
  RunSteps(3);
  ASSERT_FALSE(rider->obstacles.empty());
  const MotoDriveControl& drive = rider->drive();
  const engine::WheelHit& hit = drive.wheelHit[static_cast<std::size_t>(wheel)];
  EXPECT_EQ(rider->obstacles.back().collider, hit.collider);
  EXPECT_EQ(hit.collider->gameObject().name(), "Patch");
  EXPECT_LT(glm::distance(rider->obstacles.back().point, hit.point), 1e-4f);
  // The other wheel must be on plain ground, or this would be the two-wheel case with its
  // midpoint.
  EXPECT_NE(drive.wheelHit[static_cast<std::size_t>(1 - wheel)].collider->gameObject().name(), "Patch");
}

INSTANTIATE_TEST_SUITE_P(Wheels, OneWheelObstacleTest, ::testing::Values(0, 1));

// Compares two equal sideways shoves. The one given with a lift must be gone after the landing,
// while the one given on the ground must survive its step, which shows that the re-aim belongs to
// the landing and not to every grounded step.
TEST_F(DriveTest, TheFirstGroundedStepAfterAFlightReAimsTheVelocityAlongTheGround) {
  LoadFlatGround("Untagged");
  DriveRider* rider = Spawn(kMotos[0], 50.0f);
  ASSERT_NE(rider, nullptr);
  MotoDriveControl& drive = rider->drive();
  const int lift = 60;
  const int shove = lift + 60;  // well after the landing, on the ground
  bool wasFloor = false;
  int landings = 0;
  Stepper().input = [&](std::size_t, int step) {
    engine::Rigidbody& body = rider->Body();
    // Raised by 1.5 with a sideways, a downward and a turning speed, while the forward speed is
    // kept. The landing has to remove the first three.
    if (step == lift) {
      rider->Root().SetPosition(rider->Root().position() + Vector3(0.0f, 1.5f, 0.0f));
      body.SetVelocity(Vector3(3.0f, -2.0f, body.velocity().z));
      body.SetAngularVelocity(Vector3(0.5f, 0.0f, 0.0f));
    }
    if (step == shove) body.SetVelocity(Vector3(3.0f, 0.0f, body.velocity().z));
    return StepInput{0.0f, 1.0f};
  };
  Stepper().observe = [&](int step) {
    const Vector3 v = rider->Body().velocity();
    // A landing is a step on the ground straight after one in the air. Steps up to the lift are
    // skipped, so settling after the placement is not counted.
    if (step > lift && wasFloor && !drive.isFloor) {
      ++landings;
      EXPECT_LT(AngleDegrees(v, Vector3(0.0f, 0.0f, 1.0f)), 1.0f) << "along the road on landing";
      EXPECT_LT(glm::length(rider->Body().angularVelocity()), 0.2f) << "the spin taken out";
    }
    if (step == shove) {
      EXPECT_GT(AngleDegrees(v, Vector3(0.0f, 0.0f, 1.0f)), 5.0f) << "a grounded step keeps it";
    }
    // Has to come last: updated before the check above, it would equal the current state and no
    // landing would be seen.
    wasFloor = drive.isFloor;
  };
  // Steps count from 0, so one more is needed for the step of the shove to run.
  RunSteps(shove + 1);
  EXPECT_EQ(landings, 1);
}

TEST_F(DriveTest, WithOnlyGroundedNormalsTheGroundNormalIsFrozenInTheAir) {
  LoadRoad();
  // Both riders use the same row and start at the same distance, 3 to either side of the middle,
  // so the normal's mode is the setting that sets them apart.
  DriveRider* frozen = Spawn(kMotosUpgraded[2], 20.0f, -3.0f);
  DriveRider* always = Spawn(kMotosUpgraded[2], 20.0f, 3.0f);
  ASSERT_NE(frozen, nullptr);
  ASSERT_NE(always, nullptr);
  frozen->drive().normalStatus = GroundNormalStatus::OnlyGrounded;
  Vector3 frozenAtTakeoff(0.0f), alwaysAtTakeoff(0.0f);
  float frozenTurn = 0.0f, alwaysTurn = 0.0f;
  Stepper().input = [](std::size_t, int) { return StepInput{0.0f, 1.0f}; };
  Stepper().observe = [&](int) {
    for (DriveRider* r : {frozen, always}) {
      const MotoDriveControl& d = r->drive();
      if (r->Follower().progressDistance < road_layout::kKickerFrom) continue;
      // References pick the slots of the rider at hand, so the code below serves both.
      Vector3& start = r == frozen ? frozenAtTakeoff : alwaysAtTakeoff;
      float& turn = r == frozen ? frozenTurn : alwaysTurn;
      if (!d.isFloor) {
        // Overwritten in every grounded step, so at takeoff it holds the normal of the last one.
        // In the air it stays put, and the largest turn away from it is kept.
        start = d.GroundNormal;  // the last grounded value
      } else {
        turn = std::max(turn, AngleDegrees(d.GroundNormal, start));
      }
    }
  };
  while (frozen->Follower().progressDistance < road_layout::kLandingTo) RunSteps(10);
  EXPECT_EQ(frozenTurn, 0.0f);
  EXPECT_GT(alwaysTurn, 2.0f) << "the road's up turns under the flight";
}

TEST_F(DriveTest, ASidewaysGapAsksForTheGapOverTheTimeConstant) {
  LoadFlatGround("Untagged");
  DriveRider* rider = Spawn(kMotos[0], 50.0f, 1.0f);
  ASSERT_NE(rider, nullptr);
  MotoDriveControl& drive = rider->drive();
  ASSERT_FLOAT_EQ(drive.targetForceFixTime, 0.05f);
  drive.hor_move = 0.0f;
  // Move is called directly instead of through the stepper, so the follower is brought up to date
  // by hand first.
  rider->Follower().CalcByProjector();
  drive.Move(0.0f, 0.0f, 0.0f, 1.0f);
  EXPECT_NEAR(drive.localPos.x, 1.0f, 1e-3f);
  // A gap of 1 over a time of 0.05 asks for 20, with a minus sign because the motorbike stands to
  // the right of its target.
  EXPECT_NEAR(drive.fixForce.change.x, -20.0f, 0.02f) << "20 m/s toward the target (road right is +X)";

  // A time constant of 0 would ask for an infinite speed: the gap is closed in one step instead.
  drive.targetForceFixTime = 0.0f;
  drive.Move(0.0f, 0.0f, 0.0f, 1.0f);
  EXPECT_TRUE(Finite(drive.fixForce.change));
  // With a gap of about 1 and a step of 0.02 this is about 50, the speed that closes the gap
  // within a single step.
  EXPECT_NEAR(drive.fixForce.change.x, -drive.localPos.x / kDt, 0.05f);
  EXPECT_TRUE(Finite(rider->Body().velocity()));
}

TEST_F(DriveTest, OffTheThrottleTheCapShrinksOnTheGroundButNotAfterATenthOfASecondInTheAir) {
  LoadFlatGround("Untagged");
  DriveRider* rider = Spawn(kMotos[0], 20.0f);
  ASSERT_NE(rider, nullptr);
  MotoDriveControl& drive = rider->drive();
  const int lift = 200;  // at the cap by then
  std::vector<float> caps, flight;
  Stepper().input = [&](std::size_t, int step) {
    if (step == lift) rider->Root().SetPosition(rider->Root().position() + Vector3(0.0f, 4.0f, 0.0f));
    // The throttle is released in the very step of the lift, so the cap starts to shrink from its
    // full value.
    return StepInput{0.0f, step < lift ? 1.0f : 0.0f};
  };
  Stepper().observe = [&](int step) {
    if (step < lift) return;
    caps.push_back(drive.lastLimitSpeed);
    // -1 marks a grounded step; any other entry is the time spent in the air so far.
    flight.push_back(drive.isFloor ? drive.floor_time : -1.0f);
  };
  RunSteps(lift + 30);
  // The lift lands on the next step (the wheels report what the last physics step found).
  ASSERT_EQ(flight[0], -1.0f);
  // One step of braking leaves 0.98 of the cap.
  EXPECT_NEAR(caps[0], drive.MaxSpeedReal * (1.0f - kDt), 1e-3f) << "braking on the ground";
  // Walks through the early part of the flight, where each cap is 0.98 of the one before: 0.9604
  // of the full cap after two steps, and so on. The small margin keeps an air time that rounds to
  // just below 0.1 from being taken as early.
  std::size_t i = 1;
  for (; i < flight.size() && flight[i] > 0.0f && flight[i] < 0.1f - 1e-4f; ++i)
    EXPECT_NEAR(caps[i], caps[i - 1] * (1.0f - kDt), 1e-3f)
        << "still braking early in the flight, step " << i;
  // Makes sure the loop really compared at least three steps and did not end at once.
  ASSERT_GT(i, 3u);
  // Checked before indexing, as the next lines read five entries further on, clear of the switch
  // at a tenth of a second.
  ASSERT_LT(i + 5, flight.size());
  ASSERT_GT(flight[i + 5], 0.0f) << "still in the air";
  EXPECT_FLOAT_EQ(caps[i + 5], drive.MaxSpeedReal) << "a flight keeps the ordinary cap";
}

TEST_F(DriveTest, AZeroCapStopsTheMotorbikeWithoutNotANumber) {
  LoadFlatGround("Untagged");
  DriveRider* rider = Spawn(kMotos[0], 50.0f);
  ASSERT_NE(rider, nullptr);
  MotoDriveControl& drive = rider->drive();
  RunSteps(40);
  // Set while the model is already running, so the change has to take effect in mid-run. The full
  // throttle that follows must not move the motorbike against it.
  drive.set_MaxSpeed(0.0f);
  Stepper().input = [](std::size_t, int) { return StepInput{1.0f, 1.0f}; };
  RunSteps(20);
  // Speed divided by a cap of zero would be infinite or not-a-number, and the velocity would
  // inherit it.
  EXPECT_EQ(drive.SpeedPercent, 0.0f);
  EXPECT_TRUE(std::isfinite(drive.HorMoveSpeedSensitivity()));
  EXPECT_TRUE(Finite(rider->Body().velocity()));
  EXPECT_LT(drive.CurrentSpeed, 1.0f) << "stopped";
}

TEST_F(DriveTest, ResetDataPutsTheModelAtRest) {
  LoadFlatGround("Untagged");
  DriveRider* rider = Spawn(kMotos[0], 50.0f);
  ASSERT_NE(rider, nullptr);
  MotoDriveControl& drive = rider->drive();
  Stepper().input = [](std::size_t, int) { return StepInput{1.0f, 1.0f}; };
  RunSteps(100);
  // Confirms there is motion to clear; on a motorbike at rest the checks below would prove little.
  ASSERT_GT(glm::length(rider->Body().velocity()), 5.0f);
  drive.ResetData(2.5f);
  EXPECT_EQ(rider->Body().velocity(), Vector3(0.0f));
  EXPECT_EQ(rider->Body().angularVelocity(), Vector3(0.0f));
  EXPECT_EQ(drive.Ground_InputTime_Tick, 0.0f);
  EXPECT_EQ(drive.m_CurrentTorque, 0.0f);
  EXPECT_NEAR(drive.hor_move, 2.5f, 0.1f) << "the new line (the smoothing's speed carries on a little)";
  // Every channel has to forget its last value too. Otherwise the next step would take back 0.98
  // of a push that the stopped body no longer carries, and kick it the opposite way.
  for (const RigidbodyFix_Vector3* c :
       {&drive.fixForce, &drive.fixTorqueX, &drive.fixTorqueY, &drive.fixTorqueZ, &drive.fixGravity,
        &drive.fixForceY2Spline, &drive.fixGroundForce})
    EXPECT_EQ(c->change, Vector3(0.0f));
  for (const auto& w : drive.m_WheelColliders) EXPECT_EQ(w->motorTorque(), 0.0f);
}

TEST_F(DriveTest, EachWheelGetsAPooledSparkThatFollowsItsContact) {
  LoadFlatGround("Untagged");
  engine::GameObject* framework = runtime->CreateGameObject("Pools");
  auto* pools = framework->AddComponent<TarnFramework::Core::PoolManager>();
  // The instance is shared by the whole program, so it has to be cleared before this test's pool
  // goes away. Unset does that in its destructor, which also runs when an ASSERT returns early. It
  // is set before Spawn because the sparks are taken from the pool there.
  TarnFramework::Core::PoolManager::instance = pools;
  struct Unset {
    ~Unset() { TarnFramework::Core::PoolManager::instance = nullptr; }
  } unset;
  pools->DestoryPool.SetParent(&framework->transform());
  // Three sparks for two wheels: the count of two then shows one per wheel, not a pool that ran
  // out.
  for (int i = 0; i < 3; ++i)
    pools->DestoryPool.OnLoad(MotoDriveControl::kTouchDownEffect, runtime->CreateGameObject("Spark"), {});

  DriveRider* rider = Spawn(kMotos[0], 50.0f);
  ASSERT_NE(rider, nullptr);
  EXPECT_EQ(pools->DestoryPool.UsingCount(MotoDriveControl::kTouchDownEffect), 2u) << "one per wheel";
  RunSteps(5);
  const MotoDriveControl& drive = rider->drive();
  for (std::size_t k = 0; k < 2; ++k) {
    engine::GameObject* spark = rider->effects.wheelEffects[k];
    ASSERT_NE(spark, nullptr) << "wheel " << k;
    // Being a child of the root, the spark travels with the motorbike.
    EXPECT_EQ(spark->transform().parent(), &rider->Root());
    Vector3 centre(0.0f);
    engine::Quaternion turn(1.0f, 0.0f, 0.0f, 0.0f);
    drive.m_WheelColliders[k]->GetWorldPose(centre, turn);
    const float radius = drive.m_WheelColliders[k]->radius();
    // Placed in the last drive step; the physics step has moved the wheel on a little since.
    EXPECT_LT(glm::distance(spark->transform().position(), centre - Vector3(0.0f, radius, 0.0f)), 0.05f);
    EXPECT_LT(AngleDegrees(spark->transform().up(), Vector3(0.0f, -1.0f, 0.0f)), 2.0f)
        << "turned to face down";
  }
  // Both wheels sharing one spark would pass the parent check above, so the two objects are
  // compared as well.
  EXPECT_NE(rider->effects.wheelEffects[0], rider->effects.wheelEffects[1]);
}

}  // namespace
}  // namespace RaceGame::Moto::test
