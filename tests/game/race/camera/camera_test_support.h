#pragma once
// Set-up of the race camera tests: a fresh runtime per test (virtual clock, 60 frames per second,
// physics step 0.02 s) with its physics world and tweens, the framework root (so the event bus
// starts fresh), the camera components registered, and captured log lines.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/transform.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/render/render_components.h"
#include "engine/tween/tween_manager.h"
#include "game/race/camera/camera_components.h"
#include "tests/game/framework/framework_test_support.h"

namespace RaceGame::Camera::test {

inline constexpr float kStep = 0.02f;

class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetConsole(false);
    TarnFramework::Core::RegisterFrameworkComponents(engine::ComponentRegistry::Instance());
    engine::RegisterEngineRenderComponents(engine::ComponentRegistry::Instance());
    RegisterRaceCameraComponents(engine::ComponentRegistry::Instance());
    runtime = TarnFramework::Core::test::MakeRuntime();
    world = std::make_unique<engine::PhysicsWorld>(*runtime);
    tweens = std::make_unique<engine::TweenManager>(*runtime);
    TarnFramework::Core::test::AddRoot(*runtime);
    log = std::make_unique<engine::LogCapture>();
  }
  void TearDown() override {
    log.reset();
    tweens.reset();
    world.reset();
    runtime.reset();
    engine::Log::SetConsole(true);
  }

  engine::GameObject* Object(const std::string& name,
                             const engine::Vector3& position = engine::Vector3(0.0f)) {
    engine::GameObject* go = runtime->CreateGameObject(name);
    go->transform().SetPosition(position);
    return go;
  }
  /// An enabled camera tagged "MainCamera".
  engine::Camera* MainCamera(const engine::Vector3& position = engine::Vector3(0.0f)) {
    engine::GameObject* go = Object("Main Camera", position);
    go->set_tag("MainCamera");
    return go->AddComponent<engine::Camera>();
  }
  /// Adds a component whose fields are set by `configure` before it wakes, as a scene sets them.
  template <class T, class F>
  T* AddConfigured(engine::GameObject* go, F&& configure) {
    runtime->BeginBatch();
    T* c = go->AddComponent<T>();
    configure(*c);
    runtime->EndBatch();
    return c;
  }

  std::unique_ptr<engine::Runtime> runtime;
  std::unique_ptr<engine::PhysicsWorld> world;
  std::unique_ptr<engine::TweenManager> tweens;
  std::unique_ptr<engine::LogCapture> log;
};

/// Degrees between two directions.
inline float DegreesBetween(const engine::Vector3& a, const engine::Vector3& b) {
  const float c = glm::dot(glm::normalize(a), glm::normalize(b));
  return glm::degrees(std::acos(glm::clamp(c, -1.0f, 1.0f)));
}

}  // namespace RaceGame::Camera::test
