// The meshes the renderer draws, headless: generated shapes, the road strip and the MeshFilter
// that picks one for a renderer.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/transform.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_primitives.h"
#include "engine/render/png_writer.h"
#include "engine/render/render_components.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_loader.h"
#include "engine/spline/road_mesh.h"
#include "engine/spline/road_mesh_builder.h"
#include "engine/spline/spline_components.h"

namespace engine {
namespace {

// Cross product of two edges, left unnormalised: its length is twice the triangle's area, and its
// direction follows from the index order. For corners (0,0,0), (0,0,1), (1,0,0) it is (0,1,0), so
// that order faces up.
Vector3 Face(const Mesh& m, int t) {
  const auto& v = m.vertices();
  const auto& i = m.indices();
  const Vector3 a = v[i[t * 3]].position, b = v[i[t * 3 + 1]].position, c = v[i[t * 3 + 2]].position;
  return glm::cross(b - a, c - a);
}

// Mean of the three corners, a point on the triangle itself. For a convex solid around the origin
// it doubles as a rough outward direction.
Vector3 Centroid(const Mesh& m, int t) {
  const auto& v = m.vertices();
  const auto& i = m.indices();
  return (v[i[t * 3]].position + v[i[t * 3 + 1]].position + v[i[t * 3 + 2]].position) / 3.0f;
}

struct Shape {
  const char* name;
  // A pointer to the function that supplies the mesh, so the shape is fetched when its test runs
  // and not when the parameter list is set up.
  const MeshHandle& (*make)();
  int triangles;
};

class GlPrimitiveTest : public ::testing::TestWithParam<Shape> {};

TEST_P(GlPrimitiveTest, FacesPointOutOfTheSolidAndFitTheUnitCube) {
  const Mesh& m = *GetParam().make();
  EXPECT_EQ(m.triangleCount(), GetParam().triangles);
  for (int t = 0; t < m.triangleCount(); ++t) {
    const Vector3 f = Face(m, t);
    // Tested before the direction: a triangle without area has a zero cross product, and the dot
    // product below would say nothing about its winding.
    ASSERT_GT(glm::length(f), 1e-7f) << "triangle " << t << " has no area";
    // Convex shapes around the origin: a face turned outward points away from the centre.
    ASSERT_GT(glm::dot(f, Centroid(m, t)), 0.0f) << GetParam().name << " triangle " << t;
    // Normals on round shapes are shared between neighbouring faces, so they need not equal the
    // face's own direction. They must have unit length and lean to the same side.
    for (int k = 0; k < 3; ++k) {
      const Vector3 n = m.vertices()[m.indices()[t * 3 + k]].normal;
      ASSERT_NEAR(glm::length(n), 1.0f, 1e-4f);
      ASSERT_GT(glm::dot(n, f), 0.0f) << "vertex normal against its face, triangle " << t;
    }
  }
  // The shapes have to touch all six sides of the unit cube, because an object's scale is then
  // directly its size in the world.
  for (int a = 0; a < 3; ++a) {
    EXPECT_NEAR(m.bounds().min()[a], -0.5f, 1e-5f);
    EXPECT_NEAR(m.bounds().max()[a], 0.5f, 1e-5f);
  }
}

// A box has 6 sides of 2 triangles each, and the other two products come to 96 and 720. The lambda
// names each case after its shape, and gtest accepts only letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Shapes, GlPrimitiveTest,
                         ::testing::Values(Shape{"box", &MeshPrimitives::Box, 12},
                                           Shape{"cylinder", &MeshPrimitives::Cylinder, 24 * 4},
                                           Shape{"sphere", &MeshPrimitives::Sphere, 24 * 2 * 15}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GlMeshTest, CommitDropsTrianglesPastTheVerticesAndTracksVersions) {
  Mesh m;
  const std::uint64_t v0 = m.version();
  m.SetData({{{0, 0, 0}}, {{1, 0, 0}}, {{0, 0, 1}}}, {0, 2, 1, 0, 1, 7, 2, 1});
  EXPECT_EQ(m.triangleCount(), 1);  // the second points past the end, the last is not whole
  // Code that keeps something made from a mesh compares versions to notice new data, so SetData
  // has to raise the number.
  EXPECT_GT(m.version(), v0);
  EXPECT_EQ(m.bounds().max(), Vector3(1, 0, 1));
  Mesh other;
  EXPECT_NE(other.id(), m.id());
}

// Builds a straight, level road 100 units long along +Z with default settings. The numbers
// expected below rest on that: normals straight up, a length of 100 and a start at z = 0.
class GlRoadMeshTest : public ::testing::Test {
 protected:
  GlRoadMeshTest() {
    const Spline spline({{{0, 0, 0}, 0.0f}, {{0, 0, 50}, 0.0f}, {{0, 0, 100}, 0.0f}}, false);
    RoadMeshBuilder::Build(spline, RoadMeshSettings{}, road);
  }
  RoadMeshData road;
};

TEST_F(GlRoadMeshTest, TheStripFacesUpWithUvAcrossAndAlongTheRoad) {
  Mesh m;
  // The identity matrix leaves the strip in the road's own coordinates, and the mask picks the
  // driving surface without the other kinds.
  MeshPrimitives::FromRoad(road, RoadKindBit(RoadSurfaceKind::Road), Matrix4x4(1.0f), m);
  EXPECT_EQ(m.triangleCount(), road.CountOf(RoadSurfaceKind::Road));
  // The limits start outside the possible range, so the first vertex replaces them.
  float minU = 1e9f, maxU = -1e9f, maxV = 0.0f;
  for (const MeshVertex& v : m.vertices()) {
    EXPECT_NEAR(v.normal.y, 1.0f, 1e-5f);
    minU = std::min(minU, v.uv.x);
    maxU = std::max(maxU, v.uv.x);
    maxV = std::max(maxV, v.uv.y);
  }
  EXPECT_NEAR(minU, -1.0f, 1e-5f);
  EXPECT_NEAR(maxU, 1.0f, 1e-5f);
  // Across the road u runs from -1 to 1, while v counts units of length instead of stopping at 1.
  // A texture therefore keeps its scale however long the road is.
  EXPECT_NEAR(maxV, 100.0f, 1e-3f);
  // Strip faces point up in the right winding (the same as the road data's).
  for (int t = 0; t < m.triangleCount(); ++t) ASSERT_GT(Face(m, t).y, 0.0f);
}

TEST_F(GlRoadMeshTest, WallEdgesStaySharpAndTheMeshMovesIntoTheObjectsSpace) {
  Mesh all;
  // The translation shows directly in the bounds: the road starts at z = 0 and y = 0, so the
  // lowest corner must arrive at z = -10 and y = -2.
  const Matrix4x4 toLocal = glm::translate(Matrix4x4(1.0f), Vector3(0.0f, -2.0f, -10.0f));
  // 7u sets the three lowest kind bits. The triangle count below confirms that they cover the
  // whole road.
  MeshPrimitives::FromRoad(road, 7u, toLocal, all);
  EXPECT_EQ(all.triangleCount(), road.triangleCount());
  int up = 0, sideways = 0, between = 0;
  // Each normal is sorted by its upward part. Averaging a top face with a vertical one would give
  // a y of about 0.7, which lands in the last group.
  for (const MeshVertex& v : all.vertices()) {
    if (v.normal.y > 0.999f)
      ++up;
    else if (std::fabs(v.normal.y) < 0.001f)
      ++sideways;
    else
      ++between;
  }
  EXPECT_GT(up, 0);
  EXPECT_GT(sideways, 0);
  EXPECT_EQ(between, 0) << "a wall's face and top were smoothed together";
  EXPECT_GT(all.vertices().size(), road.vertices.size());  // corners split where faces meet sharply
  EXPECT_NEAR(all.bounds().min().z, -10.0f, 1e-3f);
  EXPECT_NEAR(all.bounds().min().y, -2.0f, 1e-3f);
}

class GlMeshFilterTest : public ::testing::Test {
 protected:
  // The loader looks up components by the type names in the scene text, so the types must be
  // registered before a test builds a scene.
  GlMeshFilterTest() {
    RegisterEngineRenderComponents(ComponentRegistry::Instance());
    RegisterSplineComponents(ComponentRegistry::Instance());
  }
  Runtime runtime;
  LogCapture log;
};

TEST_F(GlMeshFilterTest, AScenePicksARoadMeshAndTheRendererBoxFollowsIt) {
  // The road runs 200 units from the origin, 10 wide with a shoulder of 1 on both sides. The
  // object that draws it stands at z = 50, so in its own space the road reaches from -50 to 150.
  const char* text = R"({"format": 1, "objects": [
    {"name": "Road", "components": [
      {"type": "SplineComputer", "id": "road",
       "points": [{"position": [0, 0, 0], "roll": 0}, {"position": [0, 0, 200], "roll": 0}]},
      {"type": "RoadMesh", "id": "mesh", "colliders": false, "width": 10, "shoulderWidth": 1}]},
    {"name": "Asphalt", "position": [0, 0, 50], "components": [
      {"type": "MeshFilter", "mesh": "Road", "road": {"ref": "mesh"}, "roadParts": 1},
      {"type": "MeshRenderer", "color": "#505055"}]},
    {"name": "Crate", "scale": [2, 2, 2], "components": [{"type": "MeshFilter", "mesh": "Cylinder"},
      {"type": "MeshRenderer"}]}]})";
  std::vector<GameObject*> roots;
  // Roots come back in the order of the text: the road is 0, the asphalt 1 and the crate 2.
  ASSERT_TRUE(SceneLoader::BuildText(text, "Roads.json", nullptr, &roots));
  auto* filter = roots[1]->GetComponent<MeshFilter>();
  auto* renderer = roots[1]->GetComponent<MeshRenderer>();
  ASSERT_NE(filter->Road(), nullptr);
  // The box is the whole road, walls included, in the object's own space.
  EXPECT_NEAR(renderer->localBounds.min().z, -50.0f, 1e-3f);
  EXPECT_NEAR(renderer->localBounds.max().z, 150.0f, 1e-3f);
  // Half the width is 5, the shoulder adds 1 and the wall 0.4, so the box ends at 6.4.
  EXPECT_NEAR(renderer->localBounds.max().x, 5.0f + 1.0f + 0.4f, 1e-3f);
  const Mesh* drawn = filter->Resolve();
  ASSERT_NE(drawn, nullptr);
  // The filter asks for one kind of surface with roadParts 1, so the drawn mesh is smaller than
  // the box, which takes in the whole road.
  EXPECT_EQ(drawn->triangleCount(), filter->Road()->mesh().CountOf(RoadSurfaceKind::Road));
  const std::uint64_t version = drawn->version();
  EXPECT_EQ(filter->Resolve()->version(), version);  // unchanged road: nothing rebuilt

  // A wider road, rebuilt: the box follows at the end of the frame's updates, the mesh when drawn.
  filter->Road()->settings.width = 20.0f;
  filter->Road()->Build();
  runtime.Tick();
  EXPECT_NEAR(renderer->localBounds.max().x, 10.0f + 1.0f + 0.4f, 1e-3f);
  EXPECT_GT(filter->Resolve()->version(), version);
  // The drawn strip ends at half the width, 10, while the box above goes on to 11.4 for shoulder
  // and wall.
  EXPECT_NEAR(filter->Resolve()->bounds().max().x, 10.0f, 1e-3f);

  // Shapes fit the unit cube; the object's scale sizes them.
  EXPECT_EQ(roots[2]->GetComponent<MeshRenderer>()->bounds().size(), Vector3(2.0f));
  EXPECT_TRUE(log.Of(LogLevel::Error).empty());
}

