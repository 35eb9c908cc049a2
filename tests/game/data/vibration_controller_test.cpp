// Vibration: the switch, the shortest interval between two vibrations, and the local haptics.
#include "game/data/vibration_controller.h"
#include "engine/core/time.h"

#include "data_test_support.h"

namespace RaceGame::Data::test {
namespace {

using TarnFramework::Core::HapticTypes;
using TarnFramework::Core::VibrationController;

// Runs one controller, built on the base fixture's runtime, against a clock the tests set by hand,
// so an interval passes without a frame being ticked. The controller records what it plays in its
// haptics, and the tests read that list back.
class VibrationControllerTest : public DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    vibration = runtime->CreateGameObject("Vibration")->AddComponent<VibrationController>();
  }
  static void SetRealTime(double seconds) { engine::Time::State().realtimeSinceStartup = seconds; }
  VibrationController* vibration = nullptr;
};

TEST_F(VibrationControllerTest, CreationSwitchesItOnAndInitialisesTheHaptics) {
  EXPECT_EQ(VibrationController::instance, vibration);
  EXPECT_TRUE(vibration->vibrate);
  EXPECT_FLOAT_EQ(vibration->delay, 0.15f);
  // Starting this far back lets an impact at time 0 through: 0 - (-10) = 10, well over 0.15.
  EXPECT_FLOAT_EQ(vibration->timestamp, -10.0f);
  EXPECT_TRUE(vibration->haptics.initialised);
  EXPECT_FALSE(vibration->haptics.released);
}

TEST_F(VibrationControllerTest, ImpactsAreAtLeastTheDelayApart) {
  struct Case {
    double at;
    bool plays;
  };
  // An impact that is held back must not restart the interval. At 0.16 the last one played is 0.0,
  // so it plays; counted from the refused 0.1 it would be only 0.06 later. Then 0.30 is 0.14 after
  // 0.16 and is refused, while 0.32 is 0.16 after it and plays.
  const Case cases[] = {{0.0, true}, {0.1, false}, {0.16, true}, {0.30, false}, {0.32, true}};
  std::size_t expected = 0;
  for (const Case& c : cases) {
    SetRealTime(c.at);
    vibration->Impact(HapticTypes::HeavyImpact);
    if (c.plays) ++expected;
    EXPECT_EQ(vibration->haptics.played.size(), expected) << "at " << c.at;
  }
  // The clock still reads 0.32, so this call falls inside the interval; the one at 1.0 supplies
  // the last entry.
  vibration->Impact();
  SetRealTime(1.0);
  vibration->Impact();
  ASSERT_FALSE(vibration->haptics.played.empty());
  EXPECT_EQ(vibration->haptics.played.front(), HapticTypes::HeavyImpact);
  EXPECT_EQ(vibration->haptics.played.back(), HapticTypes::LightImpact);
}

TEST_F(VibrationControllerTest, SwitchedOffItPlaysNothing) {
  vibration->vibrate = false;
  // The interval since -10 has long passed, so only the switch can hold this impact back.
  SetRealTime(5.0);
  vibration->Impact(HapticTypes::Failure);
  EXPECT_TRUE(vibration->haptics.played.empty());
  EXPECT_FLOAT_EQ(vibration->timestamp, -10.0f);
}

TEST_F(VibrationControllerTest, DestroyingItClearsTheInstance) {
  engine::GameObject& go = vibration->gameObject();
  runtime->DestroyImmediate(&go);
  EXPECT_EQ(VibrationController::instance, nullptr);
}

}  // namespace
}  // namespace RaceGame::Data::test
