/*
 * Checks how a camera maps points between world, viewport and screen space, then how the main
 * camera is chosen and how layers are masked. The tests add cameras to a fresh Runtime and compare
 * mapped points with values worked out by hand. Screen and viewport coordinates grow to the right
 * and upwards, and z carries the depth along the view axis. The resolution is static Screen state,
 * so the fixture puts it back after each test.
 */
#include "engine/render/camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/transform.h"
#include "engine/input/screen.h"

namespace engine {
namespace {

// Tangent of half the 60 degree field of view. At depth 10 the top edge of the view is therefore
// 5.77 units above the axis.
constexpr float kTan30 = 0.57735027f;

class CameraTest : public ::testing::Test {
 protected:
  ~CameraTest() override { Screen::ResetResolution(); }
  Camera* MakeCamera(const std::string& name = "Camera") {
    return runtime.CreateGameObject(name)->AddComponent<Camera>();
  }
  Runtime runtime;
};

// The default tolerance suits pixels. Viewport values run from 0 to 1 across the screen, so those
// checks pass a much tighter one.
void ExpectNear(const Vector3& a, const Vector3& b, float tol = 1e-2f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

TEST_F(CameraTest, WorldToScreenPutsTheViewAxisAtTheCentreAndTheEdgesAtTheBorders) {
  Camera* cam = MakeCamera();  // at the origin, looking along +Z, 60 degrees tall, 1080 x 1920
  ExpectNear(cam->WorldToScreenPoint({0.0f, 0.0f, 10.0f}), {540.0f, 960.0f, 10.0f});
  const float halfH = kTan30 * 10.0f;
  // The half width follows from the aspect: 5.77 * 1080 / 1920 is about 3.25.
  const float halfW = halfH * 1080.0f / 1920.0f;
  ExpectNear(cam->WorldToScreenPoint({0.0f, halfH, 10.0f}), {540.0f, 1920.0f, 10.0f});
  ExpectNear(cam->WorldToScreenPoint({halfW, -halfH, 10.0f}), {1080.0f, 0.0f, 10.0f});
  ExpectNear(cam->WorldToViewportPoint({-halfW * 0.5f, 0.0f, 10.0f}), {0.25f, 0.5f, 10.0f}, 1e-4f);
  // Behind the camera: negative depth.
  EXPECT_LT(cam->WorldToScreenPoint({0.0f, 0.0f, -5.0f}).z, 0.0f);
}

TEST_F(CameraTest, FollowsItsTransformAndTheScreenShape) {
  Camera* cam = MakeCamera();
  cam->transform().SetPosition({0.0f, 0.0f, -10.0f});
  ExpectNear(cam->WorldToScreenPoint({0.0f, 0.0f, 0.0f}), {540.0f, 960.0f, 10.0f});
  cam->transform().SetEulerAngles({0.0f, 90.0f, 0.0f});  // now looking along +X
  ExpectNear(cam->WorldToViewportPoint({10.0f, 0.0f, -10.0f}), {0.5f, 0.5f, 10.0f}, 1e-4f);
  // Turned that way, the view's right is world -Z.
  EXPECT_GT(cam->WorldToViewportPoint({10.0f, 0.0f, -12.0f}).x, 0.5f);

  EXPECT_FLOAT_EQ(cam->aspect(), 1080.0f / 1920.0f);
  Screen::SetResolution(1920, 1080);
  EXPECT_FLOAT_EQ(cam->aspect(), 1920.0f / 1080.0f);
  cam->SetAspect(1.0f);
  EXPECT_FLOAT_EQ(cam->aspect(), 1.0f);
  cam->ResetAspect();
  EXPECT_FLOAT_EQ(cam->aspect(), 1920.0f / 1080.0f);
}

TEST_F(CameraTest, FieldOfViewWidensTheView) {
  Camera* cam = MakeCamera();
  const Vector3 p{0.0f, 3.0f, 10.0f};
  const float at60 = cam->WorldToViewportPoint(p).y;
  cam->SetFieldOfView(90.0f);
  const float at90 = cam->WorldToViewportPoint(p).y;
  EXPECT_LT(at90, at60);                         // the same point sits nearer the centre
  EXPECT_NEAR(at90, 0.5f + 0.5f * 0.3f, 1e-4f);  // tan(45) = 1: y / z of the half height
  // Out of range input is clamped; the half angle has to stay below 90 degrees, where the tangent
  // has no finite value.
  cam->SetFieldOfView(500.0f);
  EXPECT_EQ(cam->fieldOfView(), 179.0f);
}

TEST_F(CameraTest, OrthographicMapsSizeToTheHalfHeight) {
  Camera* cam = MakeCamera();
  cam->orthographic = true;
  cam->orthographicSize = 5.0f;
  ExpectNear(cam->WorldToViewportPoint({0.0f, 5.0f, 3.0f}), {0.5f, 1.0f, 3.0f}, 1e-4f);
  // Ten times the depth gives the same y, since an orthographic view has no perspective divide.
  // The depth itself still comes back in z.
  ExpectNear(cam->WorldToViewportPoint({0.0f, 5.0f, 30.0f}), {0.5f, 1.0f, 30.0f}, 1e-4f);
}

TEST_F(CameraTest, ViewportToWorldUndoesWorldToViewport) {
  Camera* cam = MakeCamera();
  cam->transform().SetPosition({3.0f, 1.0f, -2.0f});
  // An offset and three different angles are all in play, so an inverse that skipped the
  // translation or one of the turns would miss the points below.
  cam->transform().SetEulerAngles({15.0f, -30.0f, 5.0f});
  for (const Vector3& p :
       std::vector<Vector3>{{3.0f, 1.0f, 10.0f}, {-4.0f, 2.0f, 5.0f}, {0.0f, -1.0f, 20.0f}}) {
    const Vector3 v = cam->WorldToViewportPoint(p);
    ExpectNear(cam->ViewportToWorldPoint(v), p, 1e-3f);
    ExpectNear(cam->ScreenToWorldPoint(cam->WorldToScreenPoint(p)), p, 1e-3f);
  }
}

TEST_F(CameraTest, MainIsTheEnabledCameraTaggedMainCamera) {
  EXPECT_EQ(Camera::main(), nullptr);
  Camera* other = MakeCamera("Other");
  Camera* main = MakeCamera("Main");
  main->gameObject().set_tag("MainCamera");
  EXPECT_EQ(Camera::main(), main);
  main->set_enabled(false);
  EXPECT_EQ(Camera::main(), nullptr);
  main->set_enabled(true);
  main->gameObject().SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
  // The camera on the inactive object drops out of this list as well, which leaves the untagged
  // one.
  EXPECT_EQ(Camera::allEnabled().size(), 1u);
  EXPECT_EQ(Camera::allEnabled()[0], other);
}

TEST_F(CameraTest, CullingMaskSelectsLayers) {
  Camera* cam = MakeCamera();
  EXPECT_TRUE(cam->Sees(0));
  EXPECT_TRUE(cam->Sees(31));
  cam->cullingMask = (1 << 5) | (1 << 8);
  EXPECT_TRUE(cam->Sees(5));
  EXPECT_FALSE(cam->Sees(6));
}

}  // namespace
}  // namespace engine
