/*
 * Runs the same box or ray query against a triangle mesh by several routes and records what each
 * one reports, in order, so that the results can be compared bit for bit. The routes write through
 * small recording callbacks into separate lists of one returned trace. The mesh-frame queries and
 * the grid checks borrow the mesh's own shape, while the world ray test builds a temporary
 * collider shape from the same data. A mesh without shape data gives a default-filled result, so
 * callers must look at the answered flags or counts before reading empty lists as agreement.
 */
#include "engine/physics/detail/mesh_queries.h"

#include <cstring>
#include <memory>

#include "engine/physics/detail/bullet_state.h"
#include "engine/physics/detail/grid_mesh_shape.h"
#include "engine/physics/triangle_mesh.h"

namespace engine::detail {

namespace {

// Copies the corners out during the callback, since Bullet may reuse the array it passes for the
// next triangle. The list is borrowed and must outlive the recorder.
struct Recorder final : btTriangleCallback {
  std::vector<ReportedTriangle>* out;
  explicit Recorder(std::vector<ReportedTriangle>* into) : out(into) {}
  void processTriangle(btVector3* triangle, int partId, int triangleIndex) override {
    ReportedTriangle r;
    r.part = partId;
    r.index = triangleIndex;
    // Corner j fills entries 3j to 3j+2, so the y of corner 2 lands in entry 7; the vector's
    // fourth lane is dropped.
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) r.vertices[3 * j + k] = triangle[j][k];
    out->push_back(r);
  }
};

struct HitRecorder final : btCollisionWorld::RayResultCallback {
  std::vector<ReportedHit>* out;
  explicit HitRecorder(std::vector<ReportedHit>* into, float closest) : out(into) {
    m_closestHitFraction = closest;
  }
  // Keeps each hit it is handed, not just the nearest, while the closest fraction only ever falls.
  // Bullet's triangle ray test takes the returned fraction as its new limit, so the return value
  // decides which later triangles are still reported.
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool) override {
    ReportedHit hit;
    hit.fraction = r.m_hitFraction;
    hit.normal = FromBt(r.m_hitNormalLocal);
    if (r.m_localShapeInfo != nullptr) {
      hit.part = r.m_localShapeInfo->m_shapePart;
      hit.index = r.m_localShapeInfo->m_triangleIndex;
    }
    out->push_back(hit);
    if (r.m_hitFraction < m_closestHitFraction) m_closestHitFraction = r.m_hitFraction;
    return r.m_hitFraction;
  }
};

// The pointer is borrowed from the mesh's shape data; null means there is nothing to query.
GridMeshShape* ShapeOf(const TriangleMesh& mesh) {
  MeshShapeData* data = mesh.shapeData();
  return data != nullptr ? static_cast<GridMeshShape*>(data->shape.get()) : nullptr;
}

}  // namespace

bool SameReport(const ReportedTriangle& a, const ReportedTriangle& b) {
  // Comparing bytes tells 0.0 from -0.0 and lets identical NaNs match, which float equality would
  // not.
  return a.part == b.part && a.index == b.index &&
         std::memcmp(a.vertices, b.vertices, sizeof(a.vertices)) == 0;
}

MeshQueryTrace TraceMeshBox(const TriangleMesh& mesh, const Vector3& lo, const Vector3& hi) {
  MeshQueryTrace trace;
  GridMeshShape* shape = ShapeOf(mesh);
  if (shape == nullptr) return trace;
  Recorder grid(&trace.grid);
  trace.gridAnswered = shape->grid().ready() && shape->grid().ProcessBox(grid, ToBt(lo), ToBt(hi));
  Recorder walk(&trace.walk);
  // The qualified name bypasses virtual dispatch, so this is Bullet's tree walk even if the shape
  // overrides the query.
  shape->btBvhTriangleMeshShape::processAllTriangles(&walk, ToBt(lo), ToBt(hi));
  std::unique_ptr<btCollisionShape> own = MakeMeshShape(*mesh.shapeData(), btVector3(1, 1, 1));
  Recorder viaShape(&trace.shape);
  // Called through the base class so that the shape's own override, if any, is the one that runs.
  static_cast<btConcaveShape*>(own.get())->processAllTriangles(&viaShape, ToBt(lo), ToBt(hi));
  return trace;
}