TEST_F(GlMeshFilterTest, TheRoadBoxFollowsAMoveOfItsObjectAndStaysPutOnAQuietFrame) {
  const char* text = R"({"format": 1, "objects": [
    {"name": "Road", "components": [
      {"type": "SplineComputer", "id": "road",
       "points": [{"position": [0, 0, 0], "roll": 0}, {"position": [0, 0, 200], "roll": 0}]},
      {"type": "RoadMesh", "id": "mesh", "colliders": false, "width": 10, "shoulderWidth": 1}]},
    {"name": "Asphalt", "components": [
      {"type": "MeshFilter", "mesh": "Road", "road": {"ref": "mesh"}, "roadParts": 1},
      {"type": "MeshRenderer"}]}]})";
  std::vector<GameObject*> roots;
  ASSERT_TRUE(SceneLoader::BuildText(text, "Roads.json", nullptr, &roots));
  auto* renderer = roots[1]->GetComponent<MeshRenderer>();
  // The object stands at the origin this time, so the box equals the road's own extent from 0 to
  // 200.
  runtime.Tick();
  EXPECT_NEAR(renderer->localBounds.min().z, 0.0f, 1e-3f);
  EXPECT_NEAR(renderer->localBounds.max().z, 200.0f, 1e-3f);

  // A box set by hand stays while nothing about the road or the object changes.
  Bounds marker;
  // A box unlike any the road could give, so it is plain afterwards whether the filter has written
  // over it.
  marker.SetMinMax(Vector3(-1.0f), Vector3(1.0f));
  renderer->localBounds = marker;
  runtime.Tick();
  EXPECT_EQ(renderer->localBounds.max(), Vector3(1.0f));

  // The object moves: the road's box is taken again, in the object's new space.
  roots[1]->transform().SetPosition(Vector3(0.0f, 0.0f, 50.0f));
  runtime.Tick();
  EXPECT_NEAR(renderer->localBounds.min().z, -50.0f, 1e-3f);
  EXPECT_NEAR(renderer->localBounds.max().z, 150.0f, 1e-3f);

  // Drawn in more parts: seen as a change too.
  renderer->localBounds = marker;
  roots[1]->GetComponent<MeshFilter>()->roadParts = 2;
  runtime.Tick();
  // The box covers the whole road whichever parts are drawn, so the old value returns. That the
  // marker is gone shows that the change was noticed.
  EXPECT_NEAR(renderer->localBounds.max().z, 150.0f, 1e-3f);

  // The road rebuilt narrower: its box follows.
  roots[0]->GetComponent<RoadMesh>()->settings.width = 4.0f;
  roots[0]->GetComponent<RoadMesh>()->Build();
  runtime.Tick();
  // Half of 4 is 2, and with 1 for the shoulder and 0.4 for the wall the box ends at 3.4.
  EXPECT_NEAR(renderer->localBounds.max().x, 2.0f + 1.0f + 0.4f, 1e-3f);
  EXPECT_TRUE(log.Of(LogLevel::Error).empty());
}

