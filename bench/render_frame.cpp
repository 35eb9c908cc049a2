// Drawn frames at 540 x 960 with software rendering (SDL's off-screen driver, Mesa's llvmpipe).
//
// BM_RenderFrame540x960: the test scene alone: a 2 km road strip with walls (about 18,000
// triangles), six box motorbikes of distinct colours with shadows, an exhaust flame, a camera
// behind them. Reports frames per second, frame time, draw calls, triangles and heap allocations
// per frame once warm (the target is none).
//
// BM_RaceFrame540x960: a real race mid-way: the first level (or the test race while the content
// has no level yet) with the bot riding the player's motorbike, 20 s of race time in. Each frame
// is the whole of it: the bot, the race's frame (simulation on the fixed step, then the drawing
// submitted in the Render step), then waiting for the GL to finish. Reports frames per second and
// frame time with the drawing finished, the CPU time of a frame up to the end of submission
// (cpu_frame_ms) beside the 16.7 ms a frame has at 60 fps (budget_ms), and draw calls.
//
// Both skip when no GL context can be made.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "alloc_counter.h"
#include "apps/race_bot.h"
#include "apps/race_session.h"
#include "engine/app/window.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/transform.h"
#include "engine/input/screen.h"
#include "engine/render/camera.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/light.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/spline/road_mesh.h"
#include "engine/spline/spline_computer.h"

namespace {

using engine::Color;
using engine::Vector3;

void BuildScene(engine::Runtime& rt) {
  engine::GameObject* road = rt.CreateGameObject("Road");
  road->SetActive(false);
  auto* spline = road->AddComponent<engine::SplineComputer>();
  // A winding 2 km road.
  for (int i = 0; i <= 20; ++i) {
    const float z = static_cast<float>(i) * 100.0f - 20.0f;
    const float x = i < 2 ? 0.0f : 30.0f * static_cast<float>((i % 4) - 1.5);
    spline->points.push_back({{x, 0.0f, z}, 0.0f});
  }
  road->AddComponent<engine::RoadMesh>()->colliders = false;
  road->AddComponent<engine::MeshFilter>()->mesh = engine::MeshShape::Road;
  road->AddComponent<engine::MeshRenderer>()->material().color = Color(0.43f, 0.44f, 0.46f);
  road->SetActive(true);

  const Color colors[6] = {{0.86f, 0.16f, 0.12f}, {0.16f, 0.78f, 0.24f}, {0.16f, 0.31f, 0.9f},
                           {0.95f, 0.8f, 0.1f},   {0.8f, 0.2f, 0.8f},    {0.9f, 0.9f, 0.9f}};
  for (int i = 0; i < 6; ++i) {
    engine::GameObject* moto = rt.CreateGameObject("Moto" + std::to_string(i));
    moto->transform().SetPosition(
        {static_cast<float>(i % 3) * 3.0f - 3.0f, 0.6f, 10.0f + 6.0f * static_cast<float>(i)});
    moto->transform().SetLocalScale({0.8f, 1.2f, 2.0f});
    moto->AddComponent<engine::MeshFilter>()->mesh = engine::MeshShape::Box;
    moto->AddComponent<engine::MeshRenderer>()->material().color = colors[i];
  }
  engine::GameObject* flame = rt.CreateGameObject("Exhaust");
  flame->transform().SetPosition({-3.0f, 0.5f, 9.0f});
  flame->transform().SetRotation(engine::LookRotation({0.0f, 0.1f, -1.0f}));
  auto* ps = flame->AddComponent<engine::ParticleSystem>();
  ps->startLifetime = 0.3f;
  ps->startSpeed = 3.0f;
  ps->startSize = 0.3f;
  ps->emission().rateOverTime = 200.0f;
  ps->startColor = Color(1.0f, 0.6f, 0.2f, 1.0f);

  engine::GameObject* cam = rt.CreateGameObject("Main Camera");
  cam->set_tag("MainCamera");
  cam->transform().SetPosition({0.0f, 6.0f, -6.0f});
  cam->transform().LookAt({0.0f, 0.0f, 24.0f});
  auto* camera = cam->AddComponent<engine::Camera>();
  camera->backgroundColor = Color(0.55f, 0.7f, 0.9f);
  camera->farClipPlane = 2000.0f;
  engine::GameObject* sun = rt.CreateGameObject("Sun");
  sun->transform().SetRotation(engine::LookRotation(glm::normalize(Vector3(0.5f, -1.0f, 0.35f))));
  sun->AddComponent<engine::Light>();
}

/// A hidden 540 x 960 window with its GL context on SDL's off-screen driver, unpaced; without one the
/// benchmark is skipped with the reason and nullptr comes back.
std::unique_ptr<engine::Window> OpenOffscreenWindow(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  engine::WindowOptions options;
  options.hidden = true;
  options.vsync = false;
  std::string why;
  auto window = engine::Window::Open(options, why);
  if (!window) state.SkipWithError(("no GL context on the off-screen driver: " + why).c_str());
  return window;
}

void BM_RenderFrame540x960(benchmark::State& state) {
  auto window = OpenOffscreenWindow(state);
  if (!window) return;
  {
    engine::Runtime runtime;
    BuildScene(runtime);
    engine::GlRenderer renderer(runtime);
    if (!renderer.ok()) {
      state.SkipWithError("the renderer did not set up");
      return;
    }
    // Warm: meshes uploaded, targets made, particles at their steady count, buffers at size.
    for (int i = 0; i < 60; ++i) {
      runtime.Tick();
      renderer.Finish();
    }
    const std::uint64_t before = bench::AllocationCount();
    std::int64_t frames = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
      runtime.Tick();  // draws in its Render step
      renderer.Finish();
      window->Swap();
      ++frames;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::uint64_t allocations = bench::AllocationCount() - before;
    const engine::RenderStats& s = renderer.stats();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["frame_ms"] = frames > 0 ? seconds * 1000.0 / static_cast<double>(frames) : 0.0;
    state.counters["draw_calls"] = static_cast<double>(s.drawCalls);
    state.counters["triangles"] = static_cast<double>(s.triangles);
    state.counters["particles"] = static_cast<double>(s.particles);
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(frames > 0 ? frames : 1));
    state.counters["width"] = static_cast<double>(engine::Screen::width());
    state.counters["height"] = static_cast<double>(engine::Screen::height());
  }
  window.reset();
  engine::Screen::ResetResolution();
}
BENCHMARK(BM_RenderFrame540x960)->Unit(benchmark::kMillisecond)->UseRealTime();

