// Tween costs in the frame: a steady crowd of running tweens, and the churn a race's screens and
// effects make (tweens, sequences with callbacks and camera shakes started and finished every
// frame). Each reports heap allocations per frame: once the pool is warm there must be none.
#include <benchmark/benchmark.h>

#include <vector>

#include "alloc_counter.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/transform.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_manager.h"

namespace {

using engine::Tween;

void ReportAllocations(benchmark::State& state, std::uint64_t before) {
  state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(bench::AllocationCount() - before),
                                                      benchmark::Counter::kAvgIterations);
}

void BM_RunningTweens(benchmark::State& state) {
  engine::Runtime runtime;
  engine::TweenManager tweens(runtime);
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) {
    engine::Transform* t = &runtime.CreateGameObject("t")->transform();
    Tween::Move(t, {1.0f, 2.0f, 3.0f}, 1.0f).SetLoops(-1, engine::LoopType::Yoyo);
  }
  runtime.RunFrames(10);
  const std::uint64_t before = bench::AllocationCount();
  for (auto _ : state) runtime.Tick();
  ReportAllocations(state, before);
  state.counters["tweens"] = static_cast<double>(tweens.ActiveCount());
}
BENCHMARK(BM_RunningTweens)->Arg(64)->Arg(256);

void BM_TweenChurn(benchmark::State& state) {
  engine::Runtime runtime;
  engine::TweenManager tweens(runtime);
  std::vector<engine::Transform*> things;
  for (int i = 0; i < 8; ++i) things.push_back(&runtime.CreateGameObject("t")->transform());
  int completed = 0;
  auto frame = [&] {
    for (engine::Transform* t : things)
      Tween::Move(t, {1.0f, 0.0f, 0.0f}, 0.05f).OnComplete([&completed] { ++completed; });
    Tween::Sequence()
        .Append(Tween::Scale(things[0], 1.3f, 0.02f))
        .AppendCallback([&completed] { ++completed; })
        .Append(Tween::Scale(things[0], 1.0f, 0.02f));
    Tween::ShakeRotation(things[1], 0.1f, 2.5f, 10, 90.0f);
    runtime.Tick();
  };
  for (int i = 0; i < 60; ++i) frame();  // warm the pool
  const std::uint64_t before = bench::AllocationCount();
  for (auto _ : state) frame();
  ReportAllocations(state, before);
  state.counters["pool"] = static_cast<double>(tweens.Capacity());
  benchmark::DoNotOptimize(completed);
}
BENCHMARK(BM_TweenChurn);

}  // namespace

BENCHMARK_MAIN();
