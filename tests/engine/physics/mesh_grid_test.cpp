// A triangle mesh's grid answers the box and ray queries of its tree: on the pieces of a real
// road (surface and walls, bends, hills and banking) every query reports exactly the triangles
// Bullet's own walk of the tree reports, in the same order and with the same vertex values, and
// a ray test through the grid hands its result the same hits as Bullet's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/physics/detail/mesh_queries.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/triangle_mesh.h"
#include "engine/spline/road_mesh.h"
#include "engine/spline/spline_components.h"
#include "engine/spline/spline_computer.h"
#include "tests/engine/spline/test_roads.h"

namespace engine::physics_test {
namespace {

using detail::MeshQueryTrace;
using detail::ReportedTriangle;

// The road of a level, cut into 40 m pieces as the levels cut it. The meshes outlive the runtime
// and world that built them, so the other tests of the program find no world left behind.
class RoadGrid {
 public:
  RoadGrid() {
    Log::SetConsole(false);
    RegisterSplineComponents(ComponentRegistry::Instance());
    RuntimeSettings settings;
    settings.fixedDeltaTime = 0.02f;
    auto runtime = std::make_unique<Runtime>(std::move(settings));
    auto physics = std::make_unique<PhysicsWorld>(*runtime);
    GameObject* go = runtime->CreateGameObject("Road");
    runtime->BeginBatch();
    auto* spline = go->AddComponent<SplineComputer>();
    for (const SplinePoint& p : spline_test::HillyLoopPoints())
      spline->points.push_back({p.position, p.roll});
    spline->closed = true;
    auto* track = go->AddComponent<RoadMesh>();
    track->spline = spline;
    track->settings.pieceLength = 40.0f;
    runtime->EndBatch();
    for (const auto& m : track->surfaceMeshes()) meshes.push_back(m);
    for (const auto& m : track->wallMeshes()) meshes.push_back(m);
    physics.reset();
    runtime.reset();
    Log::SetConsole(true);
  }

