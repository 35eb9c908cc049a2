/*
 * Places renderers around cameras, ticks the runtime and checks which ones count as visible and
 * which callbacks their objects receive. A VisibilitySystem tied to the runtime updates the
 * visible state as frames run, so moves, scale, layers and camera changes show only after the next
 * tick. Switching a renderer or its object off takes effect at once. The last test checks on its
 * own the box transformation that turns a local box into one enclosing its moved corners.
 */
#include "engine/render/visibility_system.h"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/transform.h"
#include "engine/render/bounds.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"

namespace engine {
namespace {

// Logs visibility callbacks in order, so a test can check both how many came and their sequence.
struct Watcher : Component {
  std::vector<std::string> seen;
  void OnBecameVisible() override { seen.push_back("visible"); }
  void OnBecameInvisible() override { seen.push_back("invisible"); }
};

class VisibilityTest : public ::testing::Test {
 protected:
  VisibilityTest() { camera = runtime.CreateGameObject("Camera")->AddComponent<Camera>(); }
  struct Thing {
    Renderer* renderer;
    Watcher* watcher;
  };
  // The renderer and watcher share one object, because visibility calls go to the components of
  // the renderer's own object.
  Thing Make(const Vector3& at, const std::string& name = "thing") {
    GameObject* go = runtime.CreateGameObject(name);
    go->transform().SetPosition(at);
    return {go->AddComponent<MeshRenderer>(), go->AddComponent<Watcher>()};
  }