TEST_F(GlMeshFilterTest, AnUnknownShapeIsRefusedNamingTheField) {
  const char* text = R"({"format": 1, "objects": [
    {"name": "Thing", "components": [{"type": "MeshFilter", "mesh": "Teapot"}]}]})";
  EXPECT_FALSE(SceneLoader::BuildText(text, "Bad.json", nullptr));
  // An assertion that stops the test, because the next line reads the first entry. One mistake in
  // the text must give exactly one message.
  ASSERT_EQ(log.Of(LogLevel::Error).size(), 1u);
  const std::string e = log.Of(LogLevel::Error)[0];
  EXPECT_NE(e.find("Bad.json"), std::string::npos) << e;
  EXPECT_NE(e.find("'Thing'"), std::string::npos) << e;
  EXPECT_NE(e.find("'mesh'"), std::string::npos) << e;
}

TEST_F(GlMeshFilterTest, ARoadFilterWithoutARoadDrawsNothingAndAMeshFromCodeIsDrawnAsGiven) {
  GameObject* go = runtime.CreateGameObject("Lonely");
  auto* filter = go->AddComponent<MeshFilter>();
  auto* renderer = go->AddComponent<MeshRenderer>();
  filter->mesh = MeshShape::Road;
  EXPECT_EQ(filter->Resolve(), nullptr);
  auto custom = std::make_shared<Mesh>();
  custom->SetData({{{0, 0, 0}}, {{4, 0, 0}}, {{0, 0, 4}}}, {0, 2, 1});
  // Handing over a mesh also switches the shape to Custom and passes the mesh's bounds to the
  // renderer at once. No Tick is needed for the box to be right.
  filter->SetSharedMesh(custom);
  EXPECT_EQ(filter->mesh, MeshShape::Custom);
  EXPECT_EQ(filter->Resolve(), custom.get());
  EXPECT_EQ(renderer->localBounds.max(), Vector3(4, 0, 4));
}

