// The road's mesh: how many triangles a road of race length takes, walls left out where a rider
// may leave the road, the surface lying in the road's plane at the authored width, faces turned
// outward, and the component handing its triangles to the road's colliders.
#include "engine/spline/road_mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/triangle_mesh.h"
#include "engine/scene/scene_loader.h"
#include "engine/spline/road_mesh_builder.h"
#include "tests/engine/spline/spline_component_support.h"
#include "tests/engine/spline/test_roads.h"

namespace spline_test {
namespace {

using engine::RoadMesh;
using engine::RoadMeshBuilder;
using engine::RoadMeshData;
using engine::RoadMeshSettings;
using engine::RoadSide;
using engine::RoadSurfaceKind;
using engine::Spline;
using engine::SplineSample;
using engine::Vector3;

// Each triangle takes three consecutive indices, so corner 2 of triangle 7 is index 23. k must be
// 0 to 2; nothing here checks it.
Vector3 Corner(const RoadMeshData& m, int triangle, int k) {
  return m.vertices[m.indices[static_cast<size_t>(triangle * 3 + k)]];
}

// The centroid lies strictly inside a triangle, so one that merely touches a boundary with an edge
// still falls clearly on one side of it. The gap and facing tests sort triangles this way.
Vector3 Centroid(const RoadMeshData& m, int triangle) {
  return (Corner(m, triangle, 0) + Corner(m, triangle, 1) + Corner(m, triangle, 2)) / 3.0f;
}

// Adds up the pieces so that the total can be held against the whole mesh's counts, however many
// pieces the road was cut into.
int TrianglesOf(const std::vector<std::shared_ptr<const engine::TriangleMesh>>& pieces) {
  int n = 0;
  for (const auto& p : pieces) n += p->triangleCount();
  return n;
}

// The sign comes from the order of the corners, so this tests the winding and not just the plane.
// A triangle without area gives NaN, which fails the comparisons made with it.
Vector3 Normal(const RoadMeshData& m, int triangle) {
  const Vector3 a = Corner(m, triangle, 0);
  return glm::normalize(glm::cross(Corner(m, triangle, 1) - a, Corner(m, triangle, 2) - a));
}

// Each step takes 2 road triangles, 4 for the two shoulders and 6 for each of the two walls, 18 in
// all. A 2000 m loop at 2 m a step would have 1000 rows and 18,000 triangles.
TEST(RoadMeshBuilder, ARaceLengthLoopTakesEighteenTrianglesPerStep) {
  const Spline road(HillyLoopPoints(), true);
  ASSERT_GT(road.Length(), 1800.0f);
  ASSERT_LT(road.Length(), 2600.0f);
  RoadMeshData mesh;
  RoadMeshBuilder::Build(road, RoadMeshSettings{}, mesh);

  // A loop closes on itself: as many steps as rows, at most 2 m apart.
  const size_t rows = mesh.rowDistances.size();
  ASSERT_GT(rows, 2u);
  EXPECT_EQ(mesh.vertices.size(), rows * static_cast<size_t>(mesh.verticesPerRow));
  // Written as i + 1 < rows because rows is unsigned: rows - 1 would wrap round to a huge number
  // if there were no rows.
  for (size_t i = 0; i + 1 < rows; ++i)
    EXPECT_LE(mesh.rowDistances[i + 1] - mesh.rowDistances[i], 2.0f + 1e-3f);
  // The step that closes the loop runs from the last row back to the first and has no entry of its
  // own, so it is measured against the road's length.
  EXPECT_LE(road.Length() - mesh.rowDistances.back(), 2.0f + 1e-3f);
  EXPECT_EQ(mesh.triangleCount(), static_cast<int>(18 * rows));
  // The fewest steps that keep to 2 m are the length over 2, rounded up: 2001 m needs 1001. One
  // more is allowed for rounding.
  EXPECT_GE(rows, static_cast<size_t>(std::ceil(road.Length() / 2.0f)));
  EXPECT_LE(rows, static_cast<size_t>(std::ceil(road.Length() / 2.0f)) + 1);
  EXPECT_EQ(mesh.CountOf(RoadSurfaceKind::Road), static_cast<int>(2 * rows));
  EXPECT_EQ(mesh.CountOf(RoadSurfaceKind::Shoulder), static_cast<int>(4 * rows));
  EXPECT_EQ(mesh.CountOf(RoadSurfaceKind::Wall), static_cast<int>(12 * rows));
  // Within the 20,000 a 2 km road is planned with (scaled to this road's length).
  EXPECT_LE(mesh.triangleCount(), static_cast<int>(20000.0f * road.Length() / 2000.0f));
  for (std::uint32_t i : mesh.indices) ASSERT_LT(i, mesh.vertices.size());
}

// 100 m at 2 m a step gives 50 steps between 51 rows. With neither walls nor shoulders, just the 2
// road triangles of each step remain, 100 in all.
TEST(RoadMeshBuilder, AnOpenRoadHasOneStepFewerThanRowsAndNoWallsWithoutHeight) {
  const Spline road({{Vector3(0, 0, 0), 0}, {Vector3(0, 0, 100), 0}}, false);
  RoadMeshSettings settings;
  settings.wallHeight = 0.0f;
  settings.shoulderWidth = 0.0f;
  RoadMeshData mesh;
  RoadMeshBuilder::Build(road, settings, mesh);
  ASSERT_EQ(mesh.rowDistances.size(), 51u);
  EXPECT_EQ(mesh.triangleCount(), 2 * 50);
  EXPECT_EQ(mesh.CountOf(RoadSurfaceKind::Road), 100);

  // The mesh still holds the road built above, so this also shows that Build clears old contents
  // when there is nothing to build.
  RoadMeshBuilder::Build(Spline(), settings, mesh);
  EXPECT_EQ(mesh.triangleCount(), 0) << "a road without length has no mesh";
  EXPECT_TRUE(mesh.vertices.empty());
}

struct GapCase {
  const char* name;
  RoadSide side;
  bool leftOut;   // left wall missing inside the gap
  bool rightOut;  // right wall missing inside the gap
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter, so it has
// to stay in the namespace of GapCase. Without it a failure would show the struct's raw bytes.
void PrintTo(const GapCase& c, std::ostream* os) {
  *os << c.name;
}

class RoadMeshGap : public ::testing::TestWithParam<GapCase> {};

// Sorts the wall triangles by side and by whether they lie in the gap, then compares the counts.
// The same body serves a gap on both sides, on the left and on the right.
TEST_P(RoadMeshGap, WallsAreLeftOutExactlyOverTheGap) {
  const GapCase& c = GetParam();
  // Straight along +Z: a point's z is its distance along the road, x < 0 is the left side.
  const Spline road({{Vector3(0, 0, 0), 0}, {Vector3(0, 0, 200), 0}}, false);
  RoadMeshSettings settings;
  // Neither end is a multiple of the 2 m step: plain stepping from the start would put rows at 50
  // and 52, not at 51.3. Rows there can come only from the gap itself.
  settings.wallGaps.push_back({51.3f, 80.7f, c.side});
  RoadMeshData mesh;
  RoadMeshBuilder::Build(road, settings, mesh);

  // The gap's ends fall on rows, so the walls stop and start exactly there.
  for (float end : {51.3f, 80.7f}) {
    EXPECT_NE(std::find_if(mesh.rowDistances.begin(), mesh.rowDistances.end(),
                           [&](float d) { return std::abs(d - end) < 1e-3f; }),
              mesh.rowDistances.end())
        << end;
  }
  int left[2] = {0, 0};  // [outside the gap, inside it]
  int right[2] = {0, 0};
  int leftNextToGap = 0;  // left wall triangles in the steps just before and just after the gap
  for (int t = 0; t < mesh.triangleCount(); ++t) {
    if (mesh.triangleKinds[static_cast<size_t>(t)] != RoadSurfaceKind::Wall) continue;
    const Vector3 centre = Centroid(mesh, t);
    // With rows on both ends no triangle straddles them, so the centroid alone decides inside or
    // outside.
    const bool inside = centre.z > 51.3f && centre.z < 80.7f;
    (centre.x < 0.0f ? left : right)[inside ? 1 : 0]++;
    // Two bands of 2 m, one against each end of the gap. They lie outside it, so the left wall
    // stands in them in all three cases.
    const bool beside = (centre.z > 49.3f && centre.z < 51.3f) || (centre.z > 80.7f && centre.z < 82.7f);
    if (centre.x < 0.0f && beside) ++leftNextToGap;
  }
  EXPECT_EQ(left[0], right[0]) << "outside the gap both walls stand";
  EXPECT_GT(left[0], 0);
  // Comparing the two bools checks both directions: a wall that should be left out has no
  // triangles in the gap, and one that should stand has some.
  EXPECT_EQ(left[1] == 0, c.leftOut);
  EXPECT_EQ(right[1] == 0, c.rightOut);
  // One step on each side of the gap at 6 triangles a step makes 12. A wall that stopped a step
  // early would leave 6 or fewer.
  EXPECT_EQ(leftNextToGap, 2 * 6) << "the wall runs right up to the gap on both ends";
  EXPECT_EQ(mesh.CountOf(RoadSurfaceKind::Road), 2 * (static_cast<int>(mesh.rowDistances.size()) - 1))
      << "the road itself runs on through the gap";
}

INSTANTIATE_TEST_SUITE_P(Cases, RoadMeshGap,
                         ::testing::Values(GapCase{"Both", RoadSide::Both, true, true},
                                           GapCase{"Left", RoadSide::Left, true, false},
                                           GapCase{"Right", RoadSide::Right, false, true}),
                         [](const ::testing::TestParamInfo<GapCase>& info) {
                           // The name becomes part of the test's name, so it must be unique within
                           // the suite and made of letters and digits.
                           return std::string(info.param.name);
                         });

// One way of giving the road its width. The Function case also sets a 3 m stretch, while its
// function gives 9 or 14 m, so it fails if the stretches win over the function.
struct WidthCase {
  const char* name;
  std::vector<engine::RoadWidthStretch> stretches;
  bool useFunction;  // width from a function instead of the stretches
};

void PrintTo(const WidthCase& c, std::ostream* os) {
  *os << c.name;
}

class RoadMeshWidth : public ::testing::TestWithParam<WidthCase> {};

// A function of distance that a level's width data might give.
float SteppedWidth(float d) {
  // The step belongs to the wider side: a row at exactly 700 m is 14 m wide.
  return d < 700.0f ? 9.0f : 14.0f;
}

// Takes the first three vertices of each row apart along the spline's right, up and forward at
// that distance. This holds on banks and slopes, where world axes would say nothing about width.
TEST_P(RoadMeshWidth, SurfaceEdgesLieInTheRoadPlaneAtHalfTheWidth) {
  const WidthCase& c = GetParam();
  const Spline road(HillyLoopPoints(), true);  // banked and hilly: the plane is not level
  RoadMeshSettings settings;
  settings.widths = c.stretches;
  RoadMeshData mesh;
  RoadMeshBuilder::Build(road, settings, mesh,
                         c.useFunction ? RoadMeshBuilder::WidthFunction(SteppedWidth) : nullptr);
  ASSERT_GT(mesh.rowDistances.size(), 100u);

  int checked = 0;
  float lastWidth = -1.0f;
  for (size_t row = 0; row < mesh.rowDistances.size(); ++row) {
    const float d = mesh.rowDistances[row];
    // The expected width comes from WidthAt, so the overlapping stretches test that the mesh
    // follows WidthAt and not which stretch ought to win.
    const float width = c.useFunction ? SteppedWidth(d) : settings.WidthAt(d);
    const SplineSample s = road.EvaluateAtDistance(d);
    // Rows are stored one after another. Within a row, vertex 0 is the outer edge of the left
    // shoulder, 1 the left edge of the road and 2 its right edge.
    const size_t base = row * static_cast<size_t>(mesh.verticesPerRow);
    const Vector3 leftEdge = mesh.vertices[base + 1];
    const Vector3 rightEdge = mesh.vertices[base + 2];
    const Vector3 leftFoot = mesh.vertices[base + 0];
    for (const Vector3& v : {leftEdge, rightEdge, leftFoot}) {
      EXPECT_NEAR(glm::dot(v - s.position, s.up), 0.0f, 2e-3f) << "in the plane at " << d;
      EXPECT_NEAR(glm::dot(v - s.position, s.forward), 0.0f, 2e-3f) << "across the road at " << d;
    }
    // Right is positive, so left edges are negative: a 16 m road has its edges at -8 and 8, and
    // the left foot lies a shoulder's width further out.
    EXPECT_NEAR(glm::dot(leftEdge - s.position, s.right), -0.5f * width, 2e-3f) << d;
    EXPECT_NEAR(glm::dot(rightEdge - s.position, s.right), 0.5f * width, 2e-3f) << d;
    EXPECT_NEAR(glm::dot(leftFoot - s.position, s.right), -0.5f * width - settings.shoulderWidth, 2e-3f) << d;
    // Counts changes of width from row to row. lastWidth starts at -1, which no row has, so the
    // first row counts as one.
    if (width != lastWidth) ++checked;
    lastWidth = width;
  }
  // Guards against a pass in which the width never changed: a constant road meets one width, the
  // others at least two.
  EXPECT_GE(checked, c.stretches.empty() && !c.useFunction ? 1 : 2) << "every width was met";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RoadMeshWidth,
    ::testing::Values(WidthCase{"Constant", {}, false},
                      WidthCase{"Stretches",
                                {{0.0f, 400.0f, 8.0f}, {400.0f, 1000.0f, 16.0f}, {300.0f, 1500.0f, 4.0f}},
                                false},
                      WidthCase{"Function", {{0.0f, 2000.0f, 3.0f}}, true}),
    [](const ::testing::TestParamInfo<WidthCase>& info) { return std::string(info.param.name); });

// Checks each triangle's normal against the road's frame at the nearest point of the spline. A
// face wound the wrong way gives about -1 where about 1 is expected.
TEST(RoadMeshBuilder, FacesPointOutOfTheSolid) {
  const Spline road(HillyLoopPoints(), true);
  RoadMeshData mesh;
  RoadMeshBuilder::Build(road, RoadMeshSettings{}, mesh);
  for (int t = 0; t < mesh.triangleCount(); ++t) {
    const Vector3 centre = Centroid(mesh, t);
    const SplineSample s = road.Project(centre);
    const Vector3 n = Normal(mesh, t);
    const float side = glm::dot(centre - s.position, s.right);  // < 0 on the left
    const float height = glm::dot(centre - s.position, s.up);
    // Wall tops lie 0.8 m above the road plane. A side face rising from that plane has its
    // centroid at two thirds of this at most, about 0.53, so 0.79 parts tops from sides.
    if (mesh.triangleKinds[static_cast<size_t>(t)] != RoadSurfaceKind::Wall || height > 0.79f) {
      ASSERT_GT(glm::dot(n, s.up), 0.99f) << "surfaces and wall tops face up, triangle " << t;
    } else {
      // A wall face: toward the road when it is the inner face (nearer the centre line).
      const bool inner = std::abs(side) < 0.5f * 12.0f + 1.5f + 0.2f;
      // Flipping the sign on the left makes positive mean away from the centre line on both sides.
      // The left wall's inner face points right, which gives -1 here, and the check below negates
      // it for inner faces.
      const float outward = glm::dot(n, s.right) * (side < 0.0f ? -1.0f : 1.0f);
      ASSERT_GT(inner ? -outward : outward, 0.99f) << "triangle " << t;
    }
  }
}

class RoadMeshComponentTest : public SplineComponentTest {};

// Takes the component the whole way from scene text to colliders. The scene lists the track before
// the road it refers to and asks for a surface tag that must be refused with an error.
TEST_F(RoadMeshComponentTest, BuildsFromSceneFieldsAndHandsTheTrianglesToTheColliders) {
  const char* text = R"({"format": 1, "objects": [
    {"name": "Track", "components": [
      {"type": "RoadMesh", "spline": {"ref": "road"}, "spacing": 4, "width": 10,
       "wallGaps": [{"from": 100, "to": 140, "side": "Left"}], "surfaceTag": "Drive"}]},
    {"name": "Road", "components": [
      {"type": "SplineComputer", "id": "road",
       "points": [{"position": [0, 0, 0], "roll": 0}, {"position": [0, 0, 400], "roll": 0}]}]}]})";
  std::vector<engine::GameObject*> roots;
  ASSERT_TRUE(engine::SceneLoader::BuildText(text, "Track.json", nullptr, &roots))
      << testing::PrintToString(Errors());
  const RoadMesh* track = roots[0]->GetComponent<RoadMesh>();
  ASSERT_NE(track, nullptr);

