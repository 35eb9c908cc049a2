/*
 * Checks the state machine StateLogic and its timed form TimerStateLogic. A call to Logic runs the
 * handler of the current status, 0 to 4. The timed form uses these as a cycle: Start runs the
 * begin work of state 1 at once and moves to state 2, which counts tick down by the fixed time
 * step; state 3 then does the end work on the following step and returns to 0, idle. Recorder and
 * Reaction note which handlers ran, and in what order.
 */
#include "game/race/util/state_logic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/time.h"

namespace Race {
namespace {

class Recorder : public StateLogic {
 public:
  void StateFun0() override { calls.push_back(0); }
  void StateFun1() override { calls.push_back(1); }
  void StateFun2() override { calls.push_back(2); }
  void StateFun3() override { calls.push_back(3); }
  void StateFun4() override { calls.push_back(4); }
  std::vector<int> calls;
};

TEST(StateLogicTest, LogicRunsTheOverrideOfTheCurrentState) {
  Recorder machine;
  machine.Init();
  for (int s : {0, 3, 1, 4, 2, 2}) {
    machine.set_status(s);
    machine.Logic();
  }
  EXPECT_EQ(machine.calls, (std::vector<int>{0, 3, 1, 4, 2, 2}));
  EXPECT_EQ(machine.status(), 2);
  EXPECT_EQ(machine._status, 2);
}

TEST(StateLogicTest, CopiesCallTheirOwnHandlers) {
  Recorder original;
  original.Init();
  // The copy is not initialised again, so its handlers must already act on the copy; handlers
  // still tied to the original would add to the original's calls instead.
  Recorder copy = original;
  copy.set_status(4);
  copy.Logic();
  EXPECT_EQ(copy.calls, std::vector<int>{4});
  EXPECT_TRUE(original.calls.empty());
}

TEST(StateLogicTest, StatusOutsideTheFiveSlotsRunsNothing) {
  Recorder machine;
  machine.Init();
  // Valid states are 0 to 4, so these lie just below, just above and far above the range.
  for (int s : {-1, 5, 100}) {
    machine.set_status(s);
    machine.Logic();
  }
  EXPECT_TRUE(machine.calls.empty());
}

/// A timed reaction that records its begin and end work, as the riders' reactions do.
class Reaction : public TimerStateLogic {
 public:
  void StateFun1() override {
    TimerStateLogic::StateFun1();
    log += "B";
  }
  void StateFun3() override {
    // The base goes first because it makes the machine idle. A Start made while still in state 3
    // would only set the time, and the new cycle would not begin.
    TimerStateLogic::StateFun3();
    log += "E";
    if (restartWith > 0.0f) {
      const float t = restartWith;
      // Cleared before Start so that the restart happens once; otherwise each end would begin
      // another cycle.
      restartWith = 0.0f;
      Start(t);
    }
  }
  std::string log;
  float restartWith = 0.0f;
};

class TimerStateLogicTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::Time::State().fixedDeltaTime = 0.02f; }
  void TearDown() override { engine::Time::Bind(nullptr); }

  /// Steps until the reaction is idle again; returns the number of Logic calls.
  static int RunUntilIdle(Reaction& r, int limit = 10000) {
    for (int i = 1; i <= limit; ++i) {
      r.Logic();
      if (r.status() == 0) return i;
    }
    return -1;
  }
};

TEST_F(TimerStateLogicTest, CycleBeginsAtOnceRunsItsTimeAndEndsOnTheNextStep) {
  Reaction r;
  r.Init();
  r.Logic();
  EXPECT_EQ(r.status(), 0) << "idle does nothing";
  r.Start(0.1f);
  EXPECT_EQ(r.status(), 2);
  EXPECT_EQ(r.log, "B");
  for (int i = 0; i < 4; ++i) r.Logic();
  EXPECT_EQ(r.status(), 2);
  r.Logic();  // fifth step: 0.1 s used
  EXPECT_EQ(r.status(), 3);
  EXPECT_EQ(r.log, "B") << "the end work waits for the next step";
  r.Logic();
  EXPECT_EQ(r.status(), 0);
  EXPECT_EQ(r.log, "BE");
}

TEST_F(TimerStateLogicTest, StartWhileRunning) {
  struct Case {
    const char* name;
    bool isStateReset;
    int stepsBeforeRestart;
    const char* logAfterRestart;
    int stepsToIdleAfterRestart;
  };
  for (const Case& c : {
           // Start(2) while running: time set back to 2 s, no second begin. 100 steps + the end step.
           Case{"running", false, 10, "B", 101},
           // Start(2) in the end state: the cycle still ends on the next step.
           Case{"ending", false, 50, "B", 1},
           // With isStateReset the begin runs again.
           Case{"reset", true, 10, "BB", 101},
       }) {
    Reaction r;
    r.Init();
    r.isStateReset = c.isStateReset;
    r.Start(1.0f);
    for (int i = 0; i < c.stepsBeforeRestart; ++i) r.Logic();
    const int statusBefore = r.status();
    r.Start(2.0f);
    EXPECT_EQ(r.tick, 2.0f) << c.name;
    EXPECT_EQ(r.log, c.logAfterRestart) << c.name;
    if (!c.isStateReset) {
      EXPECT_EQ(r.status(), statusBefore) << c.name;
    }
    EXPECT_EQ(RunUntilIdle(r), c.stepsToIdleAfterRestart) << c.name;
    EXPECT_EQ(r.log.back(), 'E') << c.name;
  }
}

TEST_F(TimerStateLogicTest, EndWorkMayStartTheNextCycle) {
  Reaction r;
  r.Init();
  r.restartWith = 0.04f;
  r.Start(0.04f);
  // 0.04 s takes two steps and the end work a third. That third step starts the next cycle, so the
  // status is 2 again and idle is never seen within the limit of 3.
  EXPECT_EQ(RunUntilIdle(r, 3), -1) << "still going after the first end";
  EXPECT_EQ(r.log, "BEB");
  EXPECT_EQ(r.status(), 2);
  EXPECT_EQ(RunUntilIdle(r), 3);
  EXPECT_EQ(r.log, "BEBE");
}

TEST_F(TimerStateLogicTest, StateFourDoesNothing) {
  Reaction r;
  r.Init();
  r.set_status(4);
  r.tick = 1.0f;
  for (int i = 0; i < 10; ++i) r.Logic();
  EXPECT_EQ(r.status(), 4);
  // An unchanged tick shows that state 4 does not count time down.
  EXPECT_EQ(r.tick, 1.0f);
  EXPECT_TRUE(r.log.empty());
}

}  // namespace
}  // namespace Race