// The field and the name "_Color" stand for one value: a write through either is read back through
// the other. Other names exist only once they have been set, which HasColor reports.
TEST(GlMaterialTest, TheMainColourIsAlsoTheNamedColourAndEmissionIsOnlyThereWhenSet) {
  Material m;
  m.SetColor("_Color", Color(0.1f, 0.2f, 0.3f));
  EXPECT_EQ(m.color, Color(0.1f, 0.2f, 0.3f));
  m.color = Color(0.5f, 0.5f, 0.5f);
  EXPECT_EQ(m.GetColor("_Color"), Color(0.5f, 0.5f, 0.5f));
  EXPECT_TRUE(m.HasColor("_Color"));
  EXPECT_FALSE(m.HasColor("_EmissionColor"));
  m.SetColor("_EmissionColor", Color(1.0f, 0.0f, 0.0f));
  EXPECT_TRUE(m.HasColor("_EmissionColor"));
  EXPECT_EQ(m.GetColor("_EmissionColor"), Color(1.0f, 0.0f, 0.0f));
}

TEST(GlPngWriterTest, APictureThatDoesNotMatchItsSizeIsRefusedNamingTheFile) {
  LogCapture log;
  // A 2 x 2 picture at four bytes a pixel needs 16 bytes. Twelve would be enough for three
  // channels only, so the call is refused.
  EXPECT_FALSE(PngWriter::Write("/nonexistent/x.png", 2, 2, std::vector<std::uint8_t>(12)));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "/nonexistent/x.png"));
  // Cleared so that the second check cannot be met by the first call's message.
  log.Clear();
  // Four bytes do match 1 x 1, so this call gets past the size check and fails on the missing
  // directory.
  EXPECT_FALSE(PngWriter::Write("/nonexistent/dir/x.png", 1, 1, std::vector<std::uint8_t>(4)));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "cannot write"));
}

}  // namespace
}  // namespace engine