  // The track woke before its road and still found it built.
  const RoadMeshData& mesh = track->mesh();
  EXPECT_EQ(mesh.rowDistances.size(), 101u);
  // Vertices 1 and 2 are the left and right road edges of the first row. The road runs straight
  // along +Z, so their distance along the right axis is the full width of 10.
  EXPECT_NEAR(glm::dot(mesh.vertices[2] - mesh.vertices[1], engine::axis::Right), 10.0f, 1e-4f);

  // The surface never carries the tag that means "not ground".
  const std::vector<std::string> errors = Errors();
  // Exactly one error is expected, and the ASSERT also protects the errors[0] below from an empty
  // list.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("'Track'"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("surfaceTag"), std::string::npos) << errors[0];
  engine::GameObject* surface = track->surfaceObject();
  engine::GameObject* walls = track->wallObject();
  ASSERT_NE(surface, nullptr);
  ASSERT_NE(walls, nullptr);
  EXPECT_NE(surface->tag(), RoadMesh::kNotGroundTag);
  EXPECT_EQ(&surface->transform().parent()->gameObject(), roots[0]);

  ASSERT_FALSE(track->surfaceMeshes().empty());
  ASSERT_FALSE(track->wallMeshes().empty());
  EXPECT_EQ(TrianglesOf(track->surfaceMeshes()),
            mesh.CountOf(RoadSurfaceKind::Road) + mesh.CountOf(RoadSurfaceKind::Shoulder));
  EXPECT_EQ(TrianglesOf(track->wallMeshes()), mesh.CountOf(RoadSurfaceKind::Wall));
  // 400 m at a spacing of 4 is 100 steps with 12 wall triangles each. The gap from 100 to 140
  // takes 6 from each of ten steps, leaving 1140.
  EXPECT_EQ(TrianglesOf(track->wallMeshes()), 12 * 100 - 6 * 10) << "ten steps of the left wall are left out";
}

