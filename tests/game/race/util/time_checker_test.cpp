/*
 * Checks TimeChecker, a gate that lets an action run only when more than a set delay has passed
 * since the last accepted run. Init stores the delay and starts the wait, CanDo asks whether it is
 * over, Invoke runs the action if so and restarts the wait, and Dump restarts it without an
 * action. The tests move the real-time clock by hand through SetNow.
 */
#include "game/race/util/time_checker.h"

#include <gtest/gtest.h>

#include "engine/core/time.h"

namespace Race {
namespace {

class TimeCheckerTest : public ::testing::Test {
 protected:
  void TearDown() override { engine::Time::Bind(nullptr); }
  static void SetNow(double seconds) { engine::Time::State().realtimeSinceStartup = seconds; }
};

TEST_F(TimeCheckerTest, DefaultsToATenthOfASecond) {
  const TimeChecker checker;
  EXPECT_EQ(checker.timestamp, 0.0f);
  EXPECT_FLOAT_EQ(checker.delay, 0.1f);
}

TEST_F(TimeCheckerTest, InvokeNeedsStrictlyMoreThanTheDelay) {
  struct Case {
    double after;
    bool runs;
  };
  // Steps of 1/1024 and a delay of 0.25 are exact in binary, so the case at exactly the delay
  // tests the strict comparison and not rounding.
  for (const Case& c : {Case{0.0, false}, Case{0.125, false}, Case{0.25, false},
                        Case{0.25 + 1.0 / 1024, true}, Case{3.0, true}}) {
    SetNow(10.0);
    TimeChecker checker;
    checker.Init(0.25f);
    SetNow(10.0 + c.after);
    int runs = 0;
    checker.Invoke([&] { ++runs; });
    EXPECT_EQ(runs, c.runs ? 1 : 0) << "after " << c.after;
    EXPECT_FALSE(checker.CanDo()) << "no second run at the same moment";
  }
}

TEST_F(TimeCheckerTest, AcceptedRunRestartsTheWaitAndRefusedOnesDoNot) {
  SetNow(1.0);
  TimeChecker checker;
  checker.Init(0.5f);
  int runs = 0;
  SetNow(1.75);
  checker.Invoke([&] { ++runs; });
  EXPECT_EQ(checker.timestamp, 1.75f);
  SetNow(2.0);
  checker.Invoke([&] { ++runs; });  // refused: 0.25 s
  EXPECT_EQ(checker.timestamp, 1.75f);
  SetNow(2.25);
  checker.Invoke([&] { ++runs; });  // refused: exactly 0.5 s
  SetNow(2.5);
  // 0.75 s after the accepted run at 1.75. Had the refusal at 2.25 restarted the wait, only 0.25 s
  // would have passed and this call would be refused.
  checker.Invoke([&] { ++runs; });
  EXPECT_EQ(runs, 2);
}

TEST_F(TimeCheckerTest, DumpRestartsTheWait) {
  SetNow(0.0);
  TimeChecker checker;
  checker.Init(1.0f);
  SetNow(1.5);
  EXPECT_TRUE(checker.CanDo());
  checker.Dump();
  EXPECT_FALSE(checker.CanDo());
  SetNow(2.75);
  EXPECT_TRUE(checker.CanDo());
}

TEST_F(TimeCheckerTest, IgnoresGameTimeAndTimeScale) {
  SetNow(5.0);
  TimeChecker checker;
  checker.Init(0.1f);
  engine::Time::State().timeScale = 0.0f;
  // Game time jumps far ahead while real time stands still, so the gate must stay shut.
  engine::Time::State().time = 1000.0;
  EXPECT_FALSE(checker.CanDo());
  SetNow(5.5);
  EXPECT_TRUE(checker.CanDo());
}

}  // namespace
}  // namespace Race
