/*
 * Draws a small scene of a road, motos, a light and a camera in a 540 x 960 window and judges the
 * renderer by the pixels it leaves. Two kinds of result are read back: an id buffer, which tells
 * which renderer owns a pixel, and a picture with the colours. To know where to look, the tests
 * project world points through the scene's camera, so the camera's maths and the drawing have to
 * agree. Most tests change one thing in the scene and compare pictures from before and after.
 */
#include "engine/render/gl_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "engine/core/log.h"
#include "engine/render/gl_test_support.h"
#include "engine/render/particle_system.h"
#include "engine/render/radial_blur.h"

namespace engine {
namespace {

using testing::Draw;
using testing::Picture;
using testing::Rgb;
using testing::TestScene;

class GlRendererTest : public testing::GlWindowTest {
 protected:
  void SetUp() override {
    GlWindowTest::SetUp();
    // A skip inside the base SetUp returns only from that function. Without this test the code
    // would go on to build a renderer with no window behind it.
    if (IsSkipped()) return;
    runtime = std::make_unique<Runtime>();
    scene = std::make_unique<TestScene>(*runtime);
    renderer = std::make_unique<GlRenderer>(*runtime);
    // A fatal failure in SetUp keeps the test body from running, so no test has to check the
    // renderer again.
    ASSERT_TRUE(renderer->ok());
  }
  void TearDown() override {
    // Released in the reverse order of SetUp: the scene and the renderer were built on the
    // runtime, and the renderer has to go before the base class takes down the window. After a
    // skip the pointers are empty, and resetting them does nothing.
    renderer.reset();
    scene.reset();
    runtime.reset();
    GlWindowTest::TearDown();
  }
  // Screen pixel of a world point as the test camera sees it.
  std::pair<int, int> Pixel(const Vector3& world) const {
    // The fraction is cut off, so 270.9 is pixel 270. Rows count from the bottom, as they do in
    // the pictures and id buffers.
    const Vector3 s = scene->camera->WorldToScreenPoint(world);
    return {static_cast<int>(s.x), static_cast<int>(s.y)};
  }

