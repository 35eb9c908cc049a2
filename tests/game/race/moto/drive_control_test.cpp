// The drive model's settings and plain operations: tuning from the motorbike table, speed units,
// the sideways target's smoothing, and what an incomplete template or a bad value does.
#include "game/race/moto/moto_drive_control.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/mathf.h"
#include "engine/scene/scene_loader.h"
#include "tests/game/race/moto/drive_test_support.h"

namespace RaceGame::Moto::test {
namespace {

// The first three values go into SetParams; the other four are what the drive model must hold
// afterwards.
struct ParamsCase {
  float handling, maxSpeed, acc;
  float wantMaxSpeed, wantSpeedUp, wantInputTime, wantFixTime;
};

class SetParamsTest : public DriveTest, public ::testing::WithParamInterface<ParamsCase> {};

TEST_P(SetParamsTest, TheTableValuesAreClampedIntoTheDriveModel) {
  const ParamsCase& c = GetParam();
  // A bare component on an empty object is enough: SetParams works without wheels, a body or Init.
  auto* drive = runtime->CreateGameObject("Moto")->AddComponent<MotoDriveControl>();
  drive->SetParams(c.handling, c.maxSpeed, c.acc);
  EXPECT_FLOAT_EQ(drive->MaxSpeed(), c.wantMaxSpeed);
  EXPECT_FLOAT_EQ(drive->MaxSpeedReal, c.wantMaxSpeed / MotoDriveControl::kMphFactor);
  EXPECT_FLOAT_EQ(drive->SpeedUp, c.wantSpeedUp);
  EXPECT_FLOAT_EQ(drive->Ground_InputTime, c.wantInputTime);
  EXPECT_FLOAT_EQ(drive->targetForceFixTime, c.wantFixTime);
}

// The rows pin the ranges: top speed 0 to 300, acceleration 4000 to 5000, sideways time 0.02 to
// 0.05. The input time is chosen from the acceleration before clamping: 4.9 gives 5 and 5.0 gives
// 3.5, though both end up as 4000.
INSTANTIATE_TEST_SUITE_P(
    Table, SetParamsTest,
    ::testing::Values(ParamsCase{0.45f, 120.0f, 4000.0f, 120.0f, 4000.0f, 3.5f, 0.05f},    // level 0
                      ParamsCase{0.05f, 280.0f, 5000.0f, 280.0f, 5000.0f, 3.5f, 0.05f},    // fully upgraded
                      ParamsCase{0.045f, 170.0f, 4500.0f, 170.0f, 4500.0f, 3.5f, 0.045f},  // in between
                      ParamsCase{0.01f, 350.0f, 6000.0f, 300.0f, 5000.0f, 3.5f, 0.02f},  // above every bound
                      ParamsCase{0.03f, -10.0f, 4.9f, 0.0f, 4000.0f, 5.0f, 0.03f},       // below them
                      ParamsCase{0.03f, 0.0f, 5.0f, 0.0f, 4000.0f, 3.5f, 0.03f}));  // an acceleration of 5

TEST_F(DriveTest, SpeedUnitsConvertWithTheirFactors) {
  auto* mph = runtime->CreateGameObject("Mph")->AddComponent<MotoDriveControl>();
  mph->set_MaxSpeed(170.0f);
  // The cap is set in the display unit and kept a second time in the unit the body moves in: 170
  // becomes about 76.
  EXPECT_NEAR(mph->MaxSpeedReal, 76.0f, 0.01f);

  // Loaded as a template: the factor of its unit is known before Init, so a cap set early is right.
  std::vector<engine::GameObject*> roots;
  ASSERT_TRUE(engine::SceneLoader::BuildText(
      R"({"format": 1, "objects": [{"name": "Kph", "components": [{"type": "MotoDriveControl", "m_SpeedType": "KPH"}]}]})",
      "kph.json", runtime->ActiveScene(), &roots));
  auto* kph = roots.at(0)->GetComponent<MotoDriveControl>();
  EXPECT_FLOAT_EQ(kph->m_SpeedFactor, 5.68f);
  // 56.8 / 5.68 = 10. With the factor of the other unit this would come out at about 25.
  kph->set_MaxSpeed(56.8f);
  EXPECT_NEAR(kph->MaxSpeedReal, 10.0f, 1e-4f);
}

TEST_F(DriveTest, TheSidewaysTargetIsSmoothedAndTheLeanFollowsTheInput) {
  auto* drive = runtime->CreateGameObject("Moto")->AddComponent<MotoDriveControl>();
  drive->UpdateHorInput(1.0f, 2.0f);
  // The lean is -6 degrees per unit of input, unsmoothed: 1 gives -6 at once, and -0.5 gives 3
  // further down.
  EXPECT_FLOAT_EQ(drive->turn_fix_angle_z, -6.0f);
  const float afterOne = drive->hor_move;
  EXPECT_GT(afterOne, 0.0f);
  EXPECT_LT(afterOne, 2.0f) << "smoothed, not a jump";
  // Together with the first call this makes 15 steps. Only the input changes, while the target
  // stays at 2, so hor_move must keep closing in on it without passing it.
  for (int i = 0; i < 14; ++i) {
    drive->UpdateHorInput(-0.5f, 2.0f);
    EXPECT_LE(drive->hor_move, 2.0f) << "never past the target";
  }
  EXPECT_NEAR(drive->hor_move, 2.0f, 0.02f) << "about there after 0.3 s";
  EXPECT_FLOAT_EQ(drive->turn_fix_angle_z, 3.0f);
}

TEST_F(DriveTest, ATemplateWithoutWheelsBodyOrFollowerIsLoggedAndDoesNotDrive) {
  std::vector<engine::GameObject*> roots;
  ASSERT_TRUE(engine::SceneLoader::BuildText(
      R"({"format": 1, "objects": [{"name": "Broken", "components": [{"type": "MotoDriveControl"}]}]})",
      "broken.json", runtime->ActiveScene(), &roots));
  auto* drive = roots.at(0)->GetComponent<MotoDriveControl>();
  drive->Init();
  EXPECT_FALSE(drive->IsReady());
  // Taken before Move, so the messages checked below come from loading and Init alone.
  const std::vector<std::string> errors = Errors();
  // Looks for the fragment in every message, so neither the order of the errors nor additional
  // ones matter.
  auto logged = [&](const std::string& fragment) {
    for (const std::string& e : errors)
      if (e.find(fragment) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(logged("object 'Broken', MotoDriveControl, field 'm_WheelColliders'"));
  EXPECT_TRUE(logged("field 'm_WayPoint'"));
  EXPECT_TRUE(logged("field 'm_Rigidbody'"));
  drive->Move(0.0f, 1.0f, 1.0f, 0.0f);  // nothing to drive: no crash, nothing changes
  EXPECT_EQ(drive->AccelInput(), 0.0f);
}

TEST_F(DriveTest, AZeroSidewaysTimeInATemplateIsLoggedAndReplaced) {
  std::vector<engine::GameObject*> roots;
  ASSERT_TRUE(engine::SceneLoader::BuildText(
      R"({"format": 1, "objects": [{"name": "Twitchy", "components": [{"type": "MotoDriveControl", "targetForceFixTime": 0}]}]})",
      "twitchy.json", runtime->ActiveScene(), &roots));
  // The replacement is in place straight after loading; Init has not been called.
  EXPECT_FLOAT_EQ(roots.at(0)->GetComponent<MotoDriveControl>()->targetForceFixTime, 0.05f);
  // Exactly one message: the missing wheels and body of this template are not reported by loading
  // alone.
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_NE(Errors()[0].find("field 'targetForceFixTime'"), std::string::npos) << Errors()[0];
}

TEST_F(DriveTest, AZeroCapGivesNoSpeedShareInsteadOfADivisionByZero) {
  auto* drive = runtime->CreateGameObject("Moto")->AddComponent<MotoDriveControl>();
  drive->HorMoveCurve = engine::AnimationCurve::Linear(0.0f, 0.25f, 1.0f, 1.0f);
  drive->set_MaxSpeed(0.0f);
  drive->CurrentSpeed = 30.0f;
  // 30 over a cap of 0 would be infinite. The share counts as 0 instead, and the curve gives its
  // first value.
  EXPECT_FLOAT_EQ(drive->HorMoveSpeedSensitivity(), 0.25f) << "the curve at its start";
  drive->set_MaxSpeed(60.0f);
  // 30 of 60 is a share of 0.5, halfway up the line: 0.25 + 0.5 x 0.75 = 0.625.
  EXPECT_FLOAT_EQ(drive->HorMoveSpeedSensitivity(), 0.625f);
}

}  // namespace
}  // namespace RaceGame::Moto::test
