#pragma once
// Set-up shared by the tests of the road's scene components: a fresh runtime per test and roads
// made the way a scene makes them (fields set before the component wakes).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/spline/spline_components.h"
#include "engine/spline/spline_computer.h"

namespace spline_test {

inline std::unique_ptr<engine::Runtime> MakeRuntime() {
  engine::RuntimeSettings settings;
  settings.targetFrameRate = 60;
  settings.fixedDeltaTime = 0.02f;
  return std::make_unique<engine::Runtime>(std::move(settings));
}

/// A road on a new object named `name`, its points set before it wakes.
inline engine::SplineComputer* MakeRoad(engine::Runtime& runtime, const std::string& name,
                                        const std::vector<engine::SplinePoint>& points, bool closed) {
  engine::GameObject* go = runtime.CreateGameObject(name);
  runtime.BeginBatch();
  auto* road = go->AddComponent<engine::SplineComputer>();
  for (const engine::SplinePoint& p : points) road->points.push_back({p.position, p.roll});
  road->closed = closed;
  runtime.EndBatch();
  return road;
}

/// A straight, level road along +Z from z = `start` to z = `start + length`.
inline std::vector<engine::SplinePoint> StraightPoints(float length, float start = 0.0f) {
  return {{engine::Vector3(0.0f, 0.0f, start), 0.0f}, {engine::Vector3(0.0f, 0.0f, start + length), 0.0f}};
}

/// A fresh runtime per test, quiet log captured, the spline components registered.
class SplineComponentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetConsole(false);
    engine::RegisterSplineComponents(engine::ComponentRegistry::Instance());
    runtime = MakeRuntime();
    log = std::make_unique<engine::LogCapture>();
  }
  void TearDown() override {
    log.reset();
    runtime.reset();
    engine::Log::SetConsole(true);
  }

  std::vector<std::string> Errors() const { return log->Of(engine::LogLevel::Error); }

  std::unique_ptr<engine::Runtime> runtime;
  std::unique_ptr<engine::LogCapture> log;
};

}  // namespace spline_test
