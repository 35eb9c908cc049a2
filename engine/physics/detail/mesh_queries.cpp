#include "engine/physics/detail/mesh_queries.h"

#include <cstring>
#include <memory>

#include "engine/physics/detail/bullet_state.h"
#include "engine/physics/detail/grid_mesh_shape.h"
#include "engine/physics/triangle_mesh.h"

namespace engine::detail {

namespace {

struct Recorder final : btTriangleCallback {
  std::vector<ReportedTriangle>* out;
  explicit Recorder(std::vector<ReportedTriangle>* into) : out(into) {}
  void processTriangle(btVector3* triangle, int partId, int triangleIndex) override {
    ReportedTriangle r;
    r.part = partId;
    r.index = triangleIndex;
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

GridMeshShape* ShapeOf(const TriangleMesh& mesh) {
  MeshShapeData* data = mesh.shapeData();
  return data != nullptr ? static_cast<GridMeshShape*>(data->shape.get()) : nullptr;
}

}  // namespace

bool SameReport(const ReportedTriangle& a, const ReportedTriangle& b) {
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
  shape->btBvhTriangleMeshShape::processAllTriangles(&walk, ToBt(lo), ToBt(hi));
  std::unique_ptr<btCollisionShape> own = MakeMeshShape(*mesh.shapeData(), btVector3(1, 1, 1));
  Recorder viaShape(&trace.shape);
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
  return trace;
}

MeshRayTrace TraceMeshRayTest(const TriangleMesh& mesh, const Vector3& position, const Quaternion& rotation,
                              const Vector3& from, const Vector3& to, float closest) {
  MeshRayTrace trace;
  MeshShapeData* data = mesh.shapeData();
  if (data == nullptr) return trace;
  std::unique_ptr<btCollisionShape> shape = MakeMeshShape(*data, btVector3(1, 1, 1));
  btCollisionObject object;
  object.setCollisionShape(shape.get());
  object.setWorldTransform(MakeTransform(position, rotation));
  const btTransform rayFrom(btMatrix3x3::getIdentity(), ToBt(from));
  const btTransform rayTo(btMatrix3x3::getIdentity(), ToBt(to));

  HitRecorder ours(&trace.engine, closest);
  GridMeshShape::Of(shape.get())->RayTest(rayFrom, rayTo, &object, object.getWorldTransform(), ours);
  trace.engineClosest = ours.m_closestHitFraction;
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
  size.cellX = next.x() - first.x();
  size.cellZ = next.z() - first.z();
  return size;
}

}  // namespace engine::detail
