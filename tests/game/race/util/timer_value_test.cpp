/*
 * Checks the countdown TimerValue and TimerFloat, which holds a value for a time and then puts
 * another in its place. SetFloat or BeginTick adds time to tick and starts the countdown; each
 * Logic call takes off one fixed time step, and once nothing is left the timer calls Restore and
 * goes idle with id 0. Tests therefore measure time in Logic calls.
 */
#include "game/race/util/timer_value.h"

#include <gtest/gtest.h>

#include "engine/core/time.h"

namespace Race {
namespace {

class TimerTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::Time::State().fixedDeltaTime = 0.02f; }
  void TearDown() override { engine::Time::Bind(nullptr); }
};

/// Counts the steps, Logic call by Logic call, until `timer.value` leaves `held`.
int StepsUntilValueChanges(TimerFloat& timer, float held, int limit = 1000) {
  for (int step = 1; step <= limit; ++step) {
    timer.Logic();
    if (timer.value != held) return step;
  }
  return -1;
}

TEST_F(TimerTest, FloatHoldsItsValueForTheGivenTime) {
  struct Case {
    float step, hold;
    int expectedSteps;
  };
  // A hold that is not a whole number of steps is rounded up: after one step of 0.02 s, 0.01 s of
  // the 0.03 s remains, so a second is needed. The 499-step case checks that rounding errors do
  // not add or drop a step.
  for (const Case& c : {Case{0.02f, 0.2f, 10}, Case{0.02f, 2.0f, 100}, Case{0.02f, 0.03f, 2},
                        Case{0.0625f, 0.25f, 4}, Case{0.02f, 9.98f, 499}}) {
    engine::Time::State().fixedDeltaTime = c.step;
    TimerFloat timer;
    timer.Init();
    timer.SetFloat(7.0f, 0.0f, c.hold);
    EXPECT_EQ(timer.value, 7.0f);
    EXPECT_EQ(StepsUntilValueChanges(timer, 7.0f), c.expectedSteps) << "hold " << c.hold << " at " << c.step;
    EXPECT_EQ(timer.value, 0.0f);
    EXPECT_EQ(timer.id, 0) << "idle after expiry";
    EXPECT_LE(timer.tick, 0.0f) << "the remainder is zero or negative";
  }
}

TEST_F(TimerTest, SecondSetFloatAddsTimeAndReplacesTheValue) {
  TimerFloat timer;
  timer.Init();
  timer.SetFloat(7.0f, 0.0f, 0.2f);
  for (int i = 0; i < 4; ++i) timer.Logic();  // 0.08 s used, 0.12 s left
  timer.SetFloat(3.0f, 0.0f, 0.1f);           // 0.22 s left
  EXPECT_EQ(timer.value, 3.0f);
  EXPECT_EQ(StepsUntilValueChanges(timer, 3.0f), 11);
  EXPECT_EQ(timer.value, 0.0f);
}

TEST_F(TimerTest, NegativeRemainderShortensTheNextHold) {
  // Quarter-second steps are exact in binary, so the remainder comes out as exactly 0.625 - 0.75 =
  // -0.125.
  engine::Time::State().fixedDeltaTime = 0.25f;
  TimerFloat timer;
  timer.Init();
  timer.SetFloat(1.0f, 0.0f, 0.5f + 0.125f);  // expires in step 3 leaving -0.125
  EXPECT_EQ(StepsUntilValueChanges(timer, 1.0f), 3);
  EXPECT_FLOAT_EQ(timer.tick, -0.125f);
  timer.SetFloat(2.0f, 0.0f, 0.5f);  // 0.375 s left: two steps
  EXPECT_EQ(StepsUntilValueChanges(timer, 2.0f), 2);
}

TEST_F(TimerTest, StopTickPausesAndKeepsTheRemainingTime) {
  TimerFloat timer;
  timer.Init();
  timer.SetFloat(5.0f, 0.0f, 0.1f);
  timer.Logic();
  timer.StopTick();
  const float left = timer.tick;
  for (int i = 0; i < 50; ++i) timer.Logic();
  EXPECT_EQ(timer.tick, left);
  EXPECT_EQ(timer.value, 5.0f);
  // Adding zero time resumes the countdown; one of the five steps was used before the pause, so
  // four remain.
  timer.BeginTick(0.0f);
  EXPECT_EQ(StepsUntilValueChanges(timer, 5.0f), 4);
}

TEST_F(TimerTest, ResetGoesIdleAndRestores) {
  TimerFloat timer;
  timer.Init();
  timer.SetFloat(9.0f, 0.0f, 1.0f);
  timer.Logic();
  timer.Reset();
  EXPECT_EQ(timer.id, 0);
  EXPECT_EQ(timer.tick, 0.0f);
  EXPECT_EQ(timer.value, 0.0f);
}

class CountingTimer : public TimerValue {
 public:
  // Replaces the hook that runs at expiry with a counter, so a test can see when and how often it
  // is called.
  void Restore() override { ++restores; }
  int restores = 0;
};

TEST_F(TimerTest, RestoreRunsOnceAtExpiry) {
  CountingTimer timer;
  timer.Init();
  timer.BeginTick(0.1f);
  timer.BeginTick(0.1f);  // time adds up: 0.2 s
  // 0.2 s is ten steps, so nine must not yet trigger it.
  for (int i = 0; i < 9; ++i) timer.Logic();
  EXPECT_EQ(timer.restores, 0);
  timer.Logic();
  EXPECT_EQ(timer.restores, 1);
  for (int i = 0; i < 20; ++i) timer.Logic();
  EXPECT_EQ(timer.restores, 1) << "idle timers do nothing";
}

TEST_F(TimerTest, UnknownSlotRunsNothing) {
  CountingTimer timer;
  timer.Init();
  // Less than one step, so a single countdown step would expire the timer and show up in restores.
  timer.tick = 0.01f;
  timer.id = 5;
  timer.Logic();
  timer.id = -1;
  timer.Logic();
  EXPECT_EQ(timer.restores, 0);
  EXPECT_EQ(timer.tick, 0.01f);
}

}  // namespace
}  // namespace Race
