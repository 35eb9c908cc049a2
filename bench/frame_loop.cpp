// One frame of the main loop with 1,000 objects loaded from a scene: each object's component
// uses fixed update, update and a routine that waits a few frames at a time. Reports heap
// allocations per frame once warm (the target is none).
#include <benchmark/benchmark.h>

#include <string>

#include "alloc_counter.h"
#include "engine/core/component_registry.h"
#include "engine/core/runtime.h"
#include "engine/core/transform.h"
#include "engine/scene/fields.h"
#include "engine/scene/scene_loader.h"

namespace {

class Spinner : public engine::Component {
 public:
  float speed = 1.0f;
  int everyFrames = 3;
  int wakes = 0;

  void Start() override { (void)StartRoutine(Wake()); }
  void FixedUpdate() override { angle_ += speed * engine::Time::FixedDeltaTime(); }
  void Update() override { transform().SetLocalPosition({angle_, 0.0f, static_cast<float>(wakes)}); }
  void Fields(engine::Fields& f) {
    f.Field("speed", speed);
    f.Field("everyFrames", everyFrames);
  }

 private:
  engine::Routine Wake() {
    while (true) {
      co_await engine::WaitFrames(everyFrames);
      ++wakes;
    }
  }
  float angle_ = 0.0f;
};

std::string SceneText(int objects) {
  std::string s = R"({"format": 1, "objects": [)";
  for (int i = 0; i < objects; ++i) {
    if (i > 0) s += ",";
    s += R"({"name": "Spinner)" + std::to_string(i) + R"(", "position": [)" + std::to_string(i) +
         R"(, 0, 0], "components": [{"type": "BenchSpinner", "speed": )" + std::to_string(1 + i % 7) +
         R"(, "everyFrames": )" + std::to_string(1 + i % 4) + "}]}";
  }
  return s + "]}";
}

void BM_FrameWith1000Objects(benchmark::State& state) {
  engine::ComponentRegistry::Instance().Register<Spinner>("BenchSpinner");
  engine::Runtime runtime;
  if (!engine::SceneLoader::BuildText(SceneText(1000), "bench/frame_loop", runtime.ActiveScene())) {
    state.SkipWithError("the bench scene did not load");
    return;
  }
  runtime.RunFrames(120);  // warm: starts done, routines running, buffers at size
  const std::uint64_t before = bench::AllocationCount();
  std::int64_t frames = 0;
  for (auto _ : state) {
    runtime.Tick();
    ++frames;
  }
  const std::uint64_t allocations = bench::AllocationCount() - before;
  state.counters["allocs_per_frame"] =
      benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(frames > 0 ? frames : 1));
  state.counters["objects"] = static_cast<double>(runtime.ObjectCount());
}
BENCHMARK(BM_FrameWith1000Objects)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
