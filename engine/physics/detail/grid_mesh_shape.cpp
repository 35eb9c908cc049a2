/*
 * Answers box and ray queries on a triangle mesh from a grid of cells, and leaves to Bullet's tree
 * whatever the grid declines. A ray is brought into the mesh's frame, the grid gathers candidate
 * triangles into a small array on the stack, and TriangleRay tests them in turn, each accepted hit
 * setting the limit for the next. When the grid gives no answer, RayBridge carries the hits of
 * Bullet's own walk to the same result. The grid is built from the finished tree, so the tree
 * comes first and a new tree needs a new grid.
 */
#include "engine/physics/detail/grid_mesh_shape.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

namespace engine::detail {

namespace {

// A hit handed on to a world query's result as rayTestSingle hands it on for meshes: the normal
// turned into the world, the triangle named in the shape info.
btScalar ReportHit(btCollisionWorld::RayResultCallback& result, const btCollisionObject* object,
                   const btTransform& pose, const btVector3& hitNormalLocal, btScalar hitFraction, int partId,
                   int triangleIndex) {
  btCollisionWorld::LocalShapeInfo shapeInfo;
  // shapeInfo lives on this stack frame and the ray result only points to it, so a callback that
  // wants the part or index must copy them during the call.
  shapeInfo.m_shapePart = partId;
  shapeInfo.m_triangleIndex = triangleIndex;
  const btVector3 hitNormalWorld = pose.getBasis() * hitNormalLocal;
  btCollisionWorld::LocalRayResult ray(object, &shapeInfo, hitNormalWorld, hitFraction);
  // The true says the normal is already in world space. The returned fraction becomes the caller's
  // new limit.
  return result.addSingleResult(ray, true);
}

// Bullet's bridge from its own per-triangle ray test to a world query's result (rayTestSingle's,
// for meshes), for rays the grid leaves to Bullet's walk of the tree.
struct RayBridge final : btTriangleRaycastCallback {
  btCollisionWorld::RayResultCallback* result;
  const btCollisionObject* object;
  const btTransform* pose;  // the object's, unchanged through the test

  RayBridge(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback* resultCallback,
            const btCollisionObject* collisionObject, const btTransform& objectPose)
      : btTriangleRaycastCallback(from, to, resultCallback->m_flags),
        result(resultCallback),
        object(collisionObject),
        pose(&objectPose) {}

  btScalar reportHit(const btVector3& hitNormalLocal, btScalar hitFraction, int partId,
                     int triangleIndex) override {
    return ReportHit(*result, object, *pose, hitNormalLocal, hitFraction, partId, triangleIndex);
  }
};

// Bullet's per-triangle ray test (btTriangleRaycastCallback), operation for operation, on the
// grid's triangles without a call into the library for each. The triangle's plane and edge
// tolerance come worked out (RayTriangle::Set, the test's own operations).
struct TriangleRay {
  btVector3 from;
  btVector3 to;
  unsigned int flags;
  // Hits at or beyond this fraction of the ray are refused. It starts at the result's closest hit
  // so far, so hits on earlier objects already cut the work here.
  btScalar hitFraction;
  btCollisionWorld::RayResultCallback& result;
  const btCollisionObject* object;
  const btTransform& pose;  // the object's, unchanged through the test

  TriangleRay(const btVector3& rayFrom, const btVector3& rayTo, btCollisionWorld::RayResultCallback& into,
              const btCollisionObject* collisionObject, const btTransform& objectPose)
      : from(rayFrom),
        to(rayTo),
        flags(into.m_flags),
        hitFraction(into.m_closestHitFraction),
        result(into),
        object(collisionObject),
        pose(objectPose) {}

  void Test(const MeshGrid::RayTriangle& t) {
    const btVector3& vert0 = t.vertex[0];
    const btVector3& vert1 = t.vertex[1];
    const btVector3& vert2 = t.vertex[2];
    const btVector3& triangleNormal = t.normal;
    btScalar distA = triangleNormal.dot(from);
    distA -= t.dist;
    btScalar distB = triangleNormal.dot(to);
    distB -= t.dist;
    // A product of exactly zero, an end lying on the plane, is no hit either. Past this line the
    // two distances have opposite signs, so projLength below cannot be zero.
    if (distA * distB >= btScalar(0.0)) return;  // both ends on one side
    if ((flags & btTriangleRaycastCallback::kF_FilterBackfaces) != 0 && distA <= btScalar(0.0)) return;
    const btScalar projLength = distA - distB;
    // With the start 3 above the plane and the end 1 below, distA is 3, distB is -1 and the
    // fraction is 3 / 4 = 0.75. The normal need not be of unit length, as its length cancels out.
    const btScalar distance = distA / projLength;
    // Written as a negation so that a NaN fraction is refused too.
    if (!(distance < hitFraction)) return;
    // Inside the triangle, with a tolerance scaled to its size for rays on an edge.
    const btScalar edgeTolerance = t.edgeTolerance;
    btVector3 point;
    point.setInterpolate3(from, to, distance);
    const btVector3 v0p = vert0 - point;
    const btVector3 v1p = vert1 - point;
    const btVector3 cp0 = v0p.cross(v1p);
    // Each cross product checks the point against one edge, and the next is worked out only if
    // this one passes.
    if (!(btScalar(cp0.dot(triangleNormal)) >= edgeTolerance)) return;
    const btVector3 v2p = vert2 - point;
    const btVector3 cp1 = v1p.cross(v2p);
    if (!(btScalar(cp1.dot(triangleNormal)) >= edgeTolerance)) return;
    const btVector3 cp2 = v2p.cross(v0p);
    if (!(btScalar(cp2.dot(triangleNormal)) >= edgeTolerance)) return;
    btVector3 unit = triangleNormal;
    unit.normalize();
    // A ray starting behind the face gets the normal turned towards its start, unless the query
    // asked to keep it.
    if ((flags & btTriangleRaycastCallback::kF_KeepUnflippedNormal) == 0 && distA <= btScalar(0.0))
      unit = -unit;
    // If the result returns 0.75 here, a later triangle at 0.8 fails the fraction test above.
    hitFraction = ReportHit(result, object, pose, unit, distance, t.part, t.index);
  }
};

}  // namespace

GridMeshShape::GridMeshShape(btStridingMeshInterface* mesh)
    : btBvhTriangleMeshShape(mesh, true, true), own_(std::make_unique<MeshGrid>()) {
  // The base constructor has built the tree by now, which the grid needs.
  own_->Build(*this, kCellMetres);
  grid_ = own_.get();
  setUserIndex2(kTag);
}

// Passing shared's bounds and false for building makes this cheap: no tree is built, own_ stays
// empty, and both tree and grid are borrowed.
GridMeshShape::GridMeshShape(btStridingMeshInterface* mesh, GridMeshShape& shared)
    : btBvhTriangleMeshShape(mesh, true, shared.getLocalAabbMin(), shared.getLocalAabbMax(), false),
      grid_(shared.grid_) {
  setOptimizedBvh(shared.getOptimizedBvh());
  setUserIndex2(kTag);
}

GridMeshShape::~GridMeshShape() = default;

void GridMeshShape::processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                                        const btVector3& aabbMax) const {
  // A false from ProcessBox sends the whole box to Bullet's walk, so it must not have reported
  // triangles by then, or the callback would get them twice.
  if (grid_->ready() && grid_->ProcessBox(*callback, aabbMin, aabbMax)) return;
  btBvhTriangleMeshShape::processAllTriangles(callback, aabbMin, aabbMax);
}

