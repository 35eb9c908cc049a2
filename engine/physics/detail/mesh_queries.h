#pragma once
// Internal to engine/physics: what a triangle mesh's grid (MeshGrid) and Bullet's own tree walk
// report for one query, side by side, and how often the grids answer. Free of Bullet's headers so
// the engine's tests can reach them.
#include <cstdint>
#include <vector>

#include "engine/core/math_types.h"

namespace engine {
class TriangleMesh;
}

namespace engine::detail {

/// One triangle as a query hands it on: Bullet's part and triangle index and the nine coordinates.
struct ReportedTriangle {
  int part = 0;
  int index = 0;
  float vertices[9] = {};
};
/// Equal to the bit, vertices included.
bool SameReport(const ReportedTriangle& a, const ReportedTriangle& b);

/// The triangles one query reports, in order: through the mesh's grid and through Bullet's walk.
struct MeshQueryTrace {
  std::vector<ReportedTriangle> grid;
  std::vector<ReportedTriangle> walk;
  std::vector<ReportedTriangle> shape;    ///< the collider shape's own query (grid, or walk when it declines)
  bool gridAnswered = false;              ///< false: the grid handed the query to Bullet's walk
  std::vector<ReportedTriangle> records;  ///< a ray query's triangles as the grid's ray records hold them
  bool recordsAnswered = false;           ///< false: no records, or the query was handed to the walk
};

/// A box query of the mesh (its own frame), as the contact passes make them.
MeshQueryTrace TraceMeshBox(const TriangleMesh& mesh, const Vector3& lo, const Vector3& hi);
/// A ray query of the mesh (its own frame), as the ray tests make them.
MeshQueryTrace TraceMeshRay(const TriangleMesh& mesh, const Vector3& from, const Vector3& to);

/// One hit a ray test reports to its result: fraction, world normal, part and triangle.
struct ReportedHit {
  float fraction = 0;
  Vector3 normal{0.0f};
  int part = 0;
  int index = 0;
};
struct MeshRayTrace {
  std::vector<ReportedHit> engine;  ///< the engine's ray test of a mesh collider's shape
  std::vector<ReportedHit> bullet;  ///< btCollisionWorld::rayTestSingle on the same shape
  float engineClosest = 0;          ///< the result's closest fraction afterwards
  float bulletClosest = 0;
};
/// A world ray against the mesh placed at `position`/`rotation`, the result starting with
/// `closest` as its closest fraction so far and keeping every hit no farther.
MeshRayTrace TraceMeshRayTest(const TriangleMesh& mesh, const Vector3& position, const Quaternion& rotation,
                              const Vector3& from, const Vector3& to, float closest);

/// Leaves of the mesh's grid whose ray record differs by a bit from its leaf read afresh (the box
/// unquantized from the tree, the corners from the mesh's arrays, the plane the ray test works out
/// from them), out of how many; both 0 when the mesh has no records.
struct RayRecordCheck {
  std::uint64_t leaves = 0;
  std::uint64_t differing = 0;
};
RayRecordCheck CheckRayRecords(const TriangleMesh& mesh);

/// Box and ray queries the grids answered, and those they left to Bullet's walk, since the
/// program started.
struct MeshGridCounts {
  std::uint64_t answered = 0;
  std::uint64_t walked = 0;
};
MeshGridCounts MeshGridQueryCounts();

/// The grid laid over a mesh: cells across x and z, where the first cell's corner lies and how wide
/// a cell is (metres, x and z), and the leaf entries the cells hold (all 0 when the mesh has no
/// grid and every query is Bullet's).
struct MeshGridSize {
  int cellsX = 0;
  int cellsZ = 0;
  float originX = 0, originZ = 0;
  float cellX = 0, cellZ = 0;
  std::uint64_t entries = 0;
};
MeshGridSize GridSizeOf(const TriangleMesh& mesh);

}  // namespace engine::detail