MeshQueryTrace TraceMeshRay(const TriangleMesh& mesh, const Vector3& from, const Vector3& to) {
  MeshQueryTrace trace;
  GridMeshShape* shape = ShapeOf(mesh);
  if (shape == nullptr) return trace;
  Recorder grid(&trace.grid);
  trace.gridAnswered = shape->grid().ready() && shape->grid().ProcessRay(grid, ToBt(from), ToBt(to));
  Recorder walk(&trace.walk);
  shape->performRaycast(&walk, ToBt(from), ToBt(to));
  if (const MeshGrid::RayRecord* records = shape->grid().ready() ? shape->grid().RayRecords() : nullptr) {
    MeshGrid::Ray ray;
    MeshGrid::SetUpRay(ToBt(from), ToBt(to), ray);
    std::uint32_t places[MeshGrid::kMaxReported];
    // A negative count means the records gave no answer; the loop below then runs zero times and
    // the list stays empty.
    const int count = shape->grid().GatherRayRecords(ToBt(from), ToBt(to), ray, places);
    trace.recordsAnswered = count >= 0;
    for (int i = 0; i < count; ++i) {
      const MeshGrid::RayTriangle& t = records[places[i]].triangle;
      Recorder(&trace.records).processTriangle(const_cast<btVector3*>(t.vertex), t.part, t.index);
    }
  }
  return trace;
}

RayRecordCheck CheckRayRecords(const TriangleMesh& mesh) {
  RayRecordCheck check;
  GridMeshShape* shape = ShapeOf(mesh);
  if (shape == nullptr || !shape->grid().ready() || shape->grid().RayRecords() == nullptr) return check;
  const MeshGrid::RayRecord* records = shape->grid().RayRecords();
  btOptimizedBvh* bvh = shape->getOptimizedBvh();
  const QuantizedNodeArray& nodes = bvh->getQuantizedNodeArray();
  const btStridingMeshInterface* arrays = shape->getMeshInterface();
  const unsigned char* vertexBase = nullptr;
  const unsigned char* indexBase = nullptr;
  int vertices = 0, vertexStride = 0, indexStride = 0, faces = 0;
  PHY_ScalarType vertexType = PHY_FLOAT, indexType = PHY_INTEGER;
  arrays->getLockedReadOnlyVertexIndexBase(&vertexBase, vertices, vertexType, vertexStride, &indexBase,
                                           indexStride, faces, indexType, 0);
  arrays->unLockReadOnlyVertexBase(0);
  const btVector3& scaling = arrays->getScaling();
  // Only x, y and z are compared; the fourth lane is left out.
  const auto same = [](const btVector3& a, const btVector3& b) {
    return std::memcmp(&a[0], &b[0], 3 * sizeof(btScalar)) == 0;
  };
  const auto sameScalar = [](btScalar a, btScalar b) { return std::memcmp(&a, &b, sizeof(btScalar)) == 0; };
  // A root that is itself a leaf has no escape index, so one node is taken. Otherwise the root's
  // escape index spans the whole tree: two leaves under one root give 3.
  const int end = nodes[0].isLeafNode() ? 1 : nodes[0].getEscapeIndex();
  for (int i = 0; i < end; ++i) {
    const btQuantizedBvhNode& leaf = nodes[i];
    if (!leaf.isLeafNode()) continue;
    // Records follow the leaves' order in the node array; internal nodes take no record, so the
    // counter advances on leaves alone.
    const MeshGrid::RayRecord& record = records[check.leaves++];
    const auto* corners =
        reinterpret_cast<const unsigned int*>(indexBase + leaf.getTriangleIndex() * indexStride);
    btVector3 v[3];
    for (int j = 0; j < 3; ++j) {
      const auto* p =
          reinterpret_cast<const float*>(vertexBase + static_cast<int>(corners[j]) * vertexStride);
      v[j] = btVector3(p[0] * scaling.x(), p[1] * scaling.y(), p[2] * scaling.z());
    }
    // The plane as Bullet's per-triangle ray test works it out.
    const btVector3 normal = (v[1] - v[0]).cross(v[2] - v[0]);
    const btScalar dist = v[0].dot(normal);
    // The normal is not normalised, so the tolerance scales with its squared length: perpendicular
    // legs of 2 and 3 give length 6, squared 36, and a tolerance of -0.0036.
    const btScalar tolerance = normal.length2() * btScalar(-0.0001);
    const MeshGrid::RayTriangle& t = record.triangle;
    const bool ok = same(record.bounds[0], bvh->unQuantize(leaf.m_quantizedAabbMin)) &&
                    same(record.bounds[1], bvh->unQuantize(leaf.m_quantizedAabbMax)) &&
                    same(t.vertex[0], v[0]) && same(t.vertex[1], v[1]) && same(t.vertex[2], v[2]) &&
                    same(t.normal, normal) && sameScalar(t.dist, dist) &&
                    sameScalar(t.edgeTolerance, tolerance) && t.part == leaf.getPartId() &&
                    t.index == leaf.getTriangleIndex();
    if (!ok) ++check.differing;
  }
  return check;
}

