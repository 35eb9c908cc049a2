// What a player sees at the start of a race, drawn on SDL's off-screen driver: the first level's
// riders on the start grid (or, while the content has no race level, the test road with the
// race's motorbike bodies placed on a grid). Which renderer covers each pixel comes from the
// renderer's object-id pass; the colours from the frame itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "apps/components.h"
#include "apps/race_session.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/transform.h"
#include "engine/input/screen.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/gl_test_support.h"
#include "engine/render/light.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/renderer.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_manager.h"
#include "engine/spline/spline_computer.h"
#include "game/flow/game_manager.h"
#include "game/flow/game_res_loader.h"
#include "game/flow/pool_node_controller.h"
#include "game/race/moto/moto_user_control.h"

namespace ridgeline_app {
namespace {

using engine::Color;
using engine::ObjectIdBuffer;
using engine::Renderer;
using engine::Vector3;
using engine::testing::Picture;

/// The first level, once the content has it.
bool HaveLevel01() {
  return std::filesystem::exists(std::string(RIDGELINE_ASSETS_DIR) + "/Scenes/Level01.json");
}

/// One motorbike as the picture is checked: every renderer of it and its rider, and its body.
struct GridMoto {
  std::vector<const Renderer*> parts;
  const Renderer* body = nullptr;
  bool player = false;
};

/// What the frame shows and where it comes from.
struct GridFrame {
  engine::Camera* camera = nullptr;
  std::vector<const Renderer*> road;
  std::vector<GridMoto> motos;
  Color paint;  ///< the player's body colour
};

bool Contains(const std::vector<const Renderer*>& list, const Renderer* r) {
  return r != nullptr && std::find(list.begin(), list.end(), r) != list.end();
}

class RaceImageTest : public engine::testing::GlWindowTest {
 protected:
  void SetUp() override {
    GlWindowTest::SetUp();
    if (IsSkipped()) return;
    dir = std::filesystem::path(::testing::TempDir()) /
          ("ridgeline_race_image_" +
           std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dir);
    if (!HaveLevel01() || !StartLevel()) BuildTestGrid();
    if (HasFatalFailure()) return;
    ASSERT_NE(frame.camera, nullptr);
    ASSERT_FALSE(frame.road.empty());
    ASSERT_GE(frame.motos.size(), 2u);
    renderer->RenderObjectIds(*frame.camera, ids);
  }
  void TearDown() override {
    renderer.reset();
    session.reset();
    physics.reset();
    runtime.reset();
    std::filesystem::remove_all(dir);
    GlWindowTest::TearDown();
  }

  engine::Runtime& Rt() { return session ? session->runtime() : *runtime; }

  /// Level01 through the race's own set-up, until the riders stand on the grid and the camera
  /// settled. False when the level does not load (whether levels load is the level tests' part;
  /// these look at pictures), so the test grid stands in, said on the test's output.
  bool StartLevel() {
    RaceSessionSettings s;
    s.scene = "Level01";
    s.dataDir = (dir / "data").string();
    session = std::make_unique<RaceSession>(s);
    if (!session->Start()) {
      std::printf("Level01 does not load (%s); the test grid stands in\n", session->error().c_str());
      session.reset();
      return false;
    }
    renderer = std::make_unique<engine::GlRenderer>(session->runtime());
    EXPECT_TRUE(renderer->ok());
    for (int i = 0; i < 900 && !session->TouchEnabled(); ++i) session->Frame();
    EXPECT_TRUE(session->Loaded());
    for (int i = 0; i < 30; ++i) session->Frame();
    frame.camera = engine::Camera::main();
    // The level's race camera, tagged or not.
    for (engine::Camera* c : engine::Camera::allEnabled())
      if (frame.camera == nullptr && &c->gameObject().runtime() == &session->runtime()) frame.camera = c;
    for (const RaceRider& rider : session->riders()) {
      GridMoto m;
      m.player = rider.isPlayer;
      // A racer is its controller, the motorbike body and the rider bound to it, each its own
      // pooled object.
      std::vector<const engine::GameObject*> roots{&rider.control->gameObject()};
      for (RaceGame::Res::PoolNode_Controller* node : session->resLoader()->drivers) {
        if (node == nullptr || node->GetControl() != rider.control) continue;
        roots.push_back(&node->gameObject());
        if (node->motoNode) roots.push_back(&node->motoNode->gameObject());
        if (node->driverNode) roots.push_back(&node->driverNode->gameObject());
      }
      for (const engine::GameObject* root : roots) {
        std::vector<Renderer*> all;
        root->GetComponentsInChildren<Renderer>(all);
        for (Renderer* r : all) {
          if (Contains(m.parts, r)) continue;
          m.parts.push_back(r);
          if (r->gameObject().tag() == "BodyColor" && m.body == nullptr) m.body = r;
        }
      }
      if (m.player && m.body != nullptr) frame.paint = m.body->material().color;
      frame.motos.push_back(m);
    }
    FindRoad();
    return true;
  }