TEST_F(RoadMeshComponentTest, CollidersFollowTheRoadObjectsPoseAndRebuildsReuseThem) {
  engine::SplineComputer* road = MakeRoad(*runtime, "Road", StraightPoints(100.0f), false);
  engine::GameObject* go = runtime->CreateGameObject("Track");
  go->transform().SetPosition(Vector3(10, 0, 0));
  // The spline is set before the batch ends, so the component has its road by the time it builds.
  // No call to Build is needed for the first mesh, and the test ends by checking that no error was
  // logged.
  runtime->BeginBatch();
  auto* track = go->AddComponent<RoadMesh>();
  track->spline = road;
  runtime->EndBatch();
  ASSERT_FALSE(track->surfaceMeshes().empty());
  // Collider vertices are in the collider object's space: 10 m to the left of the world mesh.
  const Vector3 lo = track->surfaceMeshes().front()->boundsMin();
  // Half the default width of 12, the 1.5 m shoulder and the object's offset of 10 put the left
  // edge at -17.5.
  EXPECT_NEAR(lo.x, -10.0f - 6.0f - 1.5f, 1e-4f);

  engine::GameObject* surface = track->surfaceObject();
  track->settings.width = 20.0f;
  // The new width is built in by this explicit call. Half of 20 in place of 6 moves the left edge
  // from -17.5 to -21.5.
  track->Build();
  EXPECT_EQ(track->surfaceObject(), surface) << "a rebuild keeps the collider objects";
  EXPECT_NEAR(track->surfaceMeshes().front()->boundsMin().x, -10.0f - 10.0f - 1.5f, 1e-4f);
  EXPECT_TRUE(Errors().empty()) << testing::PrintToString(Errors());
}