MeshRayTrace TraceMeshRayTest(const TriangleMesh& mesh, const Vector3& position, const Quaternion& rotation,
                              const Vector3& from, const Vector3& to, float closest) {
  MeshRayTrace trace;
  MeshShapeData* data = mesh.shapeData();
  if (data == nullptr) return trace;
  std::unique_ptr<btCollisionShape> shape = MakeMeshShape(*data, btVector3(1, 1, 1));
  btCollisionObject object;
  // The object keeps a raw pointer to the shape, which is declared first and so is destroyed after
  // it.
  object.setCollisionShape(shape.get());
  object.setWorldTransform(MakeTransform(position, rotation));
  const btTransform rayFrom(btMatrix3x3::getIdentity(), ToBt(from));
  const btTransform rayTo(btMatrix3x3::getIdentity(), ToBt(to));

  HitRecorder ours(&trace.engine, closest);
  GridMeshShape::Of(shape.get())->RayTest(rayFrom, rayTo, &object, object.getWorldTransform(), ours);
  trace.engineClosest = ours.m_closestHitFraction;
  // A fresh recorder starts again from the caller's fraction, so hits found by the first test
  // cannot shorten the second.
  HitRecorder theirs(&trace.bullet, closest);
  btCollisionWorld::rayTestSingle(rayFrom, rayTo, &object, shape.get(), object.getWorldTransform(), theirs);
  trace.bulletClosest = theirs.m_closestHitFraction;
  return trace;
}

MeshGridSize GridSizeOf(const TriangleMesh& mesh) {
  MeshGridSize size;
  GridMeshShape* shape = ShapeOf(mesh);
  if (shape == nullptr || !shape->grid().ready()) return size;
  size.cellsX = shape->grid().cellsX();
  size.cellsZ = shape->grid().cellsZ();
  size.entries = shape->grid().entries();
  const btVector3 first = shape->grid().CellCorner(0, 0);
  const btVector3 next = shape->grid().CellCorner(1, 1);
  size.originX = first.x();
  size.originZ = first.z();
  // Cell width is the distance between diagonal neighbours' corners: x corners at -10 and -6 give
  // 4.
  size.cellX = next.x() - first.x();
  size.cellZ = next.z() - first.z();
  return size;
}

}  // namespace engine::detail
