// The rider's pose: the lean follows the sideways input and eases back when it is let go; the
// move-along value follows the speed on the ground and sinks in the air; the motorbike's clips go
// over the rider's controller; and a crash throws the rider as a ragdoll that a reset puts back.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/log.h"
#include "engine/physics/joint.h"
#include "game/race/moto/rider_controller.h"
#include "rider_test_support.h"

namespace RaceGame::Moto::rider_test {
namespace {

using engine::Vector3;

/// A rider with an animator and nothing else: the pose alone.
class RiderPoseTest : public RiderWorldTest {
 protected:
  RiderController* rider = nullptr;
  engine::Animator* animator = nullptr;
  FakeDrive drive;

  void SetUp() override {
    engine::GameObject* go = runtime.CreateGameObject("Rider");
    animator = go->AddComponent<engine::Animator>();
    rider = go->AddComponent<RiderController>();
    rider->animator = animator;
    rider->Init(drive);
  }

  void Pose(float h, int steps = 1) {
    for (int i = 0; i < steps; ++i) rider->FixedLogic(drive, h);
  }
};

TEST_F(RiderPoseTest, TheLeanFollowsTheSidewaysInputWithinOneEachWay) {
  Pose(0.3f);
  EXPECT_FLOAT_EQ(rider->HorParams, 0.3f);
  EXPECT_FLOAT_EQ(animator->GetFloat("lean"), 0.3f);
  Pose(0.3f, 2);
  EXPECT_FLOAT_EQ(rider->HorParams, 0.9f);
  Pose(0.3f);
  EXPECT_FLOAT_EQ(rider->HorParams, 1.0f);  // held at a full lean
  Pose(-0.5f, 5);
  EXPECT_FLOAT_EQ(rider->HorParams, -1.0f);
  EXPECT_FLOAT_EQ(animator->GetFloat("lean"), -1.0f);
  rider->HorParamsSpeed = 0.5f;
  Pose(0.4f);
  EXPECT_FLOAT_EQ(rider->HorParams, -0.8f);
}

struct ReturnCase {
  float lean;         // lean at release
  float firstStep;    // lean one step after release
  int stepsToCentre;  // steps until it is back at 0
};

class RiderReturnTest : public RiderPoseTest, public ::testing::WithParamInterface<ReturnCase> {};

TEST_P(RiderReturnTest, LettingGoBringsTheLeanBackLinearlyInTime2HorCenterPerFullLean) {
  const ReturnCase c = GetParam();
  rider->HorParams = 0.0f;
  Pose(c.lean);  // one step of input sets the lean
  ASSERT_FLOAT_EQ(rider->HorParams, c.lean);
  Pose(0.0f);
  EXPECT_NEAR(rider->HorParams, c.firstStep, 1e-5f);
  float previous = rider->HorParams;
  float previousDrop = -1.0f;
  for (int i = 2; i < c.stepsToCentre; ++i) {
    Pose(0.0f);
    const float drop = previous - rider->HorParams;
    EXPECT_GT(std::fabs(rider->HorParams), 0.0f) << "step " << i;
    if (previousDrop >= 0.0f) {
      EXPECT_NEAR(drop, previousDrop, 1e-5f) << "steady pace, step " << i;
    }
    previousDrop = drop;
    previous = rider->HorParams;
  }
  Pose(0.0f);
  EXPECT_NEAR(rider->HorParams, 0.0f, 1e-5f);
  Pose(0.0f, 5);
  EXPECT_NEAR(rider->HorParams, 0.0f, 1e-6f);
  EXPECT_NEAR(animator->GetFloat("lean"), 0.0f, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Leans, RiderReturnTest,
                         ::testing::Values(
                             // Full lean: 0.3 s back, 1/15 of the way per step.
                             ReturnCase{1.0f, 0.28f / 0.3f, 15},
                             // Half lean: 0.15 s back, but it starts from half of itself (0.25) as the return
                             // is measured against the full time.
                             ReturnCase{0.5f, 0.5f * 0.13f / 0.3f, 8}, ReturnCase{-1.0f, -0.28f / 0.3f, 15}));

TEST_F(RiderPoseTest, MoveAlongRisesTowardTheSpeedOnTheGroundAndSinksInTheAir) {
  drive.speed = 50.0f;  // half of maxSpeed 100
  Pose(0.0f, 10);
  EXPECT_NEAR(rider->VerParams, 0.2f, 1e-5f);  // rising at 1 per second
  Pose(0.0f, 20);
  EXPECT_NEAR(rider->VerParams, 0.5f, 1e-5f);  // and held at the normalised speed
  EXPECT_NEAR(animator->GetFloat("moveAlong"), 0.5f, 1e-5f);

  drive.speed = 20.0f;  // slower: down at once
  Pose(0.0f);
  EXPECT_NEAR(rider->VerParams, 0.2f, 1e-5f);

  drive.floor = true;  // airborne
  Pose(0.0f);
  EXPECT_FLOAT_EQ(rider->verParamsDir, -1.0f);
  EXPECT_NEAR(rider->VerParams, 0.18f, 1e-5f);
  Pose(0.0f, 30);
  EXPECT_NEAR(rider->VerParams, -0.42f, 1e-4f);
  Pose(0.0f, 40);
  EXPECT_FLOAT_EQ(rider->VerParams, -1.0f);

  drive.floor = false;  // landed: back up at 1 per second toward 0.2
  Pose(0.0f);
  EXPECT_FLOAT_EQ(rider->verParamsDir, 1.0f);
  EXPECT_NEAR(rider->VerParams, -0.98f, 1e-5f);
  Pose(0.0f, 59);
  EXPECT_NEAR(rider->VerParams, 0.2f, 1e-4f);
  Pose(0.0f, 10);
  EXPECT_NEAR(rider->VerParams, 0.2f, 1e-5f);
}

TEST_F(RiderPoseTest, ASpeedAboveTheMappedMaximumCountsAsOne) {
  drive.speed = 250.0f;
  Pose(0.0f);
  EXPECT_FLOAT_EQ(rider->speed2Ver, 1.0f);
  EXPECT_FLOAT_EQ(rider->NormalizeSpeed(), 1.0f);
}

TEST_F(RiderPoseTest, NoMappedMaximumAndNoReturnTimeLeaveThePoseFinite) {
  rider->maxSpeed = 0.0f;
  rider->time2HorCenter = 0.0f;
  drive.speed = 0.0f;
  Pose(0.8f);
  Pose(0.0f);
  EXPECT_FLOAT_EQ(rider->speed2Ver, 0.0f);
  EXPECT_FLOAT_EQ(rider->HorParams, 0.0f);  // straight back to the centre
  drive.speed = 80.0f;
  Pose(0.0f, 10);
  EXPECT_TRUE(std::isfinite(rider->VerParams));
  EXPECT_FLOAT_EQ(rider->VerParams, 0.0f);
  EXPECT_TRUE(std::isfinite(animator->GetFloat("moveAlong")));
  EXPECT_TRUE(std::isfinite(animator->GetFloat("lean")));
}

TEST_F(RiderPoseTest, AMotorbikesClipsGoOverTheRidersControllerAndAnotherReplacesThem) {
  const engine::AnimationClip* ownIdle = animator->runtimeAnimatorController()->FindClip("Idle");
  ASSERT_NE(ownIdle, nullptr);
  MotoRiderClips moto01{engine::AnimationClip::Make("Moto01_Idle", 2.0f, true),
                        engine::AnimationClip::Make("Moto01_Left", 1.0f, true),
                        engine::AnimationClip::Make("Moto01_Right", 1.0f, true),
                        engine::AnimationClip::Make("Moto01_Back", 1.0f, true),
                        engine::AnimationClip::Make("Moto01_Forward", 1.0f, true)};
  rider->SetAnimation(moto01);
  ASSERT_NE(rider->motoAnimation, nullptr);
  EXPECT_EQ(animator->runtimeAnimatorController(), rider->motoAnimation);
  EXPECT_EQ(rider->motoAnimation->FindClip("Idle"), moto01.Idle.get());
  EXPECT_EQ(rider->motoAnimation->FindClip("MoveForward"), moto01.MoveForward.get());
  EXPECT_EQ(animator->currentClip(), moto01.Idle.get());
  // The parameters live on through the override.
  Pose(0.5f);
  EXPECT_FLOAT_EQ(animator->GetFloat("lean"), 0.5f);

  // A second motorbike: the same override, its clips; one clip it lacks plays the rider's own.
  const auto override = rider->motoAnimation;
  MotoRiderClips moto02{engine::AnimationClip::Make("Moto02_Idle", 1.5f, true), nullptr,
                        engine::AnimationClip::Make("Moto02_Right", 1.0f, true), nullptr, nullptr};
  rider->SetAnimation(moto02);
  EXPECT_EQ(rider->motoAnimation, override);
  EXPECT_EQ(rider->motoAnimation->FindClip("Idle"), moto02.Idle.get());
  EXPECT_EQ(rider->motoAnimation->FindClip("RightLean"), moto02.RightLean.get());
  EXPECT_NE(rider->motoAnimation->FindClip("LeftLean"), nullptr);
  EXPECT_NE(rider->motoAnimation->FindClip("LeftLean"), moto01.LeftLean.get());
}

TEST_F(RiderWorldTest, ClipsForARiderWithoutAnAnimatorAreRefusedWithTheRidersName) {
  engine::LogCapture log;
  auto* rider = runtime.CreateGameObject("Lonely")->AddComponent<RiderController>();
  rider->SetAnimation(MotoRiderClips{});
  EXPECT_EQ(rider->motoAnimation, nullptr);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Lonely"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "animator"));
}

// ---- the ragdoll, on the committed player's rider ----------------------------------------------

class RiderRagdollTest : public RiderWorldTest {
 protected:
  engine::GameObject* bike = nullptr;
  engine::GameObject* go = nullptr;
  RiderController* rider = nullptr;
  FakeDrive drive;
  std::vector<engine::Joint*> joints;

  void SetUp() override {
    Ground();
    // Mounted as the race actors mount it: under the motorbike, turned half round.
    bike = runtime.CreateGameObject("Moto");
    bike->transform().SetPosition(Vector3(0.0f, 0.0f, 0.0f));
    go = Load("Level/Driver/Npc02_Moto01", &bike->transform());
    ASSERT_NE(go, nullptr);
    go->transform().SetLocalPosition(Vector3(0.0f));
    go->transform().SetLocalEulerAngles(Vector3(0.0f, 180.0f, 0.0f));
    rider = go->GetComponent<RiderController>();
    ASSERT_NE(rider, nullptr);
    rider->Init(drive);
    go->GetComponentsInChildren<engine::Joint>(joints);
  }

  float WorstGap() const {
    float worst = 0.0f;
    for (const engine::Joint* j : joints)
      worst = std::max(worst, glm::length(j->WorldAnchor() - j->ConnectedWorldAnchor()));
    return worst;
  }
};

TEST_F(RiderRagdollTest, RidingTheRiderIsAnimatedAndItsPartsFollowTheMotorbikeAsTriggers) {
  ASSERT_GE(rider->rigidbodies.size(), 5u);
  EXPECT_EQ(rider->colliders.size(), rider->rigidbodies.size());
  EXPECT_FALSE(rider->IsRagdoll());
  for (const auto& rb : rider->rigidbodies) EXPECT_TRUE(rb->isKinematic());
  for (const auto& c : rider->colliders) EXPECT_TRUE(c->isTrigger());
  EXPECT_TRUE(rider->animator->enabled());
  const Vector3 head = go->transform().Find("root/Head")->position();
  bike->transform().Translate(Vector3(0.0f, 0.0f, 5.0f));
  Step(20);
  EXPECT_NEAR(glm::length(go->transform().Find("root/Head")->position() - (head + Vector3(0.0f, 0.0f, 5.0f))),
              0.0f, 1e-4f);
}

TEST_F(RiderRagdollTest, ACrashThrowsTheRiderAsOneBodyAndTheResetPutsItBackInTheRidingPose) {
  std::vector<Vector3> positions;
  std::vector<engine::Quaternion> rotations;
  for (const auto& rb : rider->rigidbodies) {
    positions.push_back(rb->transform().localPosition());
    rotations.push_back(rb->transform().localRotation());
  }
  Step();

  // The crash: the rider is let go of, turned ragdoll and blown forward from behind the motorbike.
  go->transform().SetParent(nullptr, true);
  rider->AcitveRagdoll();
  EXPECT_TRUE(rider->IsRagdoll());
  EXPECT_FALSE(rider->animator->enabled());
  for (const auto& rb : rider->rigidbodies) EXPECT_FALSE(rb->isKinematic());
  for (const auto& c : rider->colliders) EXPECT_FALSE(c->isTrigger());
  rider->RagdollAddExplosionForce(3000.0f, bike->transform().position() - bike->transform().forward(), 10.0f);
  const Vector3 before = rider->ragdoll()->centerOfMass();
  float worst = 0.0f;
  for (int i = 0; i < 150; ++i) {
    Step();
    worst = std::max(worst, WorstGap());
  }
  // The blast throws the 2 kg arms far faster than the 14 kg body: a joint may open by a few
  // centimetres for a step while a limb spins, never more, and it closes again.
  EXPECT_LT(worst, 0.15f) << "every part stayed on its joint";
  EXPECT_LT(WorstGap(), 0.01f) << "and lying still the parts sit on their joints";
  const Vector3 after = rider->ragdoll()->centerOfMass();
  EXPECT_LT(after.y, 0.5f) << "down on the road";
  EXPECT_GT(after.z - before.z, 0.5f) << "thrown forward";
  for (const auto& rb : rider->rigidbodies) EXPECT_GT(rb->transform().position().y, -0.1f) << rb->name();

  // The reset: back on the motorbike and in the riding pose, animated again.
  const std::int64_t updates = rider->animator->updateCount();
  go->transform().SetParent(&bike->transform(), false);
  go->transform().SetLocalPosition(Vector3(0.0f));
  go->transform().SetLocalEulerAngles(Vector3(0.0f, 180.0f, 0.0f));
  go->transform().Find("root")->SetLocalPosition(Vector3(0.0f));
  rider->DeAcitveRagdoll();
  EXPECT_FALSE(rider->IsRagdoll());
  EXPECT_TRUE(rider->animator->enabled());
  EXPECT_EQ(rider->animator->updateCount(), updates + 1);
  for (std::size_t i = 0; i < rider->rigidbodies.size(); ++i) {
    const engine::Rigidbody* rb = rider->rigidbodies[i].Get();
    EXPECT_TRUE(rb->isKinematic());
    EXPECT_EQ(rb->transform().localPosition(), positions[i]) << rb->name();
    EXPECT_EQ(rb->transform().localRotation(), rotations[i]) << rb->name();
  }
  for (const auto& c : rider->colliders) EXPECT_TRUE(c->isTrigger());
  Step(20);
  EXPECT_LT(WorstGap(), 1e-3f);
  for (std::size_t i = 0; i < rider->rigidbodies.size(); ++i)
    EXPECT_NEAR(glm::length(rider->rigidbodies[i]->transform().localPosition() - positions[i]), 0.0f, 1e-5f);
}

TEST_F(RiderRagdollTest, ARiderCarriedAtSpeedFallsFromRestWhereTheCrashHappened) {
  for (int i = 0; i < 20; ++i) {
    bike->transform().Translate(Vector3(0.0f, 0.0f, 0.5f));  // 25 m/s
    Step();
  }
  const Vector3 at = rider->ragdoll()->centerOfMass();
  go->transform().SetParent(nullptr, true);
  rider->AcitveRagdoll();
  Step(50);
  // Dropped, not flung on at the motorbike's speed: a second at 25 m/s would be 25 m.
  EXPECT_LT(std::fabs(rider->ragdoll()->centerOfMass().z - at.z), 1.0f);
  EXPECT_LT(rider->ragdoll()->centerOfMass().y, at.y - 0.3f);
}

TEST_F(RiderRagdollTest, ForcesReachEveryPartOnlyWhileTheRiderIsARagdoll) {
  Step();
  rider->RagdollAddForce(Vector3(0.0f, 50.0f, 0.0f), engine::ForceMode::VelocityChange);
  Step();
  for (const auto& rb : rider->rigidbodies) EXPECT_EQ(rb->velocity(), Vector3(0.0f)) << rb->name();
  go->transform().SetParent(nullptr, true);
  rider->AcitveRagdoll();
  rider->RagdollAddForce(Vector3(0.0f, 5.0f, 0.0f), engine::ForceMode::VelocityChange);
  Step();
  for (const auto& rb : rider->rigidbodies) EXPECT_GT(rb->velocity().y, 3.0f) << rb->name();
}

}  // namespace
}  // namespace RaceGame::Moto::rider_test