  Runtime runtime;
  // Declared after runtime, so it is built once the runtime exists and destroyed before it.
  VisibilitySystem visibility{runtime};
  Camera* camera = nullptr;
};

using Seen = std::vector<std::string>;

TEST_F(VisibilityTest, EnteringAndLeavingTheViewCallsTheObjectsComponentsOnce) {
  Thing t = Make({0.0f, 0.0f, 10.0f});
  // Nothing is visible until a tick has worked it out, even straight in front of the camera.
  EXPECT_FALSE(t.renderer->isVisible());
  runtime.Tick();
  EXPECT_TRUE(t.renderer->isVisible());
  EXPECT_EQ(t.watcher->seen, Seen{"visible"});
  runtime.RunFrames(5);
  EXPECT_EQ(t.watcher->seen, Seen{"visible"});  // only on changes

  t.renderer->transform().SetPosition({0.0f, 0.0f, -10.0f});  // behind the camera
  runtime.Tick();
  EXPECT_FALSE(t.renderer->isVisible());
  EXPECT_EQ(t.watcher->seen, (Seen{"visible", "invisible"}));

  t.renderer->transform().SetPosition({0.0f, 0.0f, 2000.0f});  // beyond the far plane
  runtime.Tick();
  // Moving from behind the camera to beyond the far plane stays out of view, so no call is added.
  EXPECT_EQ(t.watcher->seen.size(), 2u);
  t.renderer->transform().SetPosition({0.0f, 0.0f, 50.0f});
  runtime.Tick();
  EXPECT_EQ(t.watcher->seen, (Seen{"visible", "invisible", "visible"}));
  EXPECT_EQ(visibility.visibleCount(), 1);
}

TEST_F(VisibilityTest, TheBoxCountsNotJustTheCentre) {
  // Centre well left of the view at 10 m, but a 20 m wide box reaches into it.
  Thing t = Make({-12.0f, 0.0f, 10.0f});
  runtime.Tick();
  EXPECT_FALSE(t.renderer->isVisible());
  // Bounds takes centre and full size: 20 wide around x = -12 spans -22 to -2, while a 1 wide box
  // ends at -11.5, outside the view.
  t.renderer->localBounds = Bounds(Vector3(0.0f), Vector3(20.0f, 1.0f, 1.0f));
  runtime.Tick();
  EXPECT_TRUE(t.renderer->isVisible());
  // Scale carries the box too.
  t.renderer->localBounds = Bounds(Vector3(0.0f), Vector3(1.0f));
  runtime.Tick();
  EXPECT_FALSE(t.renderer->isVisible());
  // Scaling the 1 wide box by 20 gives the same span from -22 to -2.
  t.renderer->transform().SetLocalScale(Vector3(20.0f, 1.0f, 1.0f));
  runtime.Tick();
  EXPECT_TRUE(t.renderer->isVisible());
}

TEST_F(VisibilityTest, CullingMasksAndSeveralCameras) {
  Thing t = Make({0.0f, 0.0f, 10.0f});
  t.renderer->gameObject().set_layer(5);
  // Every layer except 5; the second camera's mask below is the exact opposite.
  camera->cullingMask = ~(1 << 5);
  runtime.Tick();
  EXPECT_FALSE(t.renderer->isVisible());

  // A second camera, looking the other way, that sees layer 5: the thing is behind it.
  Camera* back = runtime.CreateGameObject("Back")->AddComponent<Camera>();
  // Cameras look along +z by default, so half a turn puts the thing at z = 10 behind this one.
  back->transform().SetEulerAngles({0.0f, 180.0f, 0.0f});
  back->cullingMask = 1 << 5;
  runtime.Tick();
  EXPECT_FALSE(t.renderer->isVisible());
  back->transform().SetEulerAngles({0.0f, 0.0f, 0.0f});
  runtime.Tick();
  EXPECT_TRUE(t.renderer->isVisible());  // one camera is enough
  back->set_enabled(false);
  runtime.Tick();
  EXPECT_FALSE(t.renderer->isVisible());
  // The ticks during which no camera saw the thing left no entry; only the real changes did.
  EXPECT_EQ(t.watcher->seen, (Seen{"visible", "invisible"}));
}

TEST_F(VisibilityTest, ADisabledRendererIsInvisibleAtOnce) {
  Thing t = Make({0.0f, 0.0f, 10.0f});
  runtime.Tick();
  t.renderer->set_enabled(false);
  // No tick is needed: disabling makes the invisible call directly, and the next tick does not
  // repeat it.
  EXPECT_FALSE(t.renderer->isVisible());
  EXPECT_EQ(t.watcher->seen, (Seen{"visible", "invisible"}));
  runtime.Tick();
  EXPECT_EQ(t.watcher->seen.size(), 2u);
  t.renderer->set_enabled(true);
  // Enabling again, by contrast, shows only after a tick.
  runtime.Tick();
  EXPECT_EQ(t.watcher->seen, (Seen{"visible", "invisible", "visible"}));
}

TEST_F(VisibilityTest, DisabledComponentsAndInactiveObjectsHearNothing) {
  Thing t = Make({0.0f, 0.0f, 10.0f});
  t.watcher->set_enabled(false);
  runtime.Tick();
  EXPECT_TRUE(t.renderer->isVisible());
  EXPECT_TRUE(t.watcher->seen.empty());
  t.watcher->set_enabled(true);
  // The watcher is enabled again by now, so its silence comes from the object being inactive;
  // disabling only the renderer would have called it.
  t.renderer->gameObject().SetActive(false);  // leaves the pass, quietly
  EXPECT_FALSE(t.renderer->isVisible());
  EXPECT_TRUE(t.watcher->seen.empty());
}

TEST_F(VisibilityTest, WithoutCamerasNothingIsSeen) {
  camera->set_enabled(false);
  Thing t = Make({0.0f, 0.0f, 10.0f});
  runtime.RunFrames(3);
  EXPECT_FALSE(t.renderer->isVisible());
  EXPECT_EQ(visibility.visibleCount(), 0);
}

TEST(BoundsTest, TransformedBoxHoldsTheMovedCorners) {
  const Bounds b(Vector3(1.0f, 0.0f, 0.0f), Vector3(2.0f, 2.0f, 2.0f));
  // The right-hand factor applies first: the box turns 45 degrees about y, then moves up by 5.
  const Matrix4x4 m = glm::translate(Matrix4x4(1.0f), Vector3(0.0f, 5.0f, 0.0f)) *
                      glm::mat4_cast(EulerDegrees({0.0f, 45.0f, 0.0f}));
  const Bounds w = b.Transformed(m);
  // Centre (1, 0, 0) and size 2 put the corners at x 0 and 2, and at y and z -1 and 1.
  for (float x : {0.0f, 2.0f})
    for (float y : {-1.0f, 1.0f})
      for (float z : {-1.0f, 1.0f}) {
        const Vector3 p = Vector3(m * Vector4(x, y, z, 1.0f));
        // Corners land right on the faces of the new box, so it is grown a little to absorb
        // rounding.
        EXPECT_TRUE(Bounds(w.center, w.size() + Vector3(1e-4f)).Contains(p));
      }
  // Turned by 45 degrees, half sizes of 1 in x and z add up to cos 45 + sin 45 = 1.414 along x; y
  // keeps its 1.
  EXPECT_NEAR(w.extents.x, std::sqrt(2.0f), 1e-5f);
  EXPECT_NEAR(w.extents.y, 1.0f, 1e-5f);
}

}  // namespace
}  // namespace engine
