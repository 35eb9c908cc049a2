// The race camera rig: the heading blend, the spin control, the roll, binding the player's
// control, and following a moving motorbike body step by step on the virtual clock.
#include "game/race/camera/auto_cam.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/mathf.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/flow/game_manager.h"
#include "game/race/moto/moto_drive_control.h"
#include "game/race/moto/moto_user_control.h"
#include "tests/game/race/camera/camera_test_support.h"

namespace RaceGame::Moto {
namespace {

using Camera::test::DegreesBetween;
using Camera::test::kStep;
using engine::EulerDegrees;
using engine::Vector3;

/// Steps the rig once per physics step as the race manager does.
class RigDriver final : public engine::Component {
 public:
  // Stays null until a test sets it, and steps are skipped until then.
  AutoCam* rig = nullptr;
  Vector3 up{0.0f, 1.0f, 0.0f};
  void FixedUpdate() override {
    if (rig != nullptr) rig->FixedLogic(up);
  }
};

// A level unit heading turned from the world's forward, used both for camera directions and for
// the headings expected of the rig.
Vector3 Yawed(float degrees) {
  return EulerDegrees(Vector3(0.0f, degrees, 0.0f)) * engine::axis::Forward;
}

class AutoCamTest : public Camera::test::CameraTest {
 protected:
  // Each call adds a new rig, so the cases of a loop do not inherit the turn amount or roll of the
  // case before.
  AutoCam* Rig() { return Object("CameraRig")->AddComponent<AutoCam>(); }
  /// A motorbike: a body, its drive model (whose camera direction the test sets) and its control.
  engine::GameObject* Bike(const char* name, const Vector3& position = Vector3(0.0f)) {
    engine::GameObject* go = Object(name, position);
    go->set_tag("Player");
    engine::Rigidbody* body = go->AddComponent<engine::Rigidbody>();
    // Without gravity the body keeps its height and moves only by the velocity a test gives it.
    body->SetUseGravity(false);
    go->AddComponent<engine::SphereCollider>();
    go->AddComponent<MotoDriveControl>();
    go->AddComponent<MotoUserControl>();
    return go;
  }
  // Gives tests the drive model, where they set the camera direction and ground normal the rig
  // works from.
  static MotoDriveControl* Drive(engine::GameObject* bike) { return bike->GetComponent<MotoDriveControl>(); }
};

TEST_F(AutoCamTest, HeadingClosesHalfADegreePerStepAndSnapsWhenClose) {
  const Vector3 cf = Yawed(10.0f);
  Vector3 f = engine::axis::Forward;
  for (int step = 1; step <= 19; ++step) {
    f = AutoCam::BlendHeading(f, cf);
    // An assertion, since each step starts from the result of the last and one wrong step would
    // spoil all that follow.
    ASSERT_NEAR(DegreesBetween(engine::axis::Forward, f), 0.5f * static_cast<float>(step), 1e-2f) << step;
  }
  EXPECT_NEAR(DegreesBetween(f, cf), 0.5f, 1e-2f);
  // After 19 steps 9.5 of the 10 degrees are closed. The twentieth must return the wanted heading
  // itself, hence the exact comparison.
  EXPECT_EQ(AutoCam::BlendHeading(f, cf), cf) << "half a degree is the last step";

  // 0.3 degrees is less than one step, so the heading lands on the target and does not swing past
  // it.
  const Vector3 near = Yawed(0.3f);
  EXPECT_EQ(AutoCam::BlendHeading(engine::axis::Forward, near), near);
  EXPECT_EQ(AutoCam::BlendHeading(near, near), near);
}

TEST_F(AutoCamTest, TheRigLooksHalfADegreeFromTheBikeTowardItsCameraDirection) {
  AutoCam* rig = Rig();
  // 50 times the 0.02 s step is 1, a whole blend. The turn amount is set to 1 as well, so it does
  // not have to build up first.
  rig->m_TurnSpeed = 50.0f;  // blend all the way in one step, to read the heading itself
  rig->m_CurrentTurnAmount = 1.0f;
  engine::GameObject* bike = Bike("Player");
  Drive(bike)->cameraDir = Yawed(10.0f);
  rig->SetTarget(&bike->transform());
  rig->FixedLogic(engine::axis::Up);
  const Vector3 forward = rig->transform().forward();
  // The heading is blended from the bike's own forward, so one step gives 0.5 degrees and leaves
  // 9.5 to the camera direction.
  EXPECT_NEAR(DegreesBetween(forward, engine::axis::Forward), 0.5f, 0.02f);
  EXPECT_NEAR(DegreesBetween(forward, Yawed(10.0f)), 9.5f, 0.02f);
}

TEST_F(AutoCamTest, SpinAllowanceRunsFromThreeQuartersOfTheLimitToTheLimit) {
  struct Case {
    float spin, amount;
  };
  for (const Case& c : {Case{0.0f, 1.0f}, Case{60.0f, 1.0f}, Case{67.5f, 1.0f}, Case{78.75f, 0.5f},
                        Case{90.0f, 0.0f}, Case{400.0f, 0.0f}}) {
    // With a limit of 90 the allowance falls from 1 at 67.5 to 0 at 90. At 78.75 it is (90 -
    // 78.75) / 22.5 = 0.5, and outside that range it stays at 1 or 0.
    EXPECT_NEAR(AutoCam::SpinTurnAmount(c.spin, 90.0f), c.amount, 1e-5f) << c.spin;
  }
}

TEST_F(AutoCamTest, AFastSpinHoldsTheTurnAndASlowOneKeepsIt) {
  struct Case {
    float degreesPerSecond;
    float low, high;  // where the turn amount ends after one second
  };
  // 60 degrees a second is below three quarters of the limit and keeps the whole turn; 100 is
  // above the limit and takes it away.
  for (const Case& c : {Case{60.0f, 0.999f, 1.0f}, Case{100.0f, 0.0f, 0.01f}}) {
    AutoCam* rig = Rig();
    rig->m_CurrentTurnAmount = 1.0f;
    engine::GameObject* target = Object("Spinner");
    rig->SetTarget(&target->transform());
    for (int i = 1; i <= 50; ++i) {
      // The angle is set from the step number and not added up: 100 degrees a second is 2 degrees
      // a step and exactly 100 after the fiftieth.
      target->transform().SetRotation(EulerDegrees(Vector3(0.0f, c.degreesPerSecond * kStep * i, 0.0f)));
      rig->FixedLogic(engine::axis::Up);
    }
    EXPECT_GE(rig->m_CurrentTurnAmount, c.low) << c.degreesPerSecond;
    EXPECT_LE(rig->m_CurrentTurnAmount, c.high) << c.degreesPerSecond;
    // The remembered angle must be the target's latest yaw, since the next step measures the spin
    // from it.
    EXPECT_NEAR(rig->m_LastFlatAngle, engine::FollowRig::DeltaAngle(0.0f, c.degreesPerSecond), 1e-3f);
  }
}

TEST_F(AutoCamTest, WithoutASpinLimitTheTurnIsAlwaysWhole) {
  AutoCam* rig = Rig();
  // A limit of zero switches the spin control off. The jump of 170 degrees in one step, 8500
  // degrees a second, would otherwise hold the turn.
  rig->m_SpinTurnLimit = 0.0f;
  engine::GameObject* target = Object("Spinner");
  rig->SetTarget(&target->transform());
  target->transform().SetRotation(EulerDegrees(Vector3(0.0f, 170.0f, 0.0f)));
  rig->FixedLogic(engine::axis::Up);
  EXPECT_EQ(rig->m_CurrentTurnAmount, 1.0f);
}

TEST_F(AutoCamTest, RollUpSnapsToTheUpDirectionWithoutARollSpeed) {
  const Vector3 tilted = glm::normalize(Vector3(0.4f, 1.0f, 0.0f));
  for (float rollSpeed : {0.0f, -1.0f, 0.2f}) {
    AutoCam* rig = Rig();
    rig->m_RollSpeed = rollSpeed;
    // The up direction starts at the normal it is given, about 22 degrees off vertical, so it has
    // nothing left to follow and only the roll can lag behind.
    rig->m_UpDir = tilted;
    rig->SetTarget(&Object("Target")->transform());
    for (int i = 0; i < 3; ++i) {
      rig->FixedLogic(tilted);
      // Zero and negative roll speeds both copy the up direction exactly, while 0.2 is still more
      // than a degree behind after three steps.
      if (rollSpeed <= 0.0f)
        ASSERT_EQ(rig->m_RollUp, rig->m_UpDir) << rollSpeed;
      else
        ASSERT_GT(DegreesBetween(rig->m_RollUp, rig->m_UpDir), 1.0f) << "a roll speed follows slowly";
    }
  }
}

TEST_F(AutoCamTest, UpDirectionFollowsTheGroundNormalByTwiceTheStep) {
  AutoCam* rig = Rig();
  const Vector3 side = engine::axis::Right;
  rig->FixedLogic(side);  // no target: the up direction still follows
  // The blend is twice the step, 0.04, so one step covers 3.6 of the 90 degrees.
  EXPECT_NEAR(DegreesBetween(rig->m_UpDir, engine::axis::Up), 90.0f * 2.0f * kStep, 1e-3f);
  EXPECT_EQ(rig->transform().position(), Vector3(0.0f)) << "nothing to follow, nothing moves";
}

TEST_F(AutoCamTest, SetTargetBindsTheFirstControlAndKeepsIt) {
  AutoCam* rig = Rig();
  engine::GameObject* marker = Object("Marker");
  // A target without a control must not use up the binding: the first bike that comes after it
  // still gets bound.
  rig->SetTarget(&marker->transform());
  EXPECT_FALSE(rig->userControl) << "a target without a control binds none";

  engine::GameObject* a = Bike("PlayerA");
  engine::GameObject* b = Bike("PlayerB");
  rig->SetTarget(&a->transform());
  EXPECT_EQ(rig->userControl.Get(), a->GetComponent<MotoUserControl>());
  EXPECT_EQ(rig->targetRigidbody.Get(), a->GetComponent<engine::Rigidbody>());

  rig->SetTarget(nullptr);  // the finish lets go of the player
  EXPECT_EQ(rig->Target(), nullptr);
  // Letting go of the target does not let go of the control.
  EXPECT_EQ(rig->userControl.Get(), a->GetComponent<MotoUserControl>());
  const Vector3 before = rig->transform().position();
  // The bike is moved 30 m away, so a rig that still followed it would show by moving.
  a->transform().SetPosition(Vector3(0.0f, 0.0f, 30.0f));
  rig->FixedLogic(engine::axis::Up);
  EXPECT_EQ(rig->transform().position(), before) << "released: the rig stays";

  rig->SetTarget(&b->transform());
  EXPECT_EQ(rig->Target(), &b->transform());
  // The rig now follows the second bike but keeps the control of the first: target and control are
  // separate, and only the first control found is bound.
  EXPECT_EQ(rig->userControl.Get(), a->GetComponent<MotoUserControl>());
}

TEST_F(AutoCamTest, NoTimeNoMove) {
  AutoCam* rig = Rig();
  engine::GameObject* target = Object("Target", Vector3(5.0f, 0.0f, 5.0f));
  target->transform().SetRotation(EulerDegrees(Vector3(0.0f, 90.0f, 0.0f)));
  rig->SetTarget(&target->transform());
  // A step of no time and a negative one must both return before anything changes, as the spin is
  // an angle divided by time.
  for (float dt : {0.0f, -0.02f}) {
    rig->Logic(dt);
    EXPECT_EQ(rig->transform().position(), Vector3(0.0f));
    EXPECT_EQ(rig->transform().forward(), engine::axis::Forward);
    // The target stands at 90 degrees, so an angle still at zero shows that the return comes
    // before the spin is measured.
    EXPECT_EQ(rig->m_LastFlatAngle, 0.0f);
  }
}

TEST_F(AutoCamTest, ACameraDirectionNotYetComputedKeepsTheRigsHeading) {
  AutoCam* rig = Rig();
  rig->m_TurnSpeed = 50.0f;
  rig->m_CurrentTurnAmount = 1.0f;
  rig->transform().SetRotation(EulerDegrees(Vector3(0.0f, 30.0f, 0.0f)));
  engine::GameObject* bike = Bike("Player");
  // Rig, bike and world forward point to 30, 60 and 0 degrees, so the result tells which of them
  // the rig fell back on.
  bike->transform().SetRotation(EulerDegrees(Vector3(0.0f, 60.0f, 0.0f)));
  Drive(bike)->cameraDir = Vector3(0.0f);  // a drive model that has not stepped yet
  rig->SetTarget(&bike->transform());
  rig->FixedLogic(engine::axis::Up);
  EXPECT_NEAR(DegreesBetween(rig->transform().forward(), Yawed(30.0f)), 0.0f, 0.05f)
      << "no swing toward the world's forward";
}

TEST_F(AutoCamTest, WithoutTiltTheHeadingStaysLevel) {
  for (bool tilt : {true, false}) {
    AutoCam* rig = Rig();
    rig->m_FollowTilt = tilt;
    rig->m_TurnSpeed = 50.0f;
    rig->m_CurrentTurnAmount = 1.0f;
    // With the spin control off the turn is whole, so the heading can be read after a single step.
    rig->m_SpinTurnLimit = 0.0f;
    engine::GameObject* target = Object("Downhill");
    target->transform().SetRotation(EulerDegrees(Vector3(30.0f, 0.0f, 0.0f)));  // nose down
    rig->SetTarget(&target->transform());
    rig->FixedLogic(engine::axis::Up);
    // A target pitched 30 degrees down has a forward y of -sin 30 = -0.5. Without tilt that part
    // is dropped and the heading stays level.
    const float y = rig->transform().forward().y;
    if (tilt)
      EXPECT_NEAR(y, -0.5f, 1e-3f);
    else
      EXPECT_NEAR(y, 0.0f, 1e-5f);
  }
}

TEST_F(AutoCamTest, VelocityModeBlendsOnlyAboveTheSpeedFloor) {
  struct Case {
    float speed;
    float degreesFromBike;
  };
  // A speed of 2 must lie below the floor and 10 above it. Below, the rig keeps the bike's own
  // forward; above, it turns half a degree toward the camera direction.
  for (const Case& c : {Case{2.0f, 0.0f}, Case{10.0f, 0.5f}}) {
    AutoCam* rig = Rig();
    rig->m_FollowVelocity = true;
    rig->m_TurnSpeed = 1e6f;  // any turn amount above zero blends all the way
    engine::GameObject* bike = Bike("Player");
    Drive(bike)->cameraDir = Yawed(10.0f);
    bike->GetComponent<engine::Rigidbody>()->SetVelocity(Vector3(0.0f, 0.0f, c.speed));
    rig->SetTarget(&bike->transform());
    rig->FixedLogic(engine::axis::Up);
    EXPECT_NEAR(DegreesBetween(rig->transform().forward(), engine::axis::Forward), c.degreesFromBike, 0.02f)
        << c.speed;
    // The turn amount starts at zero and has had one step to rise, which is why the turn speed
    // above is so large.
    EXPECT_GT(rig->m_CurrentTurnAmount, 0.0f);
    EXPECT_LT(rig->m_CurrentTurnAmount, 1.0f) << "rises over the smoothing time";
    // The next case builds its bike in the same place, so this one goes first.
    runtime->DestroyImmediate(bike);
  }
}

TEST_F(AutoCamTest, FollowsAMovingBikeOnTheVirtualClock) {
  AutoCam* rig = Rig();
  RigDriver* driver = Object("RaceManager")->AddComponent<RigDriver>();
  // The rig is stepped only through the driver, once in each physics step, so the clock moves body
  // and rig together.
  driver->rig = rig;
  engine::GameObject* bike = Bike("Player");
  engine::Rigidbody* body = bike->GetComponent<engine::Rigidbody>();
  body->SetVelocity(Vector3(0.0f, 0.0f, 10.0f));
  rig->SetTarget(&bike->transform());
  Drive(bike)->cameraDir = engine::axis::Forward;

  runtime->RunSeconds(2.0);
  const float lag = bike->transform().position().z - rig->transform().position().z;
  // The bike has covered about 20 m by now, and the rig started at the origin with it.
  EXPECT_GT(lag, 5.0f) << "the rig glides after the bike";
  EXPECT_LT(lag, 60.0f);
  EXPECT_NEAR(rig->transform().position().x, 0.0f, 1e-4f);

  // The bike turns sharply: the spin holds the rig's turn, then the rig comes round.
  const float amountBefore = rig->m_CurrentTurnAmount;
  const engine::Quaternion turned = EulerDegrees(Vector3(0.0f, 45.0f, 0.0f));
  // Body, velocity and camera direction turn together. 45 degrees within one step is 2250 degrees
  // a second, far above the spin limit.
  body->SetRotation(turned);
  body->SetVelocity(turned * Vector3(0.0f, 0.0f, 10.0f));
  Drive(bike)->cameraDir = Yawed(45.0f);
  runtime->RunSeconds(0.1);
  EXPECT_LT(rig->m_CurrentTurnAmount, amountBefore);
  // 0.1 s is five steps. More than 30 of the 45 degrees must still be open, so the held turn
  // really keeps the rig back.
  EXPECT_GT(DegreesBetween(rig->transform().forward(), Yawed(45.0f)), 30.0f) << "no swing on the spin";

  runtime->RunSeconds(8.0);
  EXPECT_LT(DegreesBetween(rig->transform().forward(), Yawed(45.0f)), 3.0f);
  const Vector3 toBike = bike->transform().position() - rig->transform().position();
  EXPECT_LT(DegreesBetween(toBike, Yawed(45.0f)), 3.0f) << "the rig trails along the new heading";
  // Steady state: the rig moves with the bike.
  const Vector3 p0 = rig->transform().position();
  // At 10 m/s a settled rig covers 10 m in a second; a shorter way would mean it was still falling
  // behind.
  runtime->RunSeconds(1.0);
  EXPECT_NEAR(glm::length(rig->transform().position() - p0), 10.0f, 0.5f);
}

TEST_F(AutoCamTest, TheRaceManagerStepsTheRigWithThePlayersGroundNormal) {
  AutoCam* rig = Rig();
  engine::GameObject* bike = Bike("Player");
  bike->transform().SetPosition(Vector3(0.0f, 0.0f, 20.0f));
  // The normal leans 45 degrees toward +x, so its x is about 0.71. The rig has to reach 0.3 of
  // that within the second.
  Drive(bike)->GroundNormal = glm::normalize(Vector3(1.0f, 1.0f, 0.0f));
  Flow::GameManager* manager = Object("GameManager")->AddComponent<Flow::GameManager>();
  manager->autoCam = rig;
  manager->player = bike->GetComponent<MotoUserControl>();
  manager->status = 2;
  // The manager knows the rig through this interface. No driver is added in this test, so any
  // movement comes from the manager's own stepping.
  ASSERT_NE(dynamic_cast<Flow::IRaceCameraRig*>(manager->autoCam.Get()), nullptr);
  rig->SetTarget(&bike->transform());
  runtime->RunSeconds(1.0);
  EXPECT_GT(rig->transform().position().z, 1.0f);
  EXPECT_GT(rig->m_UpDir.x, 0.3f) << "the up direction leans with the ground";
}

}  // namespace
}  // namespace RaceGame::Moto
