// Road spline costs on a 2 km closed road with bends, hills and banking: the per-step projection a
// rider's follower makes (a window of +-2% or +-10% of the road around its last progress), the whole-road
// projection it falls back to near the finish, evaluation, sampling for a road mesh, and building
// the road at level load. Each reports heap allocations per call (queries must make none).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "alloc_counter.h"
#include "engine/spline/spline.h"

namespace {

using engine::Spline;
using engine::SplinePoint;
using engine::SplineSample;
using engine::Vector3;

constexpr float kPi = 3.14159265358979f;

engine::SplineSettings RoadSettings() {
  engine::SplineSettings settings;
  settings.closed = true;
  const int count = 40;
  for (int i = 0; i < count; ++i) {
    const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(count);
    const float r = 300.0f + 60.0f * std::sin(3.0f * a) + 25.0f * std::cos(7.0f * a);
    const float y = 20.0f * std::sin(2.0f * a) + 6.0f * std::sin(5.0f * a);
    settings.points.push_back({Vector3(r * std::cos(a), y, r * std::sin(a)), 12.0f * std::sin(4.0f * a)});
  }
  return settings;
}

const Spline& Road() {
  static const Spline road(RoadSettings());
  return road;
}

// Riders spread along the road, off the centre line by up to 5 m and above it by up to 1 m.
struct Rider {
  Vector3 position{0.0f};
  float fraction = 0.0f;
};

std::vector<Rider> Riders(int count, float from, float to) {
  std::vector<Rider> riders;
  for (int i = 0; i < count; ++i) {
    const float f = from + (to - from) * (static_cast<float>(i) + 0.5f) / static_cast<float>(count);
    const SplineSample s = Road().Evaluate(f);
    const float side = 5.0f * std::sin(static_cast<float>(i) * 1.7f);
    const float lift = 0.5f + 0.5f * std::sin(static_cast<float>(i) * 0.9f);
    riders.push_back({s.position + s.right * side + s.up * lift, f});
  }
  return riders;
}

void ReportAllocations(benchmark::State& state, std::uint64_t before) {
  state.counters["allocs/call"] = benchmark::Counter(static_cast<double>(bench::AllocationCount() - before),
                                                     benchmark::Counter::kAvgIterations);
}

// Argument: half the window, in percent of the road.
void BM_ProjectWindow(benchmark::State& state) {
  const Spline& road = Road();
  const std::vector<Rider> riders = Riders(1024, 0.0f, 1.0f);
  const float width = static_cast<float>(state.range(0)) / 100.0f;
  size_t i = 0;
  const std::uint64_t before = bench::AllocationCount();
  for (auto _ : state) {
    const Rider& r = riders[i++ & 1023];
    benchmark::DoNotOptimize(road.Project(r.position, r.fraction - width, r.fraction + width));
  }
  ReportAllocations(state, before);
  state.counters["road_m"] = road.Length();
}
BENCHMARK(BM_ProjectWindow)->Arg(2)->Arg(10);

// The window of a rider crossing the start runs through the end of the lap.
void BM_ProjectWindowAcrossStart(benchmark::State& state) {
  const Spline& road = Road();
  const std::vector<Rider> riders = Riders(256, 0.995f, 1.005f);
  size_t i = 0;
  const std::uint64_t before = bench::AllocationCount();
  for (auto _ : state) {
    benchmark::DoNotOptimize(road.Project(riders[i++ & 255].position, 0.98f, 1.02f));
  }
  ReportAllocations(state, before);
}
BENCHMARK(BM_ProjectWindowAcrossStart);

void BM_ProjectWholeRoad(benchmark::State& state) {
  const Spline& road = Road();
  const std::vector<Rider> riders = Riders(1024, 0.0f, 1.0f);
  size_t i = 0;
  const std::uint64_t before = bench::AllocationCount();
  for (auto _ : state) benchmark::DoNotOptimize(road.Project(riders[i++ & 1023].position));
  ReportAllocations(state, before);
}
BENCHMARK(BM_ProjectWholeRoad);

// A point far from the road (a camera, a fallen rider flung off): many parts are about as near.
void BM_ProjectWholeRoadFromAfar(benchmark::State& state) {
  const Spline& road = Road();
  const std::uint64_t before = bench::AllocationCount();
  for (auto _ : state) benchmark::DoNotOptimize(road.Project(Vector3(20.0f, 150.0f, -35.0f)));
  ReportAllocations(state, before);
}
BENCHMARK(BM_ProjectWholeRoadFromAfar);

void BM_Evaluate(benchmark::State& state) {
  const Spline& road = Road();
  float f = 0.0f;
  const std::uint64_t before = bench::AllocationCount();
  for (auto _ : state) {
    benchmark::DoNotOptimize(road.Evaluate(f));
    f += 0.000618f;
    if (f > 1.0f) f -= 1.0f;
  }
  ReportAllocations(state, before);
}
BENCHMARK(BM_Evaluate);

// What a road-mesh builder asks for: a sample every metre of the whole road, into a reused buffer.
void BM_SamplesEveryMetre(benchmark::State& state) {
  const Spline& road = Road();
  std::vector<SplineSample> out;
  road.SamplesBySpacing(0.0f, 1.0f, out, 1.0f);  // warm: capacity set up front
  const std::uint64_t before = bench::AllocationCount();
  for (auto _ : state) {
    road.SamplesBySpacing(0.0f, 1.0f, out, 1.0f);
    benchmark::DoNotOptimize(out.data());
  }
  ReportAllocations(state, before);
  state.counters["samples"] = static_cast<double>(out.size());
}
BENCHMARK(BM_SamplesEveryMetre)->Unit(benchmark::kMicrosecond);

void BM_Build(benchmark::State& state) {
  const engine::SplineSettings settings = RoadSettings();
  for (auto _ : state) {
    Spline road(settings);
    benchmark::DoNotOptimize(road.Length());
  }
}
BENCHMARK(BM_Build)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
