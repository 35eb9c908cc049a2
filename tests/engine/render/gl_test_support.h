#pragma once
// Drawing tests: a hidden window on SDL's off-screen video driver (real GL through EGL, no
// display needed), skipped with the reason when no GL context can be made, and the test scene:
// a road strip and three box motorbikes of distinct colours, a camera behind them and a sun.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/window.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/transform.h"
#include "engine/input/screen.h"
#include "engine/render/camera.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/light.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/renderer.h"
#include "engine/spline/road_mesh.h"
#include "engine/spline/spline_computer.h"

namespace engine::testing {

/// Sets (or unsets, with nullopt) an environment variable for the guard's life.
class EnvVar {
 public:
  EnvVar(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  ~EnvVar() {
    if (old_)
      setenv(name_.c_str(), old_->c_str(), 1);
    else
      unsetenv(name_.c_str());
  }
  EnvVar(const EnvVar&) = delete;
  EnvVar& operator=(const EnvVar&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

/// A hidden 540 x 960 window with a current GL context, on the off-screen driver.
class GlWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WindowOptions o;
    o.hidden = true;
    o.width = 540;
    o.height = 960;
    std::string why;
    window = Window::Open(o, why);
    if (!window) GTEST_SKIP() << "no GL context on the off-screen driver: " << why;
  }
  void TearDown() override {
    window.reset();
    Screen::ResetResolution();
  }

  EnvVar driver{"SDL_VIDEODRIVER", "offscreen"};
  std::unique_ptr<Window> window;
};

inline Color Rgb(int r, int g, int b) {
  return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f,
          1.0f};
}

/// The scene the drawing tests and the frame benchmark look at.
struct TestScene {
  explicit TestScene(Runtime& rt) : runtime(rt) {
    GameObject* road = rt.CreateGameObject("Road");
    road->SetActive(false);  // fields first, then Awake, as a scene load does
    auto* spline = road->AddComponent<SplineComputer>();
    for (float z : {-20.0f, 20.0f, 60.0f, 100.0f, 140.0f}) spline->points.push_back({{0.0f, 0.0f, z}, 0.0f});
    roadMesh = road->AddComponent<RoadMesh>();
    roadMesh->colliders = false;
    auto* filter = road->AddComponent<MeshFilter>();
    filter->mesh = MeshShape::Road;
    roadRenderer = road->AddComponent<MeshRenderer>();
    roadRenderer->material().color = Rgb(110, 112, 118);
    road->SetActive(true);

    const Vector3 at[3] = {{-3.0f, 0.6f, 12.0f}, {0.5f, 0.6f, 20.0f}, {3.5f, 0.6f, 30.0f}};
    const Color colors[3] = {Rgb(220, 40, 30), Rgb(40, 200, 60), Rgb(40, 80, 230)};
    for (int i = 0; i < 3; ++i) {
      GameObject* moto = rt.CreateGameObject("Moto" + std::to_string(i));
      moto->transform().SetPosition(at[i]);
      moto->transform().SetLocalScale({0.8f, 1.2f, 2.0f});
      moto->AddComponent<MeshFilter>()->mesh = MeshShape::Box;
      motos[i] = moto->AddComponent<MeshRenderer>();
      motos[i]->material().color = colors[i];
    }

    GameObject* cam = rt.CreateGameObject("Main Camera");
    cam->set_tag("MainCamera");
    cam->transform().SetPosition({0.0f, 6.0f, -6.0f});
    cam->transform().LookAt({0.0f, 0.0f, 24.0f});
    camera = cam->AddComponent<Camera>();
    camera->backgroundColor = Rgb(140, 180, 230);
    camera->farClipPlane = 400.0f;

    GameObject* sun = rt.CreateGameObject("Sun");
    sun->transform().SetRotation(LookRotation(glm::normalize(Vector3(0.5f, -1.0f, 0.35f))));
    light = sun->AddComponent<Light>();
  }

  Runtime& runtime;
  RoadMesh* roadMesh = nullptr;
  MeshRenderer* roadRenderer = nullptr;
  MeshRenderer* motos[3] = {};
  Camera* camera = nullptr;
  Light* light = nullptr;
};

/// A picture read back from the renderer, rows top to bottom.
struct Picture {
  std::vector<std::uint8_t> rgba;
  int width = 0;
  int height = 0;
  /// Pixel at screen (x, y), origin bottom-left like ObjectIdBuffer.
  const std::uint8_t* At(int x, int y) const {
    return &rgba[(static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)) *
                 4u];
  }
  int Luma(int x, int y) const {
    const std::uint8_t* p = At(x, y);
    return (p[0] * 299 + p[1] * 587 + p[2] * 114) / 1000;
  }
};

inline Picture Draw(GlRenderer& renderer) {
  renderer.RenderFrame();
  Picture p;
  EXPECT_TRUE(renderer.ReadPixels(p.rgba, p.width, p.height));
  return p;
}

}  // namespace engine::testing