  std::unique_ptr<Runtime> runtime;
  std::unique_ptr<TestScene> scene;
  std::unique_ptr<GlRenderer> renderer;
};

TEST_F(GlRendererTest, EachMotoCoversThePixelsWhereTheCameraProjectsIt) {
  ObjectIdBuffer ids;
  renderer->RenderObjectIds(*scene->camera, ids);
  ASSERT_EQ(ids.width, 540);
  ASSERT_EQ(ids.height, 960);
  for (MeshRenderer* moto : scene->motos) {
    const auto [x, y] = Pixel(moto->transform().position());
    EXPECT_EQ(ids.At(x, y), moto) << moto->gameObject().name() << " at " << x << ", " << y;
    // One matching pixel could be luck, so the moto must also cover a fair area.
    EXPECT_GT(ids.CountOf(moto), 200) << moto->gameObject().name();
  }
  // Nearer motos look bigger; the left one is on the left of the screen.
  EXPECT_GT(ids.CountOf(scene->motos[0]), ids.CountOf(scene->motos[2]));
  // 270 is the middle column of the 540 wide picture.
  EXPECT_LT(Pixel(scene->motos[0]->transform().position()).first, 270);
  EXPECT_GT(Pixel(scene->motos[2]->transform().position()).first, 270);
  // The road fills the bottom middle; the sky the top.
  EXPECT_EQ(ids.At(270, 40), scene->roadRenderer);
  EXPECT_EQ(ids.At(270, 950), nullptr);
}

TEST_F(GlRendererTest, CullingMaskAndViewVolumeDecideWhatIsDrawn) {
  scene->motos[1]->gameObject().set_layer(8);
  // All layers except 8, the one the middle moto has just been moved to.
  scene->camera->cullingMask = ~(1 << 8);
  scene->motos[2]->transform().SetPosition({0.0f, 0.6f, -20.0f});  // behind the camera
  ObjectIdBuffer ids;
  renderer->RenderObjectIds(*scene->camera, ids);
  EXPECT_GT(ids.CountOf(scene->motos[0]), 0);
  EXPECT_EQ(ids.CountOf(scene->motos[1]), 0);
  EXPECT_EQ(ids.CountOf(scene->motos[2]), 0);
  const auto [x, y] = Pixel(Vector3(0.5f, 0.6f, 20.0f));
  EXPECT_EQ(ids.At(x, y), scene->roadRenderer);  // the hidden moto leaves the road visible

  renderer->RenderFrame();
  // The count is taken after culling: of the three motos one is masked out and one lies behind the
  // camera.
  EXPECT_EQ(renderer->stats().renderers, 2);  // the road and one moto
}

TEST_F(GlRendererTest, TheMaterialColourIsAtTheBoxPixelsUnderAPlainLight) {
  // Straight down, white, no sky, no haze, no highlight, no shadow: a top face shows its colour.
  scene->light->transform().SetRotation(LookRotation({0.0f, -1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}));
  scene->light->color = Color(1.0f, 1.0f, 1.0f);
  scene->light->ambientColor = Color(0.0f, 0.0f, 0.0f);
  scene->light->shadows = false;
  renderer->settings().groundAmbient = Color(0.0f, 0.0f, 0.0f);
  renderer->settings().fogDensity = 0.0f;
  scene->camera->transform().SetPosition({0.5f, 30.0f, 20.0f});
  // The view goes straight down, parallel to the usual up vector, so another one is given. Without
  // it the camera's roll would be undefined.
  scene->camera->transform().LookAt({0.5f, 0.0f, 20.0f}, {0.0f, 0.0f, 1.0f});
  MeshRenderer* moto = scene->motos[1];
  moto->material().SetFloat("_Glossiness", 0.0f);
  moto->material().color = Rgb(200, 120, 40);
  const Picture p = Draw(*renderer);
  // Looks at the top of the box instead of its centre, since that is the face turned to the camera
  // and squarely to the light.
  const auto [x, y] = Pixel(moto->transform().position() + Vector3(0.0f, 0.6f, 0.0f));
  const std::uint8_t* px = p.At(x, y);
  // White light falling straight on the face leaves the material's colour unchanged, so 200 stays
  // 200. The tolerance of 2 covers rounding to eight bits.
  EXPECT_NEAR(px[0], 200, 2);
  EXPECT_NEAR(px[1], 120, 2);
  EXPECT_NEAR(px[2], 40, 2);

  // The named main colour is the same colour.
  moto->material().SetColor("_Color", Rgb(30, 60, 90));
  const Picture q = Draw(*renderer);
  EXPECT_NEAR(q.At(x, y)[0], 30, 2);
  EXPECT_NEAR(q.At(x, y)[1], 60, 2);
  EXPECT_NEAR(q.At(x, y)[2], 90, 2);
}

TEST_F(GlRendererTest, EmissionGlowsWithoutLight) {
  // Direct light, both ambient colours and haze are switched off, which should leave the moto
  // black. The first check proves that, so the colour seen later can come only from emission.
  scene->light->intensity = 0.0f;
  scene->light->ambientColor = Color(0.0f, 0.0f, 0.0f);
  renderer->settings().groundAmbient = Color(0.0f, 0.0f, 0.0f);
  renderer->settings().fogDensity = 0.0f;
  MeshRenderer* moto = scene->motos[0];
  const auto [x, y] = Pixel(moto->transform().position());
  EXPECT_LT(Draw(*renderer).Luma(x, y), 3);
  moto->material().SetColor("_EmissionColor", Rgb(0, 180, 255));
  const Picture p = Draw(*renderer);
  EXPECT_NEAR(p.At(x, y)[0], 0, 2);
  EXPECT_NEAR(p.At(x, y)[1], 180, 2);
  EXPECT_NEAR(p.At(x, y)[2], 255, 2);
}

TEST_F(GlRendererTest, TheRoadIsShadedByTheLight) {
  // The camera does not move in this test, so one id buffer picks out the road's pixels for both
  // pictures.
  ObjectIdBuffer ids;
  renderer->RenderObjectIds(*scene->camera, ids);
  const auto roadStats = [&](const Picture& p) {
    int lo = 255, hi = 0;
    long sum = 0, n = 0;
    // Every fourth pixel in both directions, one in sixteen, is plenty for a mean and a spread.
    for (int y = 0; y < p.height; y += 4) {
      for (int x = 0; x < p.width; x += 4) {
        if (ids.At(x, y) != scene->roadRenderer) continue;
        const int l = p.Luma(x, y);
        lo = std::min(lo, l);
        hi = std::max(hi, l);
        sum += l;
        ++n;
      }
    }
    // With no road in view the mean is reported as 0 instead of dividing by zero.
    return std::tuple<int, int, double>(lo, hi, n > 0 ? static_cast<double>(sum) / n : 0.0);
  };
  const auto [lo, hi, mean] = roadStats(Draw(*renderer));
  EXPECT_GT(hi - lo, 20) << "the road is one flat colour";
  // A low sun lights the road less than a high one.
  scene->light->transform().SetRotation(LookRotation(glm::normalize(Vector3(0.3f, -0.25f, 1.0f))));
  // Normalised, the light's direction has a y of about -0.23, so its cosine with the normal of a
  // level road is 0.23 instead of 1 for a sun overhead.
  const auto [lo2, hi2, lowSunMean] = roadStats(Draw(*renderer));
  EXPECT_LT(lowSunMean, mean - 15.0);
}

TEST_F(GlRendererTest, MotosDarkenTheRoadUnderThemWhenTheSunCastsShadows) {
  ObjectIdBuffer ids;
  // Taken while the motos are still there, so pixels they cover do not count as road. What remains
  // is road in both pictures, and a difference there comes from the motos' effect on it.
  renderer->RenderObjectIds(*scene->camera, ids);
  const Picture with = Draw(*renderer);
  for (MeshRenderer* m : scene->motos) m->set_enabled(false);
  const Picture without = Draw(*renderer);
  // Counts road pixels that are more than 15 levels darker in a than in b. The margin keeps slight
  // differences out.
  const auto darkened = [&](const Picture& a, const Picture& b) {
    int n = 0;
    for (int y = 0; y < a.height; ++y)
      for (int x = 0; x < a.width; ++x)
        if (ids.At(x, y) == scene->roadRenderer && a.Luma(x, y) + 15 < b.Luma(x, y)) ++n;
    return n;
  };
  EXPECT_GT(darkened(with, without), 500);

  scene->light->shadows = false;
  for (MeshRenderer* m : scene->motos) m->set_enabled(true);
  const Picture unshadowed = Draw(*renderer);
  for (MeshRenderer* m : scene->motos) m->set_enabled(false);
  // The same comparison without shadows must find nothing. This shows that the darkening above was
  // shadow and not another effect of having motos in the scene.
  EXPECT_EQ(darkened(unshadowed, Draw(*renderer)), 0);
}

TEST_F(GlRendererTest, TheSameFrameRendersTheSameEveryTime) {
  const Picture a = Draw(*renderer);
  const Picture b = Draw(*renderer);
  // Compared byte for byte, so anything carried over from one frame to the next would show.
  EXPECT_TRUE(a.rgba == b.rgba);
  // A fresh renderer draws it the same too.
  renderer = std::make_unique<GlRenderer>(*runtime);
  const Picture c = Draw(*renderer);
  EXPECT_TRUE(a.rgba == c.rgba);
  // And the picture is not empty: sky at the top, something else at the bottom.
  EXPECT_NE(a.Luma(270, 950), a.Luma(270, 40));
}

TEST_F(GlRendererTest, TheClearColourFillsTheSkyAndTheFieldOfViewSizesWhatIsSeen) {
  const Picture p = Draw(*renderer);
  // Exact values with no tolerance: the sky is the clear colour, which goes through no shading.
  EXPECT_EQ(p.At(270, 955)[0], 140);
  EXPECT_EQ(p.At(270, 955)[1], 180);
  EXPECT_EQ(p.At(270, 955)[2], 230);
  ObjectIdBuffer wide, narrow;
  renderer->RenderObjectIds(*scene->camera, wide);
  scene->camera->SetFieldOfView(30.0f);
  renderer->RenderObjectIds(*scene->camera, narrow);
  // A narrower view enlarges both width and height, so the covered area grows with the square of
  // the zoom. Three times the pixels needs a zoom of about 1.73.
  EXPECT_GT(narrow.CountOf(scene->motos[1]), wide.CountOf(scene->motos[1]) * 3);
}

TEST_F(GlRendererTest, SeeThroughMaterialsBlendOverWhatIsBehind) {
  MeshRenderer* moto = scene->motos[1];
  const auto [x, y] = Pixel(moto->transform().position());
  moto->material().color = Color(1.0f, 0.0f, 0.0f, 1.0f);
  const int opaqueRed = Draw(*renderer).At(x, y)[0];
  moto->material().color = Color(1.0f, 0.0f, 0.0f, 0.0f);
  // With an alpha of 0 this is the colour behind the moto, the lower limit for the half clear
  // picture. The opaque red from before is the upper one.
  const Picture invisible = Draw(*renderer);
  moto->material().color = Color(1.0f, 0.0f, 0.0f, 0.5f);
  const Picture half = Draw(*renderer);
  // Fully clear shows what is behind it; half way lies between.
  EXPECT_LT(half.At(x, y)[0], opaqueRed);
  EXPECT_GT(half.At(x, y)[0], invisible.At(x, y)[0]);
}

TEST_F(GlRendererTest, ARendererWithoutAMeshIsDrawnAsItsBox) {
  GameObject* go = runtime->CreateGameObject("Crate");
  go->transform().SetPosition({-2.0f, 1.0f, 8.0f});
  auto* r = go->AddComponent<MeshRenderer>();
  // There is no MeshFilter on this object, so these bounds are all the renderer has to draw from.
  r->localBounds = Bounds(Vector3(0.0f), Vector3(1.5f, 2.0f, 1.5f));
  // A mirrored object still faces the camera the right way.
  GameObject* mirrored = runtime->CreateGameObject("Mirrored");
  mirrored->transform().SetPosition({2.0f, 1.0f, 8.0f});
  // A negative scale on one axis turns round the winding of the triangles, which is what back-face
  // culling goes by.
  mirrored->transform().SetLocalScale({-1.5f, 2.0f, 1.5f});
  mirrored->AddComponent<MeshFilter>()->mesh = MeshShape::Sphere;
  auto* m = mirrored->AddComponent<MeshRenderer>();
  ObjectIdBuffer ids;
  renderer->RenderObjectIds(*scene->camera, ids);
  auto [x, y] = Pixel(go->transform().position());
  EXPECT_EQ(ids.At(x, y), r);
  EXPECT_GT(ids.CountOf(r), 1000);
  // x and y were declared by the structured binding above, so they are assigned again through tie.
  std::tie(x, y) = Pixel(mirrored->transform().position());
  EXPECT_EQ(ids.At(x, y), m);
}

TEST_F(GlRendererTest, ParticlesAreDrawnAsQuadsWhereTheyFly) {
  GameObject* go = runtime->CreateGameObject("Sparks");
  go->transform().SetPosition({0.0f, 3.0f, 10.0f});
  go->transform().SetRotation(LookRotation({0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}));  // spray upwards
  auto* ps = go->AddComponent<ParticleSystem>();
  // With no steady emission the burst is all there is, and the particle count can be checked
  // exactly.
  ps->emission().rateOverTime = 0.0f;  // only the burst below
  ps->startSpeed = 1.0f;
  ps->startSize = 0.6f;
  ps->startColor = Color(1.0f, 0.6f, 0.1f, 1.0f);
  // The same colour at start and end keeps the brightness check independent of the particles' age.
  ps->endColor = Color(1.0f, 0.6f, 0.1f, 1.0f);
  const Picture before = Draw(*renderer);
  ps->Emit(40);
  // Half a second at speed 1 carries the sparks about 0.5 units up, which is the height where the
  // picture is sampled below.
  ps->Simulate(0.5f);
  const Picture after = Draw(*renderer);
  EXPECT_EQ(renderer->stats().particles, 40);
  const auto [x, y] = Pixel(go->transform().position() + Vector3(0.0f, 0.5f, 0.0f));
  // Additive: brighter where they are; nothing changes far from them.
  EXPECT_GT(after.Luma(x, y), before.Luma(x, y) + 30);
  EXPECT_EQ(after.Luma(20, 20), before.Luma(20, 20));
}

TEST_F(GlRendererTest, RadialBlurStreaksTheFrameAroundItsCentre) {
  auto* blur = scene->camera->gameObject().AddComponent<RadialBlur>();
  const Picture sharp = Draw(*renderer);
  // The blur component is already attached here but its strength has not been set. Setting it must
  // then cost exactly one more draw call.
  const int calls = renderer->stats().drawCalls;
  blur->strength = 1.0f;
  blur->center = {270.5f / 540.0f, 480.5f / 960.0f};  // the middle of pixel (270, 480)
  const Picture blurred = Draw(*renderer);
  EXPECT_EQ(renderer->stats().drawCalls, calls + 1);
  int changed = 0;
  // Steps over four bytes at a time and compares red, so a pixel counts once. The picture has
  // 518400 of them.
  for (std::size_t i = 0; i < sharp.rgba.size(); i += 4) changed += sharp.rgba[i] != blurred.rgba[i] ? 1 : 0;
  EXPECT_GT(changed, 10000);
  // Streaks point at the centre, which stays as it was.
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(blurred.At(270, 480)[k], sharp.At(270, 480)[k], 3);
}

TEST_F(GlRendererTest, ALaterCameraDrawsOverTheFirstWithoutClearingIt) {
  GameObject* go = runtime->CreateGameObject("Overlay");
  // Far to the side of the main scene, so the two cameras look at separate places and what they
  // draw meets only on the screen.
  go->transform().SetPosition({100.0f, 0.0f, -5.0f});
  auto* cam = go->AddComponent<Camera>();
  cam->depth = 1.0f;
  // A colour that stands out: if the second camera cleared the picture, red in the sky would be
  // 255 and not 140.
  cam->backgroundColor = Color(1.0f, 0.0f, 1.0f);
  GameObject* badge = runtime->CreateGameObject("Badge");
  badge->set_layer(5);
  // Five units straight ahead of the overlay camera, which puts the badge in the middle of the
  // screen at (270, 480).
  badge->transform().SetPosition({100.0f, 0.0f, 0.0f});
  badge->AddComponent<MeshRenderer>()->material().color = Color(1.0f, 1.0f, 0.0f);
  cam->cullingMask = 1 << 5;
  scene->camera->cullingMask = ~(1 << 5);
  const Picture p = Draw(*renderer);
  EXPECT_EQ(renderer->stats().cameras, 2);
  EXPECT_EQ(p.At(270, 955)[0], 140);  // still the first camera's sky, not the second's clear colour
  // The yellow badge in the middle.
  EXPECT_GT(p.At(270, 480)[0], p.At(270, 480)[2] + 80);
  EXPECT_GT(p.At(270, 480)[1], p.At(270, 480)[2] + 80);
}

TEST_F(GlRendererTest, TheFrameTimeIsDrawnOverTheFrameInTheTopLeftCorner) {
  const Picture plain = Draw(*renderer);
  renderer->DrawFrameTime(16.7f);
  Picture shown;
  // Read back directly, since drawing another frame would paint over the figures.
  ASSERT_TRUE(renderer->ReadPixels(shown.rgba, shown.width, shown.height));
  // Yellow figures on a dark plate, and nothing else touched.
  int yellow = 0, changed = 0, changedElsewhere = 0;
  for (int y = 0; y < 960; ++y) {
    for (int x = 0; x < 540; ++x) {
      const std::uint8_t* p = shown.At(x, y);
      const bool differs = std::memcmp(p, plain.At(x, y), 4) != 0;
      changed += differs ? 1 : 0;
      // Rows count from the bottom, so y from 900 up with x up to 120 is the top left corner. A
      // changed pixel outside it is a fault.
      changedElsewhere += differs && (x > 120 || y < 900) ? 1 : 0;
      yellow += p[0] > 200 && p[1] > 180 && p[2] < 100 ? 1 : 0;
    }
  }
  EXPECT_GT(yellow, 100);
  EXPECT_GT(changed, yellow);  // the plate too
  EXPECT_EQ(changedElsewhere, 0);
}

TEST_F(GlRendererTest, ScreenshotsArePngFilesOfTheLastFrame) {
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "ridgeline_gl_screenshot";
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "frame.png").string();
  // A file left by an earlier run must not be taken for this run's screenshot.
  std::filesystem::remove(file);
  {
    // The capture lasts for this block, so it catches the expected error and ends before the real
    // screenshot is taken.
    LogCapture log;
    EXPECT_FALSE(renderer->Screenshot(file));  // nothing drawn yet
    EXPECT_TRUE(log.Contains(LogLevel::Error, file));
  }
  renderer->RenderFrame();
  ASSERT_TRUE(renderer->Screenshot(file));
  std::ifstream in(file, std::ios::binary);
  char magic[8] = {};
  in.read(magic, 8);
  // The PNG signature starts with a byte that is not a letter, so the name stands at positions 1
  // to 3.
  EXPECT_EQ(std::string(magic + 1, 3), "PNG");
  EXPECT_GT(std::filesystem::file_size(file), 1000u);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace engine
