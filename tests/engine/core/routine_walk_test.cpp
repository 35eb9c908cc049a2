// The frame's walks over the routines: in the order of their places, each live one once, and a
// routine started or stopped during a walk is seen by it only if its place is still ahead. The
// walks pass over free places a word of 64 at a time; these races cross those words.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"

namespace {

using engine::Routine;
using engine::RoutineHandle;

struct Host : engine::Component {
  std::vector<std::string> log;
  std::vector<RoutineHandle> handles;
  void Note(const std::string& s) { log.push_back(s + "@" + std::to_string(engine::Time::FrameCount())); }
};

Routine Ticker(Host* h, int id) {
  while (true) {
    co_await engine::WaitFrames(1);
    h->Note("t" + std::to_string(id));
  }
}

Routine Idle() {
  co_await engine::WaitFrames(1 << 20);
}

// On its first frame, stops two tickers by their handles: one ahead of it, one behind.
Routine Stopper(Host* h, int ahead, int behind) {
  co_await engine::WaitFrames(1);
  h->Note("stop");
  h->StopRoutine(h->handles[static_cast<std::size_t>(ahead)]);
  h->StopRoutine(h->handles[static_cast<std::size_t>(behind)]);
}

Routine LateOne(Host* h, std::string name) {
  h->Note(name + "-begin");
  co_await engine::WaitEndOfFrame();
  h->Note(name + "-eof");
}

// At the end of a frame, starts a routine that waits for the end of the frame too.
Routine Starter(Host* h) {
  co_await engine::WaitEndOfFrame();
  h->Note("start");
  (void)h->StartRoutine(LateOne(h, "late"));
}

class RoutineWalkTest : public ::testing::Test {
 protected:
  engine::Runtime rt;
  Host* host = rt.CreateGameObject("Host")->AddComponent<Host>();
};

TEST_F(RoutineWalkTest, TickersAcrossTwoWordsRunInTheirOrderAndAStopAheadIsSeenTheSameFrame) {
  // 130 places: tickers 0..129, the stopper taking the place freed at 40 (behind ticker 100,
  // ahead of 41..129).
  for (int i = 0; i < 130; ++i) host->handles.push_back(host->StartRoutine(Ticker(host, i)));
  host->StopRoutine(host->handles[40]);
  (void)host->StartRoutine(Stopper(host, 100, 7));  // takes place 40
  host->log.clear();
  const std::int64_t frame = engine::Time::FrameCount() + 1;
  rt.Tick();
  const std::string at = "@" + std::to_string(frame);
  std::vector<std::string> expected;
  for (int i = 0; i < 130; ++i) {
    if (i == 40) {
      expected.push_back("stop" + at);
      continue;
    }
    if (i == 100) continue;                            // stopped before the walk reached it
    expected.push_back("t" + std::to_string(i) + at);  // 7 ran before it was stopped
  }
  EXPECT_EQ(host->log, expected);

  host->log.clear();
  rt.Tick();
  const std::string next = "@" + std::to_string(frame + 1);
  expected.clear();
  for (int i = 0; i < 130; ++i)
    if (i != 40 && i != 100 && i != 7) expected.push_back("t" + std::to_string(i) + next);
  EXPECT_EQ(host->log, expected);
}

TEST_F(RoutineWalkTest, ARoutineStartedAtTheEndOfAFrameEndsThatFrameOnlyIfItsPlaceIsAhead) {
  // Places 0..69 taken; the starter at 65, in the second word.
  for (int i = 0; i < 65; ++i) host->handles.push_back(host->StartRoutine(Idle()));
  (void)host->StartRoutine(Starter(host));
  for (int i = 0; i < 4; ++i) host->handles.push_back(host->StartRoutine(Idle()));
  // Free place 68 (ahead of the starter; handles[k] is place k + 1 past the starter's 65).
  host->StopRoutine(host->handles[67]);
  host->log.clear();
  const std::int64_t frame = engine::Time::FrameCount() + 1;
  rt.Tick();
  const std::string at = "@" + std::to_string(frame);
  EXPECT_EQ(host->log, (std::vector<std::string>{"start" + at, "late-begin" + at, "late-eof" + at}));
}

TEST_F(RoutineWalkTest, ARoutineStartedAtTheEndOfAFrameInAPlaceBehindEndsTheNextFrame) {
  for (int i = 0; i < 65; ++i) host->handles.push_back(host->StartRoutine(Idle()));
  (void)host->StartRoutine(Starter(host));  // place 65
  for (int i = 0; i < 4; ++i) host->handles.push_back(host->StartRoutine(Idle()));
  host->StopRoutine(host->handles[3]);  // place 3, behind the starter
  host->log.clear();
  const std::int64_t frame = engine::Time::FrameCount() + 1;
  rt.Tick();
  rt.Tick();
  const std::string at = "@" + std::to_string(frame);
  const std::string next = "@" + std::to_string(frame + 1);
  EXPECT_EQ(host->log, (std::vector<std::string>{"start" + at, "late-begin" + at, "late-eof" + next}));
}

}  // namespace