  /// The test road with the race's motorbike bodies on a grid, a chase camera and a sun.
  void BuildTestGrid() {
    RegisterAllComponents();
    runtime = std::make_unique<engine::Runtime>();
    physics = std::make_unique<engine::PhysicsWorld>(*runtime);
    ASSERT_NE(engine::SceneManager::LoadScene("Tests/TestRoad"), nullptr);
    auto* spline = runtime->FindObjectOfType<engine::SplineComputer>();
    ASSERT_NE(spline, nullptr);
    engine::GameObject& road = spline->gameObject();
    road.SetActive(false);  // fields first, then Awake
    road.AddComponent<engine::MeshFilter>()->mesh = engine::MeshShape::Road;
    road.AddComponent<engine::MeshRenderer>()->material().color = engine::testing::Rgb(96, 98, 104);
    road.SetActive(true);

    // Two abreast, 8 m apart, the player in the second row on the right.
    const char* bodies[6] = {"Moto01", "Moto02", "Moto03", "Moto04", "Moto05", "Moto06"};
    frame.paint = engine::testing::Rgb(240, 190, 30);
    for (int i = 0; i < 6; ++i) {
      const engine::SplineSample at =
          spline->spline().EvaluateAtDistance(60.0f - 8.0f * static_cast<float>(i / 2));
      engine::GameObject* go = engine::Resources::Instantiate(
          engine::Resources::LoadPrefab(std::string("Level/Moto/") + bodies[i]));
      ASSERT_NE(go, nullptr) << bodies[i];
      go->transform().SetPosition(at.position + at.right * (i % 2 == 0 ? -2.0f : 2.0f));
      // The body is mounted turned half a turn (its front at -z).
      go->transform().SetRotation(engine::LookRotation(-at.forward, at.up));
      GridMoto m;
      m.player = i == 3;
      std::vector<Renderer*> all;
      go->GetComponentsInChildren<Renderer>(all);
      for (Renderer* r : all) {
        m.parts.push_back(r);
        if (r->gameObject().tag() == "BodyColor") m.body = r;
      }
      if (m.player && m.body != nullptr) const_cast<Renderer*>(m.body)->material().color = frame.paint;
      frame.motos.push_back(m);
    }
    const engine::SplineSample behind = spline->spline().EvaluateAtDistance(36.0f);
    engine::GameObject* cam = runtime->CreateGameObject("Main Camera");
    cam->set_tag("MainCamera");
    cam->transform().SetPosition(behind.position + behind.up * 4.0f);
    cam->transform().LookAt(spline->spline().EvaluateAtDistance(70.0f).position);
    frame.camera = cam->AddComponent<engine::Camera>();
    frame.camera->backgroundColor = engine::testing::Rgb(150, 190, 235);
    frame.camera->farClipPlane = 800.0f;
    engine::GameObject* sun = runtime->CreateGameObject("Sun");
    sun->transform().SetRotation(engine::LookRotation(glm::normalize(Vector3(0.45f, -1.0f, 0.3f))));
    sun->AddComponent<engine::Light>();
    renderer = std::make_unique<engine::GlRenderer>(*runtime);
    ASSERT_TRUE(renderer->ok());
    runtime->Tick();  // awake, bounds and visibility settled
    FindRoad();
  }

  void FindRoad() {
    std::vector<engine::MeshFilter*> filters;
    Rt().FindObjectsOfType<engine::MeshFilter>(filters);
    for (engine::MeshFilter* f : filters) {
      if (f->mesh != engine::MeshShape::Road || (f->roadParts & 1) == 0) continue;
      if (const Renderer* r = f->GetComponent<engine::MeshRenderer>()) frame.road.push_back(r);
    }
  }

