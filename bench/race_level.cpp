// A whole race of the first level, headless on the virtual clock, with the bot riding: how many
// seconds of race run per wall-clock second, and how many heap allocations each physics step makes
// once the level is loaded and the race is under way (the goal is none: capacities are set up when
// the level loads). Also a determinism check: every iteration must end with the same finishing
// time, or the benchmark reports an error.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include "alloc_counter.h"
#include "apps/race_bot.h"
#include "apps/race_session.h"
#include "engine/core/log.h"

namespace {

/// Race seconds after the start before allocations are counted: the first nitro has fired and every
/// racer has met the road, the last first-time set-up of the race.
constexpr double kWarmSeconds = 5.0;

void BM_RaceLevel01(benchmark::State& state) {
  engine::Log::SetConsole(false);
  const std::filesystem::path data = std::filesystem::temp_directory_path() / "ridgeline_bench_race_level";
  double firstFinish = -1.0;
  double raceSeconds = 0.0, wallSeconds = 0.0;
  std::uint64_t allocations = 0;
  std::int64_t countedSteps = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(data);
    ridgeline_app::RaceSessionSettings settings;
    settings.level = 0;
    settings.seed = 1;
    settings.n2 = 3;
    settings.dataDir = data.string();
    ridgeline_app::RaceSession session(settings);
    if (!session.Start()) {
      state.SkipWithError(("the race did not start: " + session.error()).c_str());
      break;
    }
    ridgeline_app::RaceBot bot(session, {});
    state.ResumeTiming();
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    std::uint64_t before = 0;
    std::int64_t stepsBefore = -1;
    for (int frame = 0; frame < 60 * 700 && !session.GameWon(); ++frame) {
      bot.Think();
      session.Frame();
      if (stepsBefore < 0 && session.RaceTime() >= kWarmSeconds) {
        before = bench::AllocationCount();
        stepsBefore = session.Steps();
      }
    }
    const std::uint64_t after = bench::AllocationCount();
    wallSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    raceSeconds += session.RaceTime();
    if (stepsBefore >= 0) {
      allocations += after - before;
      countedSteps += session.Steps() - stepsBefore;
    }
    if (!session.GameWon()) {
      state.SkipWithError("the race did not end with GameWin");
      break;
    }
    if (firstFinish < 0.0) firstFinish = session.GameWinTime();
    if (session.GameWinTime() != firstFinish) {
      state.SkipWithError("two runs of the same race ended at different times");
      break;
    }
  }
  std::filesystem::remove_all(data);
  state.counters["race_s_per_wall_s"] = wallSeconds > 0.0 ? raceSeconds / wallSeconds : 0.0;
  state.counters["race_s"] =
      state.iterations() > 0 ? raceSeconds / static_cast<double>(state.iterations()) : 0.0;
  state.counters["allocs_per_step"] =
      countedSteps > 0 ? static_cast<double>(allocations) / static_cast<double>(countedSteps) : 0.0;
  state.counters["steps"] = static_cast<double>(countedSteps);
}
BENCHMARK(BM_RaceLevel01)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
