/*
 * Drives coroutine routines through a Runtime frame by frame and reads a log of "what@frame"
 * entries to see when each one resumed. StartRoutine runs a routine at once up to its first wait;
 * later steps happen inside a tick, between Update and LateUpdate, or after LateUpdate for
 * end-of-frame waits. A routine belongs to the component that started it, and ends when its body
 * does, or earlier through a stop, a cancelled token, an exception, or the owner being deactivated
 * or destroyed.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"

namespace {

using engine::Routine;
using engine::Runtime;
using engine::Time;

// Owner of the routines under test. It logs its own Update and LateUpdate as well, so a routine's
// place within a frame can be read from the neighbouring entries.
struct Host : engine::Component {
  std::vector<std::string> log;
  void Note(const std::string& s) { log.push_back(s + "@" + std::to_string(Time::FrameCount())); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("Late"); }
};

Routine WaitGame(Host* h, double ms) {
  h->Note("begin");
  co_await engine::WaitMs(ms);
  h->Note("end");
}

Routine WaitReal(Host* h, double ms) {
  co_await engine::WaitRealMs(ms);
  h->Note("real");
}

Routine Frames(Host* h, int n) {
  co_await engine::WaitFrames(n);
  h->Note("frames");
}

Routine EndOfFrame(Host* h) {
  co_await engine::WaitEndOfFrame();
  h->Note("eof");
}

// The flag is read through the pointer whenever the condition is tested, so it has to outlive the
// routine.
Routine Until(Host* h, const bool* flag) {
  co_await engine::WaitUntil([flag] { return *flag; });
  h->Note("until");
}

Routine Child(Host* h) {
  h->Note("child");
  co_await engine::WaitFrames(2);
  h->Note("child-done");
}

Routine Parent(Host* h) {
  co_await Child(h);
  h->Note("parent-after");
}

// Waits a frame before throwing, so the exception arises inside a tick and not in the StartRoutine
// call.
Routine Throws(Host* h) {
  co_await engine::WaitFrames(1);
  h->Note("threw");
  throw std::runtime_error("routine failed");
}

// Has no end of its own, so a test that sees it gone knows that something outside ended it.
Routine Forever(Host* h) {
  while (true) {
    co_await engine::WaitFrames(1);
    h->Note("tick");
  }
}

// Matching from position 0 with the "@" included keeps "child" from also picking up
// "child-done@2".
std::vector<std::string> Only(const std::vector<std::string>& log, const std::string& what) {
  std::vector<std::string> out;
  for (const auto& s : log)
    if (s.rfind(what + "@", 0) == 0) out.push_back(s);
  return out;
}

class RoutineTest : public ::testing::Test {
 protected:
  Runtime rt;
  // Created from rt, which therefore has to be declared before it.
  Host* host = rt.CreateGameObject("Host")->AddComponent<Host>();
};

TEST_F(RoutineTest, RunsAtOnceToTheFirstWaitThenResumesAfterUpdate) {
  (void)host->StartRoutine(WaitGame(host, 100));
  EXPECT_EQ(host->log, (std::vector<std::string>{"begin@0"}));
  rt.RunFrames(7);  // 100 ms is reached at frame 6 (6/60 s)
  EXPECT_EQ(Only(host->log, "end"), (std::vector<std::string>{"end@6"}));
  // Routines resume between Update and LateUpdate.
  auto it = std::find(host->log.begin(), host->log.end(), "end@6");
  ASSERT_NE(it, host->log.end());
  EXPECT_EQ(*(it - 1), "Update@6");
  EXPECT_EQ(*(it + 1), "Late@6");
}

TEST_F(RoutineTest, GameTimeWaitsStopWithTheTimeScaleRealTimeDoesNot) {
  (void)host->StartRoutine(WaitGame(host, 50));
  (void)host->StartRoutine(WaitReal(host, 50));
  Time::SetTimeScale(0.0f);
  // The wait of 50 ms is three frames of 1/60 s. Frames still count at scale 0, so the real-time
  // wait ends at frame 3 while the game-time wait gains nothing.
  rt.RunFrames(10);
  EXPECT_TRUE(Only(host->log, "end").empty());
  EXPECT_EQ(Only(host->log, "real"), (std::vector<std::string>{"real@3"}));
  Time::SetTimeScale(1.0f);
  rt.RunFrames(3);
  // The ten frozen frames added nothing to the wait; frames 11, 12 and 13 supply its 50 ms.
  EXPECT_EQ(Only(host->log, "end"), (std::vector<std::string>{"end@13"}));
}

TEST_F(RoutineTest, FramesEndOfFrameAndConditions) {
  bool flag = false;
  (void)host->StartRoutine(Frames(host, 3));
  (void)host->StartRoutine(Until(host, &flag));
  rt.RunFrames(4);
  EXPECT_EQ(Only(host->log, "frames"), (std::vector<std::string>{"frames@3"}));
  // Set after frame 4 has finished, so frame 5 is the first to find the condition true.
  flag = true;
  rt.Tick();
  EXPECT_EQ(Only(host->log, "until"), (std::vector<std::string>{"until@5"}));
  rt.Tick();
  (void)host->StartRoutine(EndOfFrame(host));  // started outside a frame: ends with the next one
  rt.Tick();
  // Being the last entry also shows that it ran after "Late@7".
  EXPECT_EQ(host->log.back(), "eof@7");
}

TEST_F(RoutineTest, AwaitingARoutineResumesTheCallerWhenItEnds) {
  (void)host->StartRoutine(Parent(host));
  rt.RunFrames(3);
  EXPECT_EQ(Only(host->log, "child"), (std::vector<std::string>{"child@0"}));
  EXPECT_EQ(Only(host->log, "child-done"), (std::vector<std::string>{"child-done@2"}));
  // The caller goes on in the same frame in which the child ends, without waiting for another
  // tick.
  EXPECT_EQ(Only(host->log, "parent-after"), (std::vector<std::string>{"parent-after@2"}));
  EXPECT_EQ(rt.routines().Count(), 0u);
}

TEST_F(RoutineTest, DeactivatingOrDestroyingTheOwnerEndsIt) {
  (void)host->StartRoutine(Forever(host));
  rt.RunFrames(2);
  host->gameObject().SetActive(false);
  rt.RunFrames(2);
  // The ticks are those of frames 1 and 2; the frames run while inactive add none.
  EXPECT_EQ(Only(host->log, "tick").size(), 2u);
  EXPECT_EQ(rt.routines().Count(), 0u);
  host->gameObject().SetActive(true);
  rt.RunFrames(2);
  EXPECT_EQ(Only(host->log, "tick").size(), 2u) << "reactivation does not restart it";
  EXPECT_TRUE(host->StartRoutine(Forever(host)));
  rt.Destroy(&host->gameObject());
  // The count is read only after a full tick, by which time the destroyed owner's routine must be
  // gone.
  rt.Tick();
  EXPECT_EQ(rt.routines().Count(), 0u);
}

TEST_F(RoutineTest, StopAndCancellationTokens) {
  engine::CancellationSource cts;
  const engine::RoutineHandle a = host->StartRoutine(Forever(host), cts.Token());
  const engine::RoutineHandle b = host->StartRoutine(Forever(host), cts.Token());
  const engine::RoutineHandle c = host->StartRoutine(Frames(host, 100));
  EXPECT_TRUE(rt.routines().IsRunning(a));
  // Ends both routines holding the token at once, with no tick in between; the third was started
  // without a token and keeps running.
  cts.Cancel();
  EXPECT_FALSE(rt.routines().IsRunning(a));
  EXPECT_FALSE(rt.routines().IsRunning(b));
  EXPECT_TRUE(rt.routines().IsRunning(c));
  host->StopRoutine(c);
  EXPECT_FALSE(rt.routines().IsRunning(c));
  // A cancelled token refuses new routines.
  EXPECT_FALSE(rt.routines().IsRunning(host->StartRoutine(Forever(host), cts.Token())));
  rt.RunFrames(2);
  // The routines were cancelled before any frame ran, so none got past its first wait.
  EXPECT_TRUE(Only(host->log, "tick").empty());
}

TEST_F(RoutineTest, AnExceptionEndsTheRoutineWithALoggedError) {
  engine::LogCapture log;
  (void)host->StartRoutine(Throws(host));
  // Runs past the throw in frame 1: the exception must not leave the tick, and the later frames
  // must not resume the routine.
  rt.RunFrames(3);
  EXPECT_EQ(Only(host->log, "threw").size(), 1u);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "routine failed"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Host/Host"));
  EXPECT_EQ(rt.routines().Count(), 0u);
}

TEST_F(RoutineTest, InactiveObjectsStartNoRoutine) {
  host->gameObject().SetActive(false);
  const engine::RoutineHandle h = host->StartRoutine(WaitGame(host, 10));
  EXPECT_FALSE(h);
  // The entry "begin" comes before the first wait, so its absence shows that the body was not
  // entered at all.
  EXPECT_TRUE(Only(host->log, "begin").empty());
}

}  // namespace