  const GridMoto* Player() const {
    for (const GridMoto& m : frame.motos)
      if (m.player) return &m;
    return nullptr;
  }
  /// Pixels showing any part of `m`.
  int Covered(const GridMoto& m) const {
    int n = 0;
    for (const Renderer* r : m.parts) n += ids.CountOf(r);
    return n;
  }
  void SetMotosShown(bool shown) {
    for (GridMoto& m : frame.motos)
      for (const Renderer* r : m.parts) const_cast<Renderer*>(r)->set_enabled(shown);
  }
  Picture Draw() { return engine::testing::Draw(*renderer); }

  std::filesystem::path dir;
  std::unique_ptr<RaceSession> session;
  std::unique_ptr<engine::Runtime> runtime;
  std::unique_ptr<engine::PhysicsWorld> physics;
  std::unique_ptr<engine::GlRenderer> renderer;
  GridFrame frame;
  ObjectIdBuffer ids;
};

TEST_F(RaceImageTest, TheRoadFillsTheLowerScreenAndEachMotoIsWhereTheCameraProjectsIt) {
  ASSERT_EQ(ids.width, engine::Screen::width());
  // The road: most of the lower third of the screen.
  long road = 0, lower = 0;
  for (int y = 0; y < ids.height / 3; ++y)
    for (int x = 0; x < ids.width; ++x, ++lower) road += Contains(frame.road, ids.At(x, y)) ? 1 : 0;
  EXPECT_GT(static_cast<double>(road) / static_cast<double>(lower), 0.5);

  int seen = 0;
  for (const GridMoto& m : frame.motos) {
    ASSERT_NE(m.body, nullptr);
    const Vector3 v = frame.camera->WorldToViewportPoint(m.body->bounds().center);
    const bool inView = v.z > 0.0f && v.x > 0.02f && v.x < 0.98f && v.y > 0.02f && v.y < 0.98f;
    if (!inView) continue;
    const int covered = Covered(m);
    EXPECT_GT(covered, 0) << m.body->gameObject().name() << " projects into the view but is not drawn";
    if (covered == 0) continue;
    ++seen;
    // Its pixels gather around where its body projects.
    double sx = 0, sy = 0;
    long n = 0;
    for (int y = 0; y < ids.height; ++y)
      for (int x = 0; x < ids.width; ++x)
        if (Contains(m.parts, ids.At(x, y))) {
          sx += x;
          sy += y;
          ++n;
        }
    const Vector3 s = frame.camera->WorldToScreenPoint(m.body->bounds().center);
    const double reach = 0.1 * ids.height;
    EXPECT_NEAR(sx / static_cast<double>(n), s.x, reach) << m.body->gameObject().name();
    EXPECT_NEAR(sy / static_cast<double>(n), s.y, reach) << m.body->gameObject().name();
  }
  EXPECT_GE(seen, 2) << "riders of the grid are in sight";
  // The player's motorbike is in sight, in the middle part of the screen, below the horizon.
  const GridMoto* p = Player();
  ASSERT_NE(p, nullptr);
  EXPECT_GT(Covered(*p), 150);
  const Vector3 v = frame.camera->WorldToViewportPoint(p->body->bounds().center);
  EXPECT_GT(v.x, 0.1f);
  EXPECT_LT(v.x, 0.9f);
  EXPECT_GT(v.y, 0.0f);
  EXPECT_LT(v.y, 0.7f);
}

TEST_F(RaceImageTest, TheRoadIsShadedByTheLightNotOneFlatColour) {
  const auto roadLuma = [&](const Picture& pic) {
    int lo = 255, hi = 0;
    double sum = 0;
    long n = 0;
    for (int y = 0; y < pic.height; y += 3)
      for (int x = 0; x < pic.width; x += 3) {
        if (!Contains(frame.road, ids.At(x, y))) continue;
        const std::uint8_t* px = pic.At(x, y);
        // Lane paint is near white: leave it out, the asphalt's shading is what counts.
        if (std::min({px[0], px[1], px[2]}) > 200) continue;
        const int l = pic.Luma(x, y);
        lo = std::min(lo, l);
        hi = std::max(hi, l);
        sum += l;
        ++n;
      }
    return std::tuple<int, int, double>(lo, hi, n > 0 ? sum / static_cast<double>(n) : 0.0);
  };
  const auto [lo, hi, mean] = roadLuma(Draw());
  EXPECT_GT(hi - lo, 8) << "the asphalt is one flat colour";
  // A sun low over the horizon lights it less.
  const Vector3 low = glm::normalize(Vector3(0.3f, -0.2f, 1.0f));
  if (engine::Light* light = engine::Light::main())
    light->transform().SetRotation(engine::LookRotation(low));
  else
    renderer->settings().defaultLightDirection = low;
  const auto [lo2, hi2, lowMean] = roadLuma(Draw());
  EXPECT_LT(lowMean, mean - 8.0);
}

TEST_F(RaceImageTest, TheMotosDarkenTheRoadAroundThem) {
  const Picture with = Draw();
  SetMotosShown(false);
  const Picture without = Draw();
  SetMotosShown(true);
  // Road pixels (as the full frame shows them) darker with the motorbikes there than without.
  int darker = 0, nearPlayer = 0;
  const GridMoto* p = Player();
  ASSERT_NE(p, nullptr);
  const Vector3 ps = frame.camera->WorldToScreenPoint(p->body->bounds().center);
  for (int y = 0; y < with.height; ++y)
    for (int x = 0; x < with.width; ++x) {
      if (!Contains(frame.road, ids.At(x, y)) || with.Luma(x, y) + 12 >= without.Luma(x, y)) continue;
      ++darker;
      if (std::hypot(x - ps.x, y - ps.y) < 0.15 * with.height) ++nearPlayer;
    }
  EXPECT_GT(darker, 300);
  EXPECT_GT(nearPlayer, 40) << "the player's motorbike darkens the road next to it";
}

TEST_F(RaceImageTest, ThePlayersPaintIsAtThePlayersMotoPixels) {
  const GridMoto* p = Player();
  ASSERT_NE(p, nullptr);
  const Picture pic = Draw();
  double r = 0, g = 0, b = 0;
  long n = 0;
  for (int y = 0; y < pic.height; ++y)
    for (int x = 0; x < pic.width; ++x) {
      if (ids.At(x, y) != p->body) continue;
      const std::uint8_t* px = pic.At(x, y);
      r += px[0];
      g += px[1];
      b += px[2];
      ++n;
    }
  ASSERT_GT(n, 50) << "the player's body is in sight";
  // The light changes how bright it is, not which colour it is: compare shares of red, green, blue.
  const double sum = r + g + b;
  const Color c = frame.paint;
  const double csum = static_cast<double>(c.r + c.g + c.b);
  ASSERT_GT(csum, 0.05);
  EXPECT_NEAR(r / sum, c.r / csum, 0.08);
  EXPECT_NEAR(g / sum, c.g / csum, 0.08);
  EXPECT_NEAR(b / sum, c.b / csum, 0.08);
  EXPECT_GT(sum / static_cast<double>(n), 60.0) << "lit, not black";
  // And the paint is the player's own: no rival's body shows that colour share.
  for (const GridMoto& m : frame.motos) {
    if (m.player || m.body == nullptr) continue;
    const Color o = m.body->material().color;
    const double osum = static_cast<double>(o.r + o.g + o.b);
    if (osum < 0.05) continue;
    const double apart = std::fabs(o.r / osum - c.r / csum) + std::fabs(o.g / osum - c.g / csum) +
                         std::fabs(o.b / osum - c.b / csum);
    if (apart < 0.1) continue;  // a rival on the same paint tells nothing
    double orr = 0, ogg = 0, obb = 0;
    long on = 0;
    for (int y = 0; y < pic.height; y += 2)
      for (int x = 0; x < pic.width; x += 2)
        if (ids.At(x, y) == m.body) {
          orr += pic.At(x, y)[0];
          ogg += pic.At(x, y)[1];
          obb += pic.At(x, y)[2];
          ++on;
        }
    if (on < 10) continue;
    const double os = orr + ogg + obb;
    EXPECT_GT(std::fabs(orr / os - r / sum) + std::fabs(ogg / os - g / sum) + std::fabs(obb / os - b / sum),
              0.05)
        << m.body->gameObject().name() << " looks painted like the player";
  }
}

TEST_F(RaceImageTest, TheSameFrameRendersTheSameEveryTime) {
  const Picture a = Draw();
  const Picture b = Draw();
  EXPECT_TRUE(a.rgba == b.rgba);
  renderer = std::make_unique<engine::GlRenderer>(Rt());
  const Picture c = Draw();
  EXPECT_TRUE(a.rgba == c.rgba) << "a fresh renderer draws it the same";
  ObjectIdBuffer again;
  renderer->RenderObjectIds(*frame.camera, again);
  EXPECT_TRUE(again.ids == ids.ids);
}

}  // namespace
}  // namespace ridgeline_app
