// The end-of-frame visibility pass over a level's worth of renderers and two cameras, and the
// particle and animator steps of a race's effects. Reports heap allocations per frame (none).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "alloc_counter.h"
#include "engine/animation/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/render/visibility_system.h"

namespace {

// Sits beside each renderer and counts both callbacks in one total, so the renderer objects have a
// receiver for either change.
struct Watcher : engine::Component {
  int changes = 0;
  void OnBecameVisible() override { ++changes; }
  void OnBecameInvisible() override { ++changes; }
};

// Needs a count read just before the loop, after all setup. kAvgIterations then divides the
// difference by the iterations, so 50 allocations in 100 frames report 0.5.
void ReportAllocations(benchmark::State& state, std::uint64_t before) {
  state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(bench::AllocationCount() - before),
                                                      benchmark::Counter::kAvgIterations);
}

// Calls Update directly instead of ticking the runtime, so only the visibility pass and the
// camera's turn are timed.
void BM_VisibilityPass(benchmark::State& state) {
  engine::Runtime runtime;
  engine::VisibilitySystem visibility(runtime);
  engine::Camera* cam = runtime.CreateGameObject("Camera")->AddComponent<engine::Camera>();
  // Starts half a turn away from the first camera and stays there while that one rotates.
  runtime.CreateGameObject("Back")->AddComponent<engine::Camera>()->transform().SetEulerAngles({0, 180, 0});
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) {
    engine::GameObject* go = runtime.CreateGameObject("r");
    // Places the renderers on a circle of radius 40 about the origin. At 0.37 radians a step, 17
    // objects go just past a full turn (6.29 against 6.283), so later ones land slightly beside
    // earlier ones.
    const float a = static_cast<float>(i) * 0.37f;
    go->transform().SetPosition({40.0f * std::sin(a), 0.0f, 40.0f * std::cos(a)});
    go->AddComponent<engine::MeshRenderer>();
    go->AddComponent<Watcher>();
  }
  // Run before the count is read, so that first-frame allocations stay out of the result.
  runtime.RunFrames(3);
  float yaw = 0.0f;
  const std::uint64_t before = bench::AllocationCount();
  for (auto _ : state) {
    yaw += 1.0f;  // the camera turns, so renderers come and go
    cam->transform().SetEulerAngles({0.0f, yaw, 0.0f});
    visibility.Update();
  }
  ReportAllocations(state, before);
  state.counters["visible"] = visibility.visibleCount();
}
BENCHMARK(BM_VisibilityPass)->Arg(500)->Arg(2000);

void BM_EffectsFrame(benchmark::State& state) {
  engine::Runtime runtime;
  auto controller = std::make_shared<engine::AnimatorController>();
  controller->AddParameter("lean", engine::AnimatorParameterType::Float)
      .AddClip(engine::AnimationClip::Make("Ride", 1.0f, true))
      .AddState({"Ride", "Ride", 1.0f, ""});
  std::vector<engine::Animator*> riders;
  for (int i = 0; i < 6; ++i) {
    engine::GameObject* go = runtime.CreateGameObject("rider");
    riders.push_back(go->AddComponent<engine::Animator>());
    riders.back()->SetController(controller);
    auto* fx = go->AddComponent<engine::ParticleSystem>();
    fx->emission().rateOverTime = 180.0f;
    fx->startLifetime = 1.0f;
  }
  // At 180 particles a second living 1 s, each system settles near 180, or about 1080 over the
  // six. The count starts after this run-up.
  runtime.RunFrames(120);
  float lean = 0.0f;
  const std::uint64_t before = bench::AllocationCount();
  for (auto _ : state) {
    lean = std::sin(lean + 0.1f);
    // Set by name, so the timed frame includes the parameter search for each rider.
    for (engine::Animator* a : riders) a->SetFloat("lean", lean);
    runtime.Tick();
  }
  ReportAllocations(state, before);
}
BENCHMARK(BM_EffectsFrame);

}  // namespace

BENCHMARK_MAIN();
