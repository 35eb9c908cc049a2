// Every level raced by the bot with the program's heap allocations counted: once the race has run
// for a second, no frame (and so no physics step in it) may allocate, through the player's finish
// and the ending (the result noted, the fireworks, the closing camera) to "GameWin" and a second
// past it. The pools, the reserved lists and Bullet's recycled blocks exist so that a race touches
// the heap only while it loads. This counts; it never times, so it holds on any machine.
//
// The counter (allocation_counter.cpp) replaces the global operator new of this test program;
// only the frames this test marks are counted. Bullet's blocks come from operator new in the
// builds that pool them, so they are counted too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "apps/race_bot.h"
#include "apps/race_session.h"
#include "engine/core/log.h"
#include "tests/app/allocation_counter.h"
#include "tests/app/race_test_support.h"

// Address-sanitizer builds hand Bullet's blocks and routine frames straight to the heap (so the
// sanitizer sees each one): there the count would measure that choice, not the game.
#if defined(__SANITIZE_ADDRESS__)
#define RIDGELINE_POOLED_BUILD 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RIDGELINE_POOLED_BUILD 0
#endif
#endif
#ifndef RIDGELINE_POOLED_BUILD
#define RIDGELINE_POOLED_BUILD 1
#endif

namespace ridgeline_app {
namespace {

namespace fs = std::filesystem;

/// Race seconds after the start before frames are counted: the first second may still warm up.
constexpr double kWarmSeconds = 1.0;
/// Race seconds a level is ridden for at most (the longest race with the bot takes about a third).
constexpr double kRaceSeconds = 400.0;
/// Race seconds still counted after "GameWin": the results screen's first frames.
constexpr double kAfterWinSeconds = 1.0;

/// The level scenes of the committed content ("Level01", "Level_Boss1", ...), sorted.
std::vector<std::string> LevelScenes() {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(fs::path(RIDGELINE_ASSETS_DIR) / "Scenes", ec)) {
    const std::string stem = e.path().stem().string();
    if (e.path().extension() == ".json" && stem.rfind("Level", 0) == 0) names.push_back(stem);
  }
  std::sort(names.begin(), names.end());
  return names;
}

struct Offender {
  std::int64_t frame = 0;
  double raceTime = 0.0;
  std::uint64_t allocations = 0;
};

class RaceAllocationTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override { engine::Log::SetConsole(false); }
  void TearDown() override { engine::Log::SetConsole(true); }
  test::TempDir data;
};

TEST_P(RaceAllocationTest, NoFrameAllocatesAfterTheFirstSecondOfRacing) {
  if (!RIDGELINE_POOLED_BUILD) GTEST_SKIP() << "the pools are off in address-sanitizer builds";
  RaceSessionSettings s;
  s.scene = GetParam();
  s.n2 = 3;  // nitro fired now and then: its flame and cap change must not allocate either
  s.dataDir = data.path().string();
  RaceSession session(s);
  ASSERT_TRUE(session.Start()) << session.error();
  RaceBot bot(session, {});

  std::vector<Offender> offenders;
  offenders.reserve(16);
  std::int64_t counted = 0;
  std::uint64_t total = 0;
  // Frames: loading and the start, then the race time allowed, at 60 frames a second.
  for (std::int64_t frame = 0; frame < 60 * (60 + static_cast<std::int64_t>(kRaceSeconds)); ++frame) {
    if (session.GameWon() && session.RaceTime() >= session.GameWinTime() + kAfterWinSeconds) break;
    const bool counting = session.RaceStarted() && session.RaceTime() >= kWarmSeconds;
    const std::uint64_t before = test::AllocationCount();
    test::WatchAllocations(counting);
    // The bot's finger is counted too: it posts what the screen's touches and nitro button would,
    // and the game's answer (a nitro's flame taken from its pool) is part of the race.
    bot.Think();
    session.Frame();
    test::WatchAllocations(false);
    const std::uint64_t made = test::AllocationCount() - before;
    if (counting) {
      ++counted;
      total += made;
      if (made > 0 && offenders.size() < offenders.capacity())
        offenders.push_back({frame, session.RaceTime(), made});
    }
    if (!session.GameWon() && session.RaceTime() >= kRaceSeconds) break;
  }
  ASSERT_TRUE(session.RaceStarted()) << GetParam() << ": the race never started";
  EXPECT_GT(counted, 60) << GetParam() << ": the race ran for less than a second after warming up";
  EXPECT_TRUE(session.GameWon()) << GetParam() << ": no \"GameWin\" after " << session.RaceTime()
                                 << " s, so the ending went uncounted";
  std::string list;
  for (const Offender& o : offenders)
    list += "  frame " + std::to_string(o.frame) + " at " + std::to_string(o.raceTime) +
            " s: " + std::to_string(o.allocations) + "\n";
  EXPECT_EQ(total, 0u) << GetParam() << ": " << total << " allocations in " << counted
                       << " frames after the first second of racing; the first frames that allocated:\n"
                       << list;
}

INSTANTIATE_TEST_SUITE_P(Levels, RaceAllocationTest, ::testing::ValuesIn(LevelScenes()),
                         [](const ::testing::TestParamInfo<std::string>& i) { return i.param; });

}  // namespace
}  // namespace ridgeline_app
