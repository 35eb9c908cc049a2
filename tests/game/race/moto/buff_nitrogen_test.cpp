// Nitro on the test road: fired from the race's buff factory into the player's control, it raises
// the cap by 80 once, holds the throttle, cuts every rival, shows the HUD timer and the exhaust
// effect; firing again extends it; its end (by time or at the finish) puts every value back.
#include <cmath>
#include <string>

#include "game/data/game_data_helper.h"
#include "game/race/moto/buff_factory.h"
#include "tests/game/race/moto/control_test_support.h"

namespace RaceGame::Moto::test {
namespace {

using engine::Vector3;

// The global numbers with a nitro of `seconds`.
std::string GlobalData(int seconds) {
  // Writes a JSON array of eight entries, in which only the last, at index 7, holds the nitro's
  // seconds. The others are 100, so reading the wrong entry would give a nitro of 100 s instead of
  // 3.
  std::string text = "[";
  for (int i = 0; i < 8; ++i) {
    text += std::string(i > 0 ? "," : "") + "{\"Data\": \"" + std::to_string(i == 7 ? seconds : 100) +
            "\", \"Type\": \"int\"}";
  }
  return text + "]";
}

class BuffNitrogenTest : public ControlTest {
 protected:
  /// Rival, player, rival (the player at index 1), nitro of `seconds` in the game data.
  void Race(int seconds = 3) {
    LoadRoad();
    // With 0 no helper is created at all, which is how a test runs without game data.
    if (seconds > 0) {
      auto* data = runtime->CreateGameObject("GameDataHelper")->AddComponent<Data::GameDataHelper>();
      data->Parse(GlobalData(seconds));
    }
    left = Spawn<TestRider>("L", 200.0f, -3.0f);
    player = Spawn<TestRider>("P", 200.0f, 0.0f, true);
    right = Spawn<TestRider>("R", 200.0f, 3.0f);
    ASSERT_TRUE(left != nullptr && player != nullptr && right != nullptr);
    // The index follows the order of the Spawn calls above. Nitro cuts the riders at the other
    // indices, so moving one of those calls means changing this number.
    race->playerIndex = 1;
    ui = runtime->CreateGameObject("N2UI")->AddComponent<RecordingN2UI>();
    race->n2UI = ui;
    actor = player->gameObject().AddComponent<RecordingActor>();
    actor->headUI = &runtime->CreateGameObject("HeadUI", &player->transform())->transform();
    actor->headUI->SetLocalPosition(Vector3(0.0f, 2.0f, 0.0f));
    player->poolNode = actor;
    IRaceSoundPlayer::I = &sounds;
    factory.Init();
    for (TestRider* r : {left, player, right}) r->Begin();
    RunSteps(1);
    // The normal values are read after Begin and one step, and before any nitro. ExpectNormal
    // compares with these, so a Race call has to come first.
    cap = player->driveControl->MaxSpeed();
    capReal = player->driveControl->MaxSpeedReal;
    speedUp = player->driveControl->SpeedUp;
  }

  // With the pool empty GetBuff gives null, and this passes it on to AddBuff, which one of the
  // tests relies on.
  void Fire() { player->AddBuff(factory.GetBuff<Buff_Nitrogen>()); }

  /// Every value the nitro changes is back where it was.
  void ExpectNormal() {
    MotoDriveControl& drive = *player->driveControl;
    EXPECT_EQ(player->N2Speed, 0);
    EXPECT_FALSE(player->IsN2());
    EXPECT_FLOAT_EQ(drive.MaxSpeed(), cap);
    EXPECT_FLOAT_EQ(drive.MaxSpeedReal, capReal);
    EXPECT_FLOAT_EQ(drive.SpeedUp, speedUp);
    EXPECT_EQ(player->InputId, 0);
    EXPECT_EQ(drive.BuffAccParams, 1.0f);
    EXPECT_EQ(left->driveControl->BuffSpeedParams, 1.0f);
    EXPECT_EQ(right->driveControl->BuffSpeedParams, 1.0f);
    EXPECT_TRUE(player->buffList.empty());
    // Counting the pool also catches a nitro that has ended but was never handed back.
    EXPECT_EQ(factory.nitogenBuffers.Left(), BuffFactory::kNitrogenCount) << "every nitro back in the pool";
  }