TEST_F(RoadMeshComponentTest, ARayFromAboveLandsOnTheSurfaceOrTheWallsAndNotInAGap) {
  // As a local it is destroyed when the test body ends, before the fixture lets go of the runtime
  // it was made with.
  engine::PhysicsWorld world(*runtime);
  engine::SplineComputer* road = MakeRoad(*runtime, "Road", HillyLoopPoints(), true);
  engine::GameObject* go = runtime->CreateGameObject("Track");
  go->set_tag(RoadMesh::kNotGroundTag);  // the road object's own tag does not reach the surface
  runtime->BeginBatch();
  auto* track = go->AddComponent<RoadMesh>();
  track->spline = road;
  track->settings.wallGaps.push_back({300.0f, 340.0f, RoadSide::Both});
  runtime->EndBatch();
  ASSERT_FALSE(track->surfaceMeshes().empty());

  struct Probe {
    const char* what;
    float distance;
    float across;                  // metres right of the centre line
    engine::GameObject* expected;  // nullptr: the ray misses the road
    float height;                  // expected height of the hit above the road plane
  };
  const float wall = 6.0f + 1.5f + 0.2f;  // middle of the right wall's top
  const Probe probes[] = {
      {"centre", 100.0f, 0.0f, track->surfaceObject(), 0.0f},
      {"near the left edge", 700.0f, -5.9f, track->surfaceObject(), 0.0f},
      {"shoulder", 1200.0f, 7.0f, track->surfaceObject(), 0.0f},
      {"wall top", 1500.0f, wall, track->wallObject(), 0.8f},
      {"gap", 320.0f, wall, nullptr, 0.0f},
      {"road in the gap", 320.0f, 1.0f, track->surfaceObject(), 0.0f},
  };
  // Each ray starts 5 m above the road plane and runs along the road's own down, not the world's,
  // so that on a banked stretch it still meets the surface at the chosen distance across.
  for (const Probe& p : probes) {
    const SplineSample s = road->spline().EvaluateAtDistance(p.distance);
    const Vector3 above = s.position + s.right * p.across + s.up * 5.0f;
    engine::RaycastHit hit;
    const bool any = world.Raycast(above, -s.up, hit, 20.0f);
    // A miss leaves no collider to look at, so the gap's probe ends here.
    if (p.expected == nullptr) {
      EXPECT_FALSE(any) << p.what;
      continue;
    }
    ASSERT_TRUE(any) << p.what;
    ASSERT_NE(hit.collider, nullptr) << p.what;
    ASSERT_NE(hit.collider->transform().parent(), nullptr) << p.what;
    // The colliders sit on piece objects below the surface or wall object, so it is the parent of
    // the hit object that tells which of the two was struck.
    EXPECT_EQ(&hit.collider->transform().parent()->gameObject(), p.expected) << "a piece of it: " << p.what;
    EXPECT_NE(hit.collider->gameObject().tag(), RoadMesh::kNotGroundTag) << p.what;
    // The wall top should be met after 5 - 0.8 = 4.2 m. The tolerance leaves room for the mesh
    // being flat between rows while the spline curves.
    EXPECT_NEAR(hit.distance, 5.0f - p.height, 0.05f) << p.what;
    EXPECT_GT(glm::dot(hit.normal, s.up), 0.99f) << p.what;
  }
}

// A missing spline must give one error naming the object and the field, not a crash, and mesh()
// must still be readable and empty.
TEST_F(RoadMeshComponentTest, WithoutARoadItLogsAndBuildsNothing) {
  engine::GameObject* go = runtime->CreateGameObject("Track");
  runtime->BeginBatch();
  auto* track = go->AddComponent<RoadMesh>();
  track->colliders = false;
  runtime->EndBatch();
  EXPECT_EQ(track->mesh().triangleCount(), 0);
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_NE(Errors()[0].find("'Track'"), std::string::npos);
  EXPECT_NE(Errors()[0].find("spline"), std::string::npos);
  EXPECT_EQ(track->surfaceObject(), nullptr);
}

}  // namespace
}  // namespace spline_test
