// The event bus: one post (allocate an event from the pool, fill it, dispatch it to every listener
// of its channel, recycle it) with 1, 10 and 100 listeners, in the post forms the race uses most. Each
// reports heap allocations per post: once warm there must be none (the pool and the per-depth
// snapshot buffers are reused).
#include <benchmark/benchmark.h>

#include <memory>
#include <string_view>
#include <vector>

#include "alloc_counter.h"
#include "game/framework/framework_singletons.h"
#include "game/framework/notifacition_manager.h"

namespace {

using TarnFramework::Core::EventListenerDelegate;
using TarnFramework::Core::FrameworkSingletons;
using TarnFramework::Core::NotifacitionManager;
using TarnFramework::Core::NotifyEvent;
using TarnFramework::Core::NotifySender;
using TarnFramework::Core::NotifyType;

struct Listener {
  int calls = 0;
  int sum = 0;
  void On(NotifyEvent* evt) {
    ++calls;
    sum += evt->ParamsInt + static_cast<int>(evt->Cmd.size());
  }
};

/// A fresh bus with `count` listeners on Msg_SoundController and a nested poster on Msg_GameCmd.
std::vector<std::unique_ptr<Listener>> SetUpBus(int count) {
  FrameworkSingletons::Reset();
  std::vector<std::unique_ptr<Listener>> listeners;
  for (int i = 0; i < count; ++i) {
    listeners.push_back(std::make_unique<Listener>());
    NotifacitionManager::AddObserver(
        NotifyType::Msg_SoundController,
        EventListenerDelegate::Bind<Listener, &Listener::On>(listeners.back().get()));
  }
  return listeners;
}

void ReportAllocations(benchmark::State& state, std::uint64_t before) {
  state.counters["allocs/post"] = benchmark::Counter(static_cast<double>(bench::AllocationCount() - before),
                                                     benchmark::Counter::kAvgIterations);
}

// Post(type, cmd): the command-only form (game and loading-screen commands).
void BM_PostCommand(benchmark::State& state) {
  const auto listeners = SetUpBus(static_cast<int>(state.range(0)));
  for (int i = 0; i < 8; ++i)
    NotifacitionManager::Post(NotifyType::Msg_SoundController, std::string_view("Play"));
  const std::uint64_t before = bench::AllocationCount();
  for (auto _ : state) NotifacitionManager::Post(NotifyType::Msg_SoundController, std::string_view("Play"));
  ReportAllocations(state, before);
  benchmark::DoNotOptimize(listeners.front()->sum);
  FrameworkSingletons::Reset();
}
BENCHMARK(BM_PostCommand)->Arg(1)->Arg(10)->Arg(100);

// Post(type, sender, cmd, int, float): the sound commands' form, with a command longer than the
// short-string buffer, so a pooled event's string storage must be kept across uses.
void BM_PostWithParameters(benchmark::State& state) {
  const auto listeners = SetUpBus(static_cast<int>(state.range(0)));
  int sender = 0;
  const NotifySender from = NotifySender::Of(&sender);
  for (int i = 0; i < 8; ++i)
    NotifacitionManager::Post(NotifyType::Msg_SoundController, from, "PlayPitchWithDelay", 7, 0.5f);
  const std::uint64_t before = bench::AllocationCount();
  for (auto _ : state)
    NotifacitionManager::Post(NotifyType::Msg_SoundController, from, "PlayPitchWithDelay", 7, 0.5f);
  ReportAllocations(state, before);
  benchmark::DoNotOptimize(listeners.front()->sum);
  FrameworkSingletons::Reset();
}
BENCHMARK(BM_PostWithParameters)->Arg(1)->Arg(10)->Arg(100);

// A listener that posts again from inside its call: the nested dispatch takes the next snapshot
// buffer, so nesting does not allocate either.
struct Relay {
  void On(NotifyEvent* evt) {
    NotifacitionManager::Post(NotifyType::Msg_SoundController, evt->Sender, "Stop", evt->ParamsInt, 0.0f);
  }
};

void BM_PostNested(benchmark::State& state) {
  const auto listeners = SetUpBus(static_cast<int>(state.range(0)));
  Relay relay;
  NotifacitionManager::AddObserver(NotifyType::Msg_GameCmd,
                                   EventListenerDelegate::Bind<Relay, &Relay::On>(&relay));
  for (int i = 0; i < 8; ++i)
    NotifacitionManager::Post(NotifyType::Msg_GameCmd, std::string_view("GameStart"));
  const std::uint64_t before = bench::AllocationCount();
  for (auto _ : state) NotifacitionManager::Post(NotifyType::Msg_GameCmd, std::string_view("GameStart"));
  ReportAllocations(state, before);
  benchmark::DoNotOptimize(listeners.front()->sum);
  FrameworkSingletons::Reset();
}
BENCHMARK(BM_PostNested)->Arg(1)->Arg(10)->Arg(100);

}  // namespace

BENCHMARK_MAIN();
