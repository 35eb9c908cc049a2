// Object pools once warm: taking a node and returning it (what race actors, sparks and nitro effects
// do many times a race), and the per-frame lifetime pass over nodes in use. Each reports heap
// allocations per operation: the target is none, since pools exist so the race allocates nothing.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "alloc_counter.h"
#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "game/framework/framework_components.h"
#include "game/framework/framework_main.h"
#include "game/resources/pool_manager.h"
#include "game/resources/pool_node.h"
#include "game/resources/resource_components.h"

namespace {

using TarnFramework::Core::FrameworkMain;
using TarnFramework::Core::PoolManager;
using TarnFramework::Core::PoolNode;

constexpr const char* kPath = "Tests/Resources/Spark";

/// A runtime with the framework root and a warm pool of `count` copies in the scene-bound group.
std::unique_ptr<engine::Runtime> WarmPool(int count) {
  engine::Log::SetConsole(false);
  engine::ComponentRegistry& r = engine::ComponentRegistry::Instance();
  TarnFramework::Core::RegisterFrameworkComponents(r);
  TarnFramework::Core::RegisterResourceComponents(r);
  auto runtime = std::make_unique<engine::Runtime>();
  runtime->CreateGameObject("Framework")->AddComponent<FrameworkMain>();
  engine::GameObject* container = runtime->CreateGameObject("Pools");
  PoolManager::instance->SetParent(&container->transform());
  PoolManager::instance->LoadRes(kPath, count);
  for (int i = 0;
       i < 30 && PoolManager::instance->DestoryPool.FreeCount(kPath) < static_cast<std::size_t>(count); ++i)
    runtime->Tick();
  // Every node out and back once.
  std::vector<PoolNode*> out;
  for (int i = 0; i < count; ++i) out.push_back(PoolManager::instance->Get(kPath));
  for (PoolNode* n : out)
    if (n != nullptr) n->Recycle();
  return runtime;
}

void ReportAllocations(benchmark::State& state, std::uint64_t before) {
  state.counters["allocs/op"] = benchmark::Counter(static_cast<double>(bench::AllocationCount() - before),
                                                   benchmark::Counter::kAvgIterations);
}

// Get then Recycle of one node.
void BM_PoolGetRecycle(benchmark::State& state) {
  auto runtime = WarmPool(static_cast<int>(state.range(0)));
  const std::uint64_t before = bench::AllocationCount();
  for (auto _ : state) {
    PoolNode* n = PoolManager::instance->Get(kPath);
    benchmark::DoNotOptimize(n);
    n->Recycle();
  }
  ReportAllocations(state, before);
  runtime.reset();
}
BENCHMARK(BM_PoolGetRecycle)->Arg(8)->Arg(64);

// The pools' per-frame pass with every node in use and counting down.
void BM_PoolLogicPass(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  auto runtime = WarmPool(count);
  for (int i = 0; i < count; ++i) PoolManager::instance->Get(kPath)->live = 1.0e9f;
  for (int i = 0; i < count; ++i) PoolManager::instance->DestoryPool.usingData.at(kPath)[i]->BeginLogic();
  const std::uint64_t before = bench::AllocationCount();
  for (auto _ : state) PoolManager::instance->UsingLogic(1.0f / 60.0f);
  ReportAllocations(state, before);
  runtime.reset();
}
BENCHMARK(BM_PoolLogicPass)->Arg(8)->Arg(64);

}  // namespace

BENCHMARK_MAIN();