std::string RaceScene() {
  for (const char* name : {"Level01", "Tests/TestRace"})
    if (std::filesystem::exists(std::string(RIDGELINE_ASSETS_DIR) + "/Scenes/" + name + ".json")) return name;
  return "";
}

void BM_RaceFrame540x960(benchmark::State& state) {
  const std::string scene = RaceScene();
  if (scene.empty()) {
    state.SkipWithError("no race level in the content");
    return;
  }
  auto window = OpenOffscreenWindow(state);
  if (!window) return;
  const std::filesystem::path data = std::filesystem::temp_directory_path() / "ridgeline_bench_race_frame";
  std::filesystem::remove_all(data);
  {
    ridgeline_app::RaceSessionSettings settings;
    settings.scene = scene;
    settings.dataDir = data.string();
    ridgeline_app::RaceSession session(settings);
    if (!session.Start()) {
      state.SkipWithError(("the race did not start: " + session.error()).c_str());
      return;
    }
    ridgeline_app::RaceBot bot(session, {});
    // Mid-race, headless: the virtual clock, no drawing yet.
    for (int i = 0; i < 60 * 120 && session.RaceTime() < 20.0 && !session.GameWon(); ++i) {
      bot.Think();
      session.Frame();
    }
    engine::GlRenderer renderer(session.runtime());
    if (!renderer.ok()) {
      state.SkipWithError("the renderer did not set up");
      return;
    }
    for (int i = 0; i < 30; ++i) {
      bot.Think();
      session.Frame();
      renderer.Finish();
    }
    using Clock = std::chrono::steady_clock;
    double cpuSeconds = 0.0, worstCpu = 0.0;
    std::int64_t frames = 0;
    long drawCalls = 0, triangles = 0;
    const auto start = Clock::now();
    for (auto _ : state) {
      const auto t0 = Clock::now();
      bot.Think();
      session.Frame();  // simulation, then the drawing submitted in its Render step
      const double cpu = std::chrono::duration<double>(Clock::now() - t0).count();
      renderer.Finish();
      window->Swap();
      cpuSeconds += cpu;
      worstCpu = std::max(worstCpu, cpu);
      drawCalls += renderer.stats().drawCalls;
      triangles += renderer.stats().triangles;
      ++frames;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double n = static_cast<double>(frames > 0 ? frames : 1);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["frame_ms"] = seconds * 1000.0 / n;
    state.counters["cpu_frame_ms"] = cpuSeconds * 1000.0 / n;
    state.counters["cpu_worst_ms"] = worstCpu * 1000.0;
    state.counters["budget_ms"] = 1000.0 / 60.0;
    state.counters["draw_calls"] = static_cast<double>(drawCalls) / n;
    state.counters["triangles"] = static_cast<double>(triangles) / n;
    state.counters["race_s"] = session.RaceTime();
    state.SetLabel(scene);
  }
  std::filesystem::remove_all(data);
  window.reset();
  engine::Screen::ResetResolution();
}
BENCHMARK(BM_RaceFrame540x960)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
