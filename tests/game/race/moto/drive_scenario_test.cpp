// The drive model on the test road with the real motorbike prefabs, driven through its inputs once
// per physics step as the motorbike control drives it: the throttle ramp and nitro, braking on
// release, sideways moves at the control's rate held inside the road, and the whole road (bends,
// crest and jump) ridden upright.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/render/particle_system.h"
#include "game/resources/pool_manager.h"
#include "tests/game/race/moto/drive_test_support.h"

namespace RaceGame::Moto::test {
namespace {

namespace layout = road_layout;

constexpr float kDt = 0.02f;

int StepsFor(float seconds) {
  return static_cast<int>(std::lround(seconds / kDt));
}

class DriveScenarioTest : public DriveTest, public ::testing::WithParamInterface<MotoRow> {};

std::string RowName(const ::testing::TestParamInfo<MotoRow>& info) {
  return info.param.name;
}

// ---- throttle ----------------------------------------------------------------------------------

TEST_P(DriveScenarioTest, FullThrottleRampsLinearlyToTheCapInTheThrottleTime) {
  LoadRoad();
  DriveRider* rider = Spawn(GetParam(), 20.0f);
  ASSERT_NE(rider, nullptr);
  const MotoDriveControl& drive = rider->drive();
  ASSERT_FLOAT_EQ(drive.Ground_InputTime, 3.5f);
  const float cap = drive.MaxSpeedReal;
  std::vector<float> speed;
  Stepper().input = [](std::size_t, int) { return StepInput{0.0f, 1.0f}; };
  Stepper().observe = [&](int) { speed.push_back(glm::length(rider->Body().velocity())); };
  RunSteps(StepsFor(4.0f));

  EXPECT_NEAR(speed[static_cast<std::size_t>(StepsFor(1.75f))], 0.5f * cap, 0.03f * cap)
      << "halfway at half time";
  EXPECT_LT(speed[static_cast<std::size_t>(StepsFor(3.3f))], 0.97f * cap) << "not there before the time";
  EXPECT_NEAR(speed[static_cast<std::size_t>(StepsFor(3.5f)) + 2], cap, 0.005f * cap) << "there at the time";
  for (std::size_t i = static_cast<std::size_t>(StepsFor(3.6f)); i < speed.size(); ++i)
    ASSERT_NEAR(speed[i], cap, 0.005f * cap) << "held at the cap, step " << i;
  EXPECT_NEAR(drive.CurrentSpeed, GetParam().maxSpeed, 0.01f * GetParam().maxSpeed)
      << "shown in the table's unit";
}

INSTANTIATE_TEST_SUITE_P(Motos, DriveScenarioTest, ::testing::ValuesIn(kMotos), RowName);

TEST_F(DriveTest, NitroHalvesTheThrottleTime) {
  LoadRoad();
  DriveRider* rider = Spawn(kMotos[0], 20.0f);
  ASSERT_NE(rider, nullptr);
  rider->drive().BuffAccParams = 2.0f;
  const float cap = rider->drive().MaxSpeedReal;
  std::vector<float> speed;
  Stepper().input = [](std::size_t, int) { return StepInput{0.0f, 1.0f}; };
  Stepper().observe = [&](int) { speed.push_back(glm::length(rider->Body().velocity())); };
  RunSteps(StepsFor(2.5f));
  EXPECT_LT(speed[static_cast<std::size_t>(StepsFor(1.6f))], 0.97f * cap);
  EXPECT_NEAR(speed[static_cast<std::size_t>(StepsFor(1.75f)) + 2], cap, 0.005f * cap);
}

TEST_F(DriveTest, ReleasingTheThrottleBrakesAndOpeningItResumesFromThePresentSpeed) {
  LoadRoad();
  DriveRider* rider = Spawn(kMotos[0], 20.0f);
  ASSERT_NE(rider, nullptr);
  MotoDriveControl& drive = rider->drive();
  const float cap = drive.MaxSpeedReal;
  const int release = StepsFor(4.0f);
  const int reopen = release + StepsFor(1.0f);
  std::vector<float> speed;
  Stepper().input = [&](std::size_t, int step) {
    return StepInput{0.0f, step < release || step >= reopen ? 1.0f : 0.0f};
  };
  Stepper().observe = [&](int step) {
    speed.push_back(glm::length(rider->Body().velocity()));
    if (step == release) {
      EXPECT_EQ(drive.HandBreak(), 1.0f);
      EXPECT_EQ(drive.m_WheelColliders[1]->motorTorque(), 0.0f) << "no drive";
      EXPECT_EQ(drive.m_WheelColliders[1]->brakeTorque(), std::numeric_limits<float>::max())
          << "rear wheel held";
      EXPECT_EQ(drive.m_WheelColliders[0]->brakeTorque(), 0.0f) << "the front wheel takes no hand brake";
    }
    if (step == reopen) {
      EXPECT_EQ(drive.m_WheelColliders[1]->brakeTorque(), 0.0f) << "released with the throttle";
    }
  };
  RunSteps(reopen + StepsFor(1.0f));

  for (int i = release; i < reopen; ++i)
    ASSERT_LE(speed[static_cast<std::size_t>(i)], speed[static_cast<std::size_t>(i - 1)] + 1e-3f)
        << "step " << i;
  // The cap shrinks by (1 - dt) each step and the speed with it.
  const float braked = speed[static_cast<std::size_t>(reopen - 1)];
  EXPECT_NEAR(braked, cap * std::pow(1.0f - kDt, static_cast<float>(reopen - release)), 0.03f * cap);
  // Back on the throttle the ramp climbs from there at the usual rate, not from standstill.
  const float climbed = speed[static_cast<std::size_t>(reopen + 25)];
  EXPECT_NEAR(climbed, braked + cap * 25.0f * kDt / 3.5f, 0.03f * cap);
}

// ---- sideways ----------------------------------------------------------------------------------

TEST_F(DriveTest, FullSidewaysInputCrossesAtTheControlsRateAndStaysOnTheRoad) {
  LoadRoad();
  DriveRider* rider = Spawn(kMotos[0], 20.0f);
  ASSERT_NE(rider, nullptr);
  const int push = StepsFor(4.0f);         // at the cap by then, on the first straight
  const int stop = push + StepsFor(2.2f);  // at the edge well before this
  std::vector<float> lateral, lean;
  float widest = 0.0f;
  Stepper().input = [&](std::size_t, int step) {
    return StepInput{step >= push && step < stop ? 1.0f : 0.0f, 1.0f};
  };
  Stepper().observe = [&](int) {
    lateral.push_back(rider->LateralOffset());
    lean.push_back(rider->LeanDegrees());
    widest = std::max(widest, std::fabs(rider->LateralOffset()));
  };
  RunSteps(stop + StepsFor(1.5f));
  ASSERT_LT(rider->Follower().progressDistance, layout::kFirstBendFrom) << "all of it on the first straight";

  // At the cap the sensitivity is 1: 5 m/s across, as the control moves its target.
  const float rate =
      (lateral[static_cast<std::size_t>(push + 40)] - lateral[static_cast<std::size_t>(push + 15)]) /
      (25.0f * kDt);
  EXPECT_NEAR(rate, rider->fixHor_Speed, 0.1f * rider->fixHor_Speed);
  EXPECT_GT(lean[static_cast<std::size_t>(push + 30)], 3.0f) << "leaning into the move";
  EXPECT_FLOAT_EQ(rider->fixHor, 0.0f + rider->horClamp.right) << "the target stops at the half width";
  // The lean pushes the motorbike a little past its target while the input holds it at the edge; it
  // never leaves the paved road (1.5 m shoulders) and settles onto the edge once the input stops.
  EXPECT_LT(widest, 6.0f + 0.5f);
  EXPECT_NEAR(lateral.back(), 6.0f, 0.1f);
  EXPECT_LT(std::fabs(lean.back()), 1.5f) << "upright again";
}

// ---- the whole road ----------------------------------------------------------------------------

struct RideRecord {
  float maxTiltGrounded = 0.0f;
  float maxLateral = 0.0f;
  float minHeight = 1e9f, maxHeight = -1e9f;  // grounded, on the bends and the crest
  int crestAirborneSteps = 0;
  float takeoff = -1.0f, landing = -1.0f;  // distances
  int firstFloorStep = -1, firstIsFloorStep = -1;
  float flight = 0.0f;
  float maxTiltAfterLanding = 0.0f;
  bool sawReplaceStretch = false;
  bool cameraFollowedStretch = true;
};

/// Rides the test road at full throttle, no sideways input, up to `until` metres.
RideRecord Ride(DriveTest& t, DriveRider& rider, float until) {
  RideRecord r;
  MotoDriveControl& d = rider.drive();
  bool wasFloor = false;
  int landedAt = -1;
  t.Stepper().input = [](std::size_t, int) { return StepInput{0.0f, 1.0f}; };
  t.Stepper().observe = [&](int step) {
    const float at = rider.Follower().progressDistance;
    const bool jump = at > layout::kKickerFrom && at < layout::kLandingTo + 60.0f;
    if (!d.isFloor) {
      if (!jump || landedAt < 0) r.maxTiltGrounded = std::max(r.maxTiltGrounded, rider.TiltDegrees());
      r.maxLateral = std::max(r.maxLateral, std::fabs(rider.LateralOffset()));
      if (at > 100.0f && at < layout::kKickerFrom) {
        r.minHeight = std::min(r.minHeight, rider.HeightAboveRoad());
        r.maxHeight = std::max(r.maxHeight, rider.HeightAboveRoad());
      }
    }
    if (d.isFloor && at > layout::kCrestFrom && at < layout::kCrestTo) ++r.crestAirborneSteps;
    if (jump && d.isFloor && !wasFloor && r.takeoff < 0.0f) {
      r.takeoff = at;
      r.firstFloorStep = step;
    }
    if (jump && d.IsFloor() && r.firstIsFloorStep < 0) r.firstIsFloorStep = step;
    if (jump && d.isFloor && d.rpd != nullptr) {
      r.sawReplaceStretch = true;
      if (glm::distance(d.cameraDir, d.rpd->GetForward(at)) > 1e-5f) r.cameraFollowedStretch = false;
    }
    if (jump && !d.isFloor && wasFloor && r.landing < 0.0f && r.takeoff >= 0.0f) {
      r.landing = at;
      landedAt = step;
    }
    if (landedAt >= 0 && step > landedAt + StepsFor(0.6f))
      r.maxTiltAfterLanding = std::max(r.maxTiltAfterLanding, rider.TiltDegrees());
    r.flight = std::max(r.flight, d.floor_time);
    wasFloor = d.isFloor;
  };
  for (int guard = 0; rider.Follower().progressDistance < until && guard < 4000; ++guard) t.RunSteps(1);
  return r;
}

class WholeRoadTest : public DriveTest, public ::testing::WithParamInterface<MotoRow> {};

TEST_P(WholeRoadTest, FullyUpgradedTheMotorbikeRidesTheBendsAndTheCrestAndLandsTheJump) {
  LoadRoad();
  DriveRider* rider = Spawn(GetParam(), 20.0f);
  ASSERT_NE(rider, nullptr);
  const RideRecord r = Ride(*this, *rider, layout::kLandingTo + 150.0f);
  ASSERT_GE(rider->Follower().progressDistance, layout::kLandingTo + 150.0f) << "rode the road to its end";

  EXPECT_LT(r.maxTiltGrounded, 12.0f) << "upright on the ground";
  EXPECT_LT(r.maxLateral, 1.5f) << "on its line through the bends";
  EXPECT_GT(r.minHeight, -0.35f) << "the suspension holds it off the road";
  EXPECT_LT(r.maxHeight, 0.25f) << "pressed onto the road";
  EXPECT_EQ(r.crestAirborneSteps, 0) << "holds the road over the crest";

  EXPECT_GT(r.takeoff, layout::kLip - 10.0f) << "takes off at the lip";
  EXPECT_LT(r.takeoff, layout::kLip + 10.0f);
  EXPECT_GT(r.flight, 0.3f);
  EXPECT_GT(r.landing, r.takeoff);
  EXPECT_LT(r.maxTiltAfterLanding, 8.0f) << "upright after the landing";
  EXPECT_TRUE(r.sawReplaceStretch) << "the jump's stretch steers the flight";
  EXPECT_TRUE(r.cameraFollowedStretch);
  EXPECT_GE(r.firstIsFloorStep - r.firstFloorStep, 4) << "IsFloor waits 0.1 s of flight";
  EXPECT_LE(r.firstIsFloorStep - r.firstFloorStep, 5);
  EXPECT_NEAR(rider->drive().CurrentSpeed, GetParam().maxSpeed, 0.01f * GetParam().maxSpeed)
      << "back at the cap";
  EXPECT_TRUE(Errors().empty());
}

INSTANTIATE_TEST_SUITE_P(Motos, WholeRoadTest, ::testing::ValuesIn(kMotosUpgraded), RowName);

TEST_F(DriveTest, ALongFlightSparksTheWheelsThatTouchDown) {
  LoadRoad();
  DriveRider* rider = Spawn(kMotosUpgraded[3], 20.0f);
  ASSERT_NE(rider, nullptr);
  const RideRecord r = Ride(*this, *rider, layout::kLandingTo + 100.0f);
  ASSERT_GT(r.flight, 0.5f);
  const std::vector<int>& sparks = rider->effects.grounded;
  // The first grounded step fires the spark of each wheel down then (both when they land together);
  // the steps after it are no landing.
  ASSERT_FALSE(sparks.empty());
  EXPECT_LE(sparks.size(), 2u) << "once per landing, not every grounded step";
  for (int wheel : sparks) EXPECT_TRUE(wheel == 0 || wheel == 1);
}

// A wheel's spark shows only while it is alive, and then it is under its wheel, from the very step
// its landing lights it.
TEST_F(DriveTest, ALitSparkIsUnderItsWheelFromTheStepItsLandingLightsIt) {
  LoadRoad();
  engine::GameObject* framework = runtime->CreateGameObject("Pools");
  auto* pools = framework->AddComponent<TarnFramework::Core::PoolManager>();
  TarnFramework::Core::PoolManager::instance = pools;
  struct Unset {
    ~Unset() { TarnFramework::Core::PoolManager::instance = nullptr; }
  } unset;
  pools->DestoryPool.SetParent(&framework->transform());
  for (int i = 0; i < 2; ++i) {
    engine::GameObject* spark = runtime->CreateGameObject("Spark");
    auto* particles = spark->AddComponent<engine::ParticleSystem>();
    particles->loop = false;
    particles->playOnAwake = false;
    particles->duration = 0.4f;
    particles->startLifetime = 0.35f;
    particles->Stop(true, engine::ParticleSystemStopBehavior::StopEmittingAndClear);  // quiet until a landing
    pools->DestoryPool.OnLoad(MotoDriveControl::kTouchDownEffect, spark, {});
  }
  DriveRider* rider = Spawn(kMotosUpgraded[3], 20.0f);
  ASSERT_NE(rider, nullptr);
  rider->effects.playSparks = true;
  const MotoDriveControl& drive = rider->drive();
  for (engine::GameObject* spark : rider->effects.wheelEffects) {
    ASSERT_NE(spark, nullptr);
    ASSERT_FALSE(spark->GetComponent<engine::ParticleSystem>()->IsAlive());
  }

  int alive = 0, litThisStep = 0, misplaced = 0;
  std::size_t lit = 0;
  Stepper().input = [](std::size_t, int) { return StepInput{0.0f, 1.0f}; };
  Stepper().observe = [&](int) {
    // After the drive step, before the physics step: the wheels are where the drive step saw them.
    for (std::size_t k = 0; k < 2; ++k) {
      engine::GameObject* spark = rider->effects.wheelEffects[k];
      ASSERT_NE(spark, nullptr);
      if (!spark->GetComponent<engine::ParticleSystem>()->IsAlive()) continue;
      ++alive;
      engine::Vector3 centre(0.0f);
      engine::Quaternion turn(1.0f, 0.0f, 0.0f, 0.0f);
      drive.m_WheelColliders[k]->GetWorldPose(centre, turn);
      const engine::Vector3 under = centre - engine::Vector3(0.0f, drive.m_WheelColliders[k]->radius(), 0.0f);
      if (glm::distance(spark->transform().position(), under) > 0.01f) ++misplaced;
    }
    if (rider->effects.grounded.size() > lit) ++litThisStep;
    lit = rider->effects.grounded.size();
  };
  for (int guard = 0; rider->Follower().progressDistance < layout::kLandingTo + 60.0f && guard < 4000;
       ++guard)
    RunSteps(1);
  ASSERT_GT(litThisStep, 0) << "the jump's landing lights the sparks";
  EXPECT_GT(alive, litThisStep) << "a lit spark lives on for some steps";
  EXPECT_EQ(misplaced, 0);
}

}  // namespace
}  // namespace RaceGame::Moto::test