  TestRider* left = nullptr;
  TestRider* player = nullptr;
  TestRider* right = nullptr;
  RecordingN2UI* ui = nullptr;
  RecordingActor* actor = nullptr;
  RecordingSounds sounds;
  BuffFactory factory;
  float cap = 0.0f;
  float capReal = 0.0f;
  float speedUp = 0.0f;
};

TEST_F(BuffNitrogenTest, NitroRaisesTheCapByEightyHoldsTheThrottleAndCutsEveryRival) {
  Race(3);
  ASSERT_FLOAT_EQ(cap, 120.0f);
  Fire();
  MotoDriveControl& drive = *player->driveControl;
  EXPECT_EQ(player->N2Speed, 100);
  EXPECT_TRUE(player->IsN2());
  EXPECT_FLOAT_EQ(drive.MaxSpeed(), 200.0f);
  // The cap is kept twice, as set and divided by `kMphFactor`. Both must rise and fall together:
  // 120 + 80 = 200 here, and the same 200 divided by the factor.
  EXPECT_FLOAT_EQ(drive.MaxSpeedReal, 200.0f / MotoDriveControl::kMphFactor);
  EXPECT_FLOAT_EQ(drive.SpeedUp, speedUp + 5000.0f);
  EXPECT_EQ(player->InputId, 1);
  EXPECT_EQ(drive.BuffAccParams, 2.0f);
  EXPECT_FLOAT_EQ(left->driveControl->BuffSpeedParams, 0.89f);
  EXPECT_FLOAT_EQ(right->driveControl->BuffSpeedParams, 0.89f);
  EXPECT_EQ(drive.BuffSpeedParams, 1.0f) << "the player's own cap is not cut";
  EXPECT_EQ(actor->n2Loads, 1) << "the nitro exhaust is attached";
  ASSERT_EQ(sounds.played.size(), 1u);
  EXPECT_EQ(sounds.played[0], IRaceSoundPlayer::kSoundN2);
  // One of the pool's three is in use.
  EXPECT_EQ(factory.nitogenBuffers.Left(), 2);

  player->v = 0.0f;  // no finger: the throttle stays full
  // 50 steps are 1 s, so 3 - 1 = 2 s are left, a share of 2/3, with one HUD update in each step.
  RunSteps(50);
  EXPECT_EQ(drive.AccelInput(), 1.0f);
  EXPECT_EQ(ui->updates, 50);
  EXPECT_NEAR(ui->leftTime, 2.0f, 1e-4f);
  EXPECT_NEAR(ui->percent, 2.0f / 3.0f, 1e-4f) << "the share of the time left";
  // Shown above the motorbike where it stood at the start of the last step (it moves about 1 m a step).
  EXPECT_LT(glm::distance(ui->position, actor->headUI->position()), 1.5f);
  EXPECT_GT(ui->position.y, player->transform().position().y + 1.5f);
}

TEST_F(BuffNitrogenTest, ANitroOfThreeSecondsEndsInTheStepAfterItsTimeRanOut) {
  Race(3);
  Fire();
  RunSteps(150);  // 150 steps of 0.02 s: the time is up...
  EXPECT_EQ(player->N2Speed, 100) << "...but the nitro ends only in the next step";
  RunSteps(1);
  ExpectNormal();
  EXPECT_EQ(ui->hides, 1);
  EXPECT_EQ(actor->n2Unloads, 1);
}

TEST_F(BuffNitrogenTest, FiringAgainExtendsTheRunningNitroWithoutStacking) {
  Race(3);
  Fire();
  RunSteps(100);  // 1 s left
  Fire();
  // The second nitro adds its 3 s to the running one. This step then takes 0.02 s off the 4 s,
  // which leaves 3.98.
  RunSteps(1);
  Buff_Nitrogen* running = player->GetBuff<Buff_Nitrogen>();
  ASSERT_NE(running, nullptr);
  EXPECT_EQ(player->buffList.size(), 1u) << "no second nitro";
  EXPECT_NEAR(running->LeftTime, 4.0f - 0.02f, 1e-3f) << "1 s left plus 3 s";
  EXPECT_FLOAT_EQ(player->driveControl->MaxSpeed(), 200.0f) << "+80 once";
  EXPECT_FLOAT_EQ(player->driveControl->SpeedUp, speedUp + 5000.0f);
  EXPECT_EQ(factory.nitogenBuffers.Left(), 2) << "the second nitro went straight back to the pool";
  EXPECT_EQ(sounds.played.size(), 1u);
  // 1 + 199 steps use up the 4 s exactly. As with a single nitro, the end comes only in the step
  // after that.
  RunSteps(199);
  EXPECT_EQ(player->N2Speed, 100);
  RunSteps(1);
  ExpectNormal();
}

TEST_F(BuffNitrogenTest, TheFinishDuringNitroEndsItAtOnceAndLeavesNoBuffListed) {
  Race(3);
  Fire();
  RunSteps(20);
  player->DriveEnd(nullptr, engine::AnimationCurve());
  // No step runs between the finish and the check, so the values must be back through these calls
  // alone.
  player->BuffDestory();
  ExpectNormal();
  EXPECT_EQ(ui->hides, 1);
  EXPECT_EQ(actor->n2Unloads, 1);
  RunSteps(20);
  // Checked again after more steps, as values taken back twice or a nitro returned to the pool
  // twice would only show up later.
  ExpectNormal();
}

TEST_F(BuffNitrogenTest, NitroFiredIntoAFinishedMotorbikeIsRefused) {
  Race(3);
  player->DriveEnd(nullptr, engine::AnimationCurve());
  Fire();
  // This includes the pool count, so a refused nitro must also have gone back to the pool.
  ExpectNormal();
  EXPECT_EQ(actor->n2Loads, 0);
  EXPECT_TRUE(sounds.played.empty());
}

TEST_F(BuffNitrogenTest, AnEmptyPoolGivesNoBuffAndAddingNoneChangesNothing) {
  Race(3);
  // Takes all three and adds none to a rider, so none returns to the pool during the test.
  Buff_Nitrogen* taken[3] = {factory.GetBuff<Buff_Nitrogen>(), factory.GetBuff<Buff_Nitrogen>(),
                             factory.GetBuff<Buff_Nitrogen>()};
  for (Buff_Nitrogen* b : taken) EXPECT_NE(b, nullptr);
  EXPECT_EQ(factory.GetBuff<Buff_Nitrogen>(), nullptr);
  Fire();
  EXPECT_EQ(player->N2Speed, 0);
  EXPECT_TRUE(player->buffList.empty());
  EXPECT_FALSE(log->Of(engine::LogLevel::Warning).empty());
}

TEST_F(BuffNitrogenTest, WithoutGameDataNitroRunsThreeSecondsAndSaysWhy) {
  Race(0);
  Fire();
  // Fired with no step in between, so no time has run off and the duration is exactly twice the
  // default. Both nitros need the missing number, yet the error may be logged only once.
  Fire();
  Buff_Nitrogen* running = player->GetBuff<Buff_Nitrogen>();
  ASSERT_NE(running, nullptr);
  EXPECT_FLOAT_EQ(running->Duration, 2.0f * MotoUserControl::kDefaultN2Duration);
  const std::vector<std::string> errors = Errors();
  ASSERT_EQ(errors.size(), 1u) << "said once";
  EXPECT_NE(errors[0].find("Data/GlobalData"), std::string::npos);
  EXPECT_NE(errors[0].find("Number_N2_Duration"), std::string::npos);
}

TEST_F(BuffNitrogenTest, ABuffWithoutDurationIsOverAtOnceWithoutNaN) {
  Race(3);
  BuffBase buff;
  buff.Begin(player, 0.0f);
  // Put into the list by hand, past AddBuff and the factory. The buff is a local variable, so the
  // list must have let go of it before the test ends, which the last check confirms.
  player->buffList.push_back(&buff);
  RunSteps(1);
  // With a duration of 0 a plain share would be 0 / 0. The buff has to count as fully run instead,
  // expire in the first step and leave the list in the second.
  EXPECT_EQ(buff.Percent, 1.0f);
  EXPECT_EQ(buff.InversePercent, 0.0f);
  EXPECT_EQ(buff.status, BuffBase::kExpired);
  RunSteps(1);
  EXPECT_EQ(buff.status, BuffBase::kIdle);
  EXPECT_EQ(buff.target, nullptr);
  EXPECT_TRUE(player->buffList.empty());
}

// Does not use Race or ExpectNormal, as both need the two rivals. The only rider here is the one
// with the nitro, and its own cap must rise to 120 + 80 without being cut.
TEST_F(BuffNitrogenTest, ARaceOfOneRiderCutsNoRival) {
  LoadRoad();
  player = Spawn<TestRider>("P", 200.0f, 0.0f, true);
  ASSERT_NE(player, nullptr);
  factory.Init();
  player->Begin();
  player->AddBuff(factory.GetBuff<Buff_Nitrogen>());
  EXPECT_EQ(player->driveControl->BuffSpeedParams, 1.0f);
  EXPECT_FLOAT_EQ(player->driveControl->MaxSpeed(), 200.0f);
}

}  // namespace
}  // namespace RaceGame::Moto::test