  std::vector<std::shared_ptr<const TriangleMesh>> meshes;
};

const RoadGrid& Road() {
  static const RoadGrid road;
  return road;
}

std::string Describe(const ReportedTriangle& t) {
  return "part " + std::to_string(t.part) + " triangle " + std::to_string(t.index);
}

// The grid's triangles are the walk's, in order, to the bit; so are the shape's own query's.
void ExpectSameAsWalk(const MeshQueryTrace& trace, bool gridMustAnswer, const std::string& what) {
  if (gridMustAnswer) {
    EXPECT_TRUE(trace.gridAnswered) << what;
  }
  if (trace.gridAnswered) {
    ASSERT_EQ(trace.grid.size(), trace.walk.size()) << what;
    for (std::size_t i = 0; i < trace.walk.size(); ++i)
      ASSERT_TRUE(detail::SameReport(trace.grid[i], trace.walk[i]))
          << what << ": report " << i << " is " << Describe(trace.grid[i]) << ", the walk's "
          << Describe(trace.walk[i]);
  } else {
    EXPECT_TRUE(trace.grid.empty()) << what << ": a declined query reports nothing";
  }
}

// A ray query read from the grid's ray records: the walk's triangles, in order, to the bit.
void ExpectRecordsSameAsWalk(const MeshQueryTrace& trace, const std::string& what) {
  ASSERT_EQ(trace.recordsAnswered, trace.gridAnswered) << what;
  if (!trace.recordsAnswered) return;
  ASSERT_EQ(trace.records.size(), trace.walk.size()) << what;
  for (std::size_t i = 0; i < trace.walk.size(); ++i)
    ASSERT_TRUE(detail::SameReport(trace.records[i], trace.walk[i]))
        << what << ": record " << i << " is " << Describe(trace.records[i]) << ", the walk's "
        << Describe(trace.walk[i]);
}

void ExpectShapeSameAsWalk(const MeshQueryTrace& trace, const std::string& what) {
  ASSERT_EQ(trace.shape.size(), trace.walk.size()) << what;
  for (std::size_t i = 0; i < trace.walk.size(); ++i)
    ASSERT_TRUE(detail::SameReport(trace.shape[i], trace.walk[i])) << what << ": report " << i;
}

std::string Name(const char* kind, std::size_t mesh, int query) {
  return std::string(kind) + " " + std::to_string(query) + " on mesh " + std::to_string(mesh);
}

TEST(MeshGrid, EveryRoadPieceHasAGridOfAFewMetresPerCell) {
  const RoadGrid& road = Road();
  ASSERT_GT(road.meshes.size(), 100u) << "surface and wall pieces of a 2 km road";
  for (const auto& mesh : road.meshes) {
    const detail::MeshGridSize grid = detail::GridSizeOf(*mesh);
    ASSERT_GT(grid.cellsX * grid.cellsZ, 0) << mesh->name();
    EXPECT_GT(grid.cellX, 1.0f) << mesh->name();
    EXPECT_LT(grid.cellX, 8.0f) << mesh->name();
    EXPECT_GT(grid.cellZ, 1.0f) << mesh->name();
    EXPECT_LT(grid.cellZ, 8.0f) << mesh->name();
    // Every triangle is listed at least once, and a road piece's triangles reach few cells each.
    EXPECT_GE(grid.entries, static_cast<std::uint64_t>(mesh->triangleCount())) << mesh->name();
    EXPECT_LT(grid.entries, 40u * static_cast<std::uint64_t>(mesh->triangleCount())) << mesh->name();
  }
}

TEST(MeshGrid, BoxQueriesReportTheWalksTrianglesInItsOrder) {
  const RoadGrid& road = Road();
  spline_test::Random random(7);
  int reported = 0, several = 0;
  for (std::size_t m = 0; m < road.meshes.size(); ++m) {
    const TriangleMesh& mesh = *road.meshes[m];
    const Vector3 lo = mesh.boundsMin(), hi = mesh.boundsMax();
    for (int q = 0; q < 40; ++q) {
      // Boxes of a motorbike part's size and up to a few cells wide, round points in and beyond
      // the piece's bounds; some flat or a single point.
      const Vector3 centre(random.Range(lo.x - 3.0f, hi.x + 3.0f), random.Range(lo.y - 1.0f, hi.y + 1.0f),
                           random.Range(lo.z - 3.0f, hi.z + 3.0f));
      Vector3 half(random.Range(0.0f, 5.0f), random.Range(0.0f, 2.0f), random.Range(0.0f, 5.0f));
      if (q % 10 == 0) half = Vector3(0.0f);
      if (q % 10 == 1) half.y = 0.0f;
      const MeshQueryTrace trace = detail::TraceMeshBox(mesh, centre - half, centre + half);
      ExpectSameAsWalk(trace, true, Name("box", m, q));
      ExpectShapeSameAsWalk(trace, Name("box", m, q));
      reported += trace.walk.empty() ? 0 : 1;
      several += trace.walk.size() > 1 ? 1 : 0;
    }
  }
  EXPECT_GT(reported, 1000) << "most boxes meet the road";
  EXPECT_GT(several, 500);
}

TEST(MeshGrid, BoxesOnCellEdgesAndBoundsAndBeyondThemReportTheWalksTriangles) {
  const RoadGrid& road = Road();
  for (std::size_t m = 0; m < road.meshes.size(); m += 3) {
    const TriangleMesh& mesh = *road.meshes[m];
    const detail::MeshGridSize grid = detail::GridSizeOf(*road.meshes[m]);
    const Vector3 lo = mesh.boundsMin(), hi = mesh.boundsMax();
    const float midY = 0.5f * (lo.y + hi.y);
    struct Box {
      Vector3 lo, hi;
    };
    std::vector<Box> boxes;
    // Boxes ending exactly on, or spanning, the lines between cells.
    for (int i = 1; i < std::min(grid.cellsX, 6); ++i) {
      const float x = grid.originX + grid.cellX * static_cast<float>(i);
      const float z = grid.originZ + grid.cellZ * static_cast<float>(std::min(i, grid.cellsZ - 1));
      boxes.push_back({Vector3(x, lo.y, z), Vector3(x, hi.y, z)});
      boxes.push_back({Vector3(x - 0.5f, midY - 1.0f, z - 0.5f), Vector3(x, midY + 1.0f, z)});
      boxes.push_back(
          {Vector3(x - 3.0f * grid.cellX, lo.y, z), Vector3(x + 2.0f * grid.cellX, hi.y, z + grid.cellZ)});
    }
    // Straddling the mesh's bounds, outside them, over all of it, and inside out.
    boxes.push_back({lo - Vector3(1.0f), lo + Vector3(1.0f)});
    boxes.push_back({hi - Vector3(1.0f), hi + Vector3(1.0f)});
    boxes.push_back({Vector3(lo.x - 2.0f, midY, lo.z), Vector3(lo.x + 2.0f, midY, hi.z)});
    boxes.push_back({hi + Vector3(5.0f), hi + Vector3(9.0f)});
    boxes.push_back({lo - Vector3(9.0f), lo - Vector3(5.0f)});
    boxes.push_back({Vector3(lo.x, hi.y + 50.0f, lo.z), Vector3(hi.x, hi.y + 60.0f, hi.z)});
    boxes.push_back({lo - Vector3(100.0f), hi + Vector3(100.0f)});
    boxes.push_back({hi, lo});
    for (std::size_t b = 0; b < boxes.size(); ++b) {
      const MeshQueryTrace trace = detail::TraceMeshBox(mesh, boxes[b].lo, boxes[b].hi);
      // A box over the whole piece may meet more triangles than a query holds: it goes to the walk.
      ExpectSameAsWalk(trace, trace.walk.size() <= 256, Name("edge box", m, static_cast<int>(b)));
      ExpectShapeSameAsWalk(trace, Name("edge box", m, static_cast<int>(b)));
    }
  }
}

TEST(MeshGrid, AQueryMeetingMoreTrianglesThanItHoldsGoesToTheWalk) {
  // A finely cut square, 40 m across: 3,200 triangles.
  std::vector<Vector3> vertices;
  std::vector<std::uint32_t> indices;
  constexpr int kSide = 40;
  for (int z = 0; z <= kSide; ++z)
    for (int x = 0; x <= kSide; ++x)
      vertices.emplace_back(static_cast<float>(x), 0.05f * static_cast<float>((x * 7 + z * 3) % 5),
                            static_cast<float>(z));
  for (int z = 0; z < kSide; ++z)
    for (int x = 0; x < kSide; ++x) {
      const auto a = static_cast<std::uint32_t>(z * (kSide + 1) + x);
      const auto b = a + static_cast<std::uint32_t>(kSide + 1);
      indices.insert(indices.end(), {a, b, a + 1, a + 1, b, b + 1});
    }
  const auto mesh = TriangleMesh::Create(std::move(vertices), std::move(indices), "fine square");
  const struct {
    const char* name;
    Vector3 lo, hi;
    bool answered;
  } cases[] = {
      {"a part's box", Vector3(10.2f, -1.0f, 10.2f), Vector3(11.5f, 1.0f, 11.5f), true},
      {"a box of 8 x 8 m", Vector3(20.0f, -1.0f, 20.0f), Vector3(28.0f, 1.0f, 28.0f), true},
      {"the whole square", Vector3(-1.0f), Vector3(41.0f), false},
  };
  for (const auto& c : cases) {
    const MeshQueryTrace trace = detail::TraceMeshBox(*mesh, c.lo, c.hi);
    EXPECT_EQ(trace.gridAnswered, c.answered) << c.name;
    ExpectSameAsWalk(trace, c.answered, c.name);
    ExpectShapeSameAsWalk(trace, c.name);
    EXPECT_FALSE(trace.walk.empty()) << c.name;
  }
  const MeshQueryTrace all = detail::TraceMeshBox(*mesh, Vector3(-1.0f), Vector3(41.0f));
  EXPECT_EQ(all.walk.size(), 3200u);
  // A ray along the square's diagonal meets more than a query holds too.
  const MeshQueryTrace diagonal =
      detail::TraceMeshRay(*mesh, Vector3(-1.0f, 0.1f, -1.0f), Vector3(41.0f, 0.1f, 41.0f));
  EXPECT_GT(diagonal.walk.size(), 80u);
  ExpectSameAsWalk(diagonal, diagonal.walk.size() <= 256, "the diagonal");
}

TEST(MeshGrid, RayQueriesReportTheWalksTrianglesInItsOrder) {
  const RoadGrid& road = Road();
  spline_test::Random random(11);
  int reported = 0;
  for (std::size_t m = 0; m < road.meshes.size(); ++m) {
    const TriangleMesh& mesh = *road.meshes[m];
    const detail::MeshGridSize grid = detail::GridSizeOf(mesh);
    const Vector3 lo = mesh.boundsMin(), hi = mesh.boundsMax();
    for (int q = 0; q < 48; ++q) {
      const Vector3 start(random.Range(lo.x - 2.0f, hi.x + 2.0f), random.Range(lo.y, hi.y + 2.0f),
                          random.Range(lo.z - 2.0f, hi.z + 2.0f));
      Vector3 end = start;
      switch (q % 8) {
        case 0:
        case 1:  // a wheel's ray, straight down
          end.y -= random.Range(0.5f, 4.0f);
          break;
        case 2:  // slanted, down the road
          end += Vector3(random.Range(-3.0f, 3.0f), -random.Range(0.5f, 3.0f), random.Range(-3.0f, 3.0f));
          break;
        case 3:  // level, across a few cells
          end += Vector3(random.Range(-12.0f, 12.0f), 0.0f, random.Range(-12.0f, 12.0f));
          break;
        case 4:  // no length
          break;
        case 5:  // straight up
          end.y += 3.0f;
          break;
        case 6: {  // down a line between cells
          const int cell = static_cast<int>(random.Range(0.0f, static_cast<float>(grid.cellsX)));
          const float x = grid.originX + grid.cellX * static_cast<float>(cell);
          const Vector3 on(x, start.y, start.z);
          const MeshQueryTrace edge = detail::TraceMeshRay(mesh, on, on - Vector3(0.0f, 4.0f, 0.0f));
          ExpectSameAsWalk(edge, true, Name("edge ray", m, q));
          ExpectRecordsSameAsWalk(edge, Name("edge ray", m, q));
          reported += edge.walk.empty() ? 0 : 1;
          end = Vector3(x, start.y - 2.0f, start.z + 10.0f);
          break;
        }
        default:  // long, from far outside the piece through it
          end = start +
                Vector3(random.Range(-60.0f, 60.0f), -random.Range(0.0f, 10.0f), random.Range(-60.0f, 60.0f));
          break;
      }
      const MeshQueryTrace trace = detail::TraceMeshRay(mesh, start, end);
      ExpectSameAsWalk(trace, trace.walk.size() <= 256, Name("ray", m, q));
      ExpectRecordsSameAsWalk(trace, Name("ray", m, q));
      reported += trace.walk.empty() ? 0 : 1;
    }
  }
  EXPECT_GT(reported, 1000) << "most rays meet the road";
}

TEST(MeshGrid, EachLeafsRayRecordIsItsBoxCornersAndPlaneToTheBit) {
  std::uint64_t leaves = 0;
  for (std::size_t m = 0; m < Road().meshes.size(); ++m) {
    const detail::RayRecordCheck check = detail::CheckRayRecords(*Road().meshes[m]);
    EXPECT_GT(check.leaves, 0u) << "mesh " << m;
    EXPECT_EQ(check.differing, 0u) << "mesh " << m;
    leaves += check.leaves;
  }
  EXPECT_GT(leaves, 10000u);
}

TEST(MeshGrid, ARayTestHandsItsResultBulletsHitsWhereverTheMeshIs) {
  const RoadGrid& road = Road();
  spline_test::Random random(23);
  struct Pose {
    Vector3 position;
    Quaternion rotation;
  };
  const Pose poses[] = {
      {Vector3(0.0f), Quaternion(1.0f, 0.0f, 0.0f, 0.0f)},
      {Vector3(3.5f, -1.25f, 20.0f), glm::angleAxis(0.7f, glm::normalize(Vector3(0.2f, 1.0f, -0.1f)))},
  };
  int hits = 0;
  for (std::size_t m = 0; m < road.meshes.size(); m += 2) {
    const TriangleMesh& mesh = *road.meshes[m];
    const Vector3 lo = mesh.boundsMin(), hi = mesh.boundsMax();
    for (const Pose& pose : poses) {
      for (int q = 0; q < 12; ++q) {
        const Vector3 local(random.Range(lo.x, hi.x), hi.y + 1.0f, random.Range(lo.z, hi.z));
        const Vector3 from = pose.position + pose.rotation * local;
        const Vector3 down = pose.rotation * Vector3(random.Range(-0.5f, 0.5f), -(hi.y - lo.y + 3.0f), 0.0f);
        // A result that already holds a nearer hit takes only hits nearer still.
        const float closest = q % 4 == 3 ? 0.3f : 1.0f;
        const detail::MeshRayTrace trace =
            detail::TraceMeshRayTest(mesh, pose.position, pose.rotation, from, from + down, closest);
        ASSERT_EQ(trace.engine.size(), trace.bullet.size()) << Name("ray test", m, q);
        for (std::size_t i = 0; i < trace.bullet.size(); ++i) {
          const detail::ReportedHit& a = trace.engine[i];
          const detail::ReportedHit& b = trace.bullet[i];
          EXPECT_EQ(std::memcmp(&a.fraction, &b.fraction, sizeof(float)), 0) << Name("ray test", m, q);
          EXPECT_EQ(std::memcmp(&a.normal, &b.normal, sizeof(Vector3)), 0) << Name("ray test", m, q);
          EXPECT_EQ(a.part, b.part);
          EXPECT_EQ(a.index, b.index) << Name("ray test", m, q);
        }
        EXPECT_EQ(std::memcmp(&trace.engineClosest, &trace.bulletClosest, sizeof(float)), 0);
        hits += trace.bullet.empty() ? 0 : 1;
      }
    }
  }
  EXPECT_GT(hits, 300) << "most rays hit the piece they are cast at";
}

// Rays down through a triangle's corners, edges and middle (where the edge tolerance decides),
// up from beneath it (the normal flipped), ending exactly on it and starting on it.
TEST(MeshGrid, RaysOnCornersEdgesAndFacesGetBulletsHitsToTheBit) {
  const RoadGrid& road = Road();
  int hits = 0, rays = 0;
  for (std::size_t m = 0; m < road.meshes.size(); m += 5) {
    const TriangleMesh& mesh = *road.meshes[m];
    const int triangles = mesh.triangleCount();
    for (int t = 0; t < triangles; t += std::max(1, triangles / 16)) {
      const Vector3 a = mesh.vertices()[mesh.indices()[3 * t]];
      const Vector3 b = mesh.vertices()[mesh.indices()[3 * t + 1]];
      const Vector3 c = mesh.vertices()[mesh.indices()[3 * t + 2]];
      const Vector3 targets[] = {a, b, c, (a + b) * 0.5f, (b + c) * 0.5f, (a + c) * 0.5f, (a + b + c) / 3.0f};
      for (const Vector3& p : targets) {
        const Vector3 above = p + Vector3(0.0f, 1.5f, 0.0f);
        const Vector3 below = p - Vector3(0.0f, 1.5f, 0.0f);
        const Vector3 ends[][2] = {
            {above, below}, {below, above}, {above, p}, {p, below}, {above, p + Vector3(0.0f, 1e-6f, 0.0f)}};
        for (const auto& ray : ends) {
          const detail::MeshRayTrace trace = detail::TraceMeshRayTest(
              mesh, Vector3(0.0f), Quaternion(1.0f, 0.0f, 0.0f, 0.0f), ray[0], ray[1], 1.0f);
          const std::string what = Name("ray", m, t * 100 + rays % 100);
          ASSERT_EQ(trace.engine.size(), trace.bullet.size()) << what;
          for (std::size_t i = 0; i < trace.bullet.size(); ++i) {
            EXPECT_EQ(std::memcmp(&trace.engine[i].fraction, &trace.bullet[i].fraction, sizeof(float)), 0)
                << what;
            EXPECT_EQ(std::memcmp(&trace.engine[i].normal, &trace.bullet[i].normal, sizeof(Vector3)), 0)
                << what;
            EXPECT_EQ(trace.engine[i].index, trace.bullet[i].index) << what;
          }
          EXPECT_EQ(std::memcmp(&trace.engineClosest, &trace.bulletClosest, sizeof(float)), 0) << what;
          hits += trace.bullet.empty() ? 0 : 1;
          ++rays;
        }
      }
    }
  }
  EXPECT_GT(hits, rays / 3) << "rays through the triangles hit them";
}

TEST(MeshGrid, TheGridsAnswerARacesQueries) {
  const RoadGrid& road = Road();
  const detail::MeshGridCounts before = detail::MeshGridQueryCounts();
  const TriangleMesh& mesh = *road.meshes[road.meshes.size() / 4];
  const Vector3 c = 0.5f * (mesh.boundsMin() + mesh.boundsMax());
  for (int i = 0; i < 10; ++i) {
    const Vector3 at = c + Vector3(0.3f * static_cast<float>(i), 0.0f, 0.0f);
    detail::TraceMeshRay(mesh, at + Vector3(0.0f, 2.0f, 0.0f), at - Vector3(0.0f, 2.0f, 0.0f));
    detail::TraceMeshBox(mesh, at - Vector3(0.5f), at + Vector3(0.5f));
  }
  const detail::MeshGridCounts after = detail::MeshGridQueryCounts();
  // Each box trace asks the grid twice (directly and through the shape), each ray trace twice
  // too (for its triangles and for its ray records).
  EXPECT_EQ(after.answered - before.answered, 40u);
  EXPECT_EQ(after.walked, before.walked);
}

TEST(MeshGrid, AnEmptyMeshHasNoGridAndReportsNothing) {
  Log::SetConsole(false);
  const auto mesh = TriangleMesh::Create({}, {}, "empty");
  Log::SetConsole(true);
  EXPECT_EQ(detail::GridSizeOf(*mesh).entries, 0u);
  const MeshQueryTrace trace = detail::TraceMeshBox(*mesh, Vector3(-1.0f), Vector3(1.0f));
  EXPECT_TRUE(trace.grid.empty());
  EXPECT_TRUE(trace.walk.empty());
}

}  // namespace
}  // namespace engine::physics_test