void GridMeshShape::setLocalScaling(const btVector3& scaling) {
  btBvhTriangleMeshShape::setLocalScaling(scaling);
  // The base call may have replaced the tree. The grid is kept if it still follows the current
  // one, and without a tree there is nothing to build from.
  if (grid_->Over(getOptimizedBvh()) || getOptimizedBvh() == nullptr) return;
  own_ = std::make_unique<MeshGrid>();
  own_->Build(*this, kCellMetres);
  grid_ = own_.get();
}

void GridMeshShape::RayTest(const btTransform& rayFrom, const btTransform& rayTo,
                            const btCollisionObject* object, const btTransform& pose,
                            btCollisionWorld::RayResultCallback& result) {
  const btTransform worldToObject = pose.inverse();
  // Only the origins of the two transforms matter, as a ray has no rotation. Moving both ends into
  // the object's frame leaves fractions along the ray unchanged, so they compare directly with the
  // result's.
  const btVector3 fromLocal = worldToObject * rayFrom.getOrigin();
  const btVector3 toLocal = worldToObject * rayTo.getOrigin();
  if (grid_->ready()) {
    std::uint32_t places[MeshGrid::kMaxReported];
    if (const MeshGrid::RayRecord* records = grid_->RayRecords()) {
      MeshGrid::Ray ray;
      MeshGrid::SetUpRay(fromLocal, toLocal, ray);
      const int count = grid_->GatherRayRecords(fromLocal, toLocal, ray, places);
      // Zero is a full answer, no triangle to test; a negative count means the grid declined, and
      // control drops to Bullet's walk below.
      if (count >= 0) {
        TriangleRay test(fromLocal, toLocal, result, object, pose);
        for (int i = 0; i < count; ++i) test.Test(records[places[i]].triangle);
        return;
      }
    } else {
      const int count = grid_->GatherRay(fromLocal, toLocal, places);
      if (count >= 0) {
        TriangleRay test(fromLocal, toLocal, result, object, pose);
        const bool unit = grid_->UnitScale();
        btVector3 triangle[3];
        MeshGrid::RayTriangle read;
        int part = 0;
        int index = 0;
        for (int i = 0; i < count; ++i) {
          grid_->Triangle(places[i], unit, triangle, part, index);
          // Without stored records, the plane and edge tolerance are worked out here for each
          // gathered triangle.
          read.Set(triangle, part, index);
          test.Test(read);
        }
        return;
      }
    }
  }
  RayBridge bridge(fromLocal, toLocal, &result, object, pose);
  // The bridge's constructor does not take over the closest hit so far. Without this line, a
  // triangle at 0.7 would be reported even after another object was hit at 0.4.
  bridge.m_hitFraction = result.m_closestHitFraction;
  performRaycast(&bridge, fromLocal, toLocal);
}

void GridMeshShape::RayTestAtOrigin(const btVector3& from, const btVector3& to, const MeshGrid::Ray& ray,
                                    const btCollisionObject* object, const btTransform& pose,
                                    btCollisionWorld::RayResultCallback& result) {
  // Uses the caller's ray set-up as it is, so one set-up can serve many objects.
  if (const MeshGrid::RayRecord* records = grid_->RayRecords()) {
    std::uint32_t places[MeshGrid::kMaxReported];
    const int count = grid_->GatherRayRecords(from, to, ray, places);
    if (count >= 0) {
      TriangleRay test(from, to, result, object, pose);
      for (int i = 0; i < count; ++i) test.Test(records[places[i]].triangle);
      return;
    }
  }
  // Identity rotations suffice because RayTest reads only the origins.
  RayTest(btTransform(btMatrix3x3::getIdentity(), from), btTransform(btMatrix3x3::getIdentity(), to), object,
          pose, result);
}

}  // namespace engine::detail
