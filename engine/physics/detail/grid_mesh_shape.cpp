#include "engine/physics/detail/grid_mesh_shape.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

namespace engine::detail {

namespace {

// Bullet's bridge from the per-triangle ray test to a world query's result (rayTestSingle's, for
// meshes): the hit's normal turned into the world, the triangle named in the shape info.
struct RayBridge final : btTriangleRaycastCallback {
  btCollisionWorld::RayResultCallback* result;
  const btCollisionObject* object;
  btTransform pose;

  RayBridge(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback* resultCallback,
            const btCollisionObject* collisionObject, const btTransform& objectPose)
      : btTriangleRaycastCallback(from, to, resultCallback->m_flags),
        result(resultCallback),
        object(collisionObject),
        pose(objectPose) {}

  btScalar reportHit(const btVector3& hitNormalLocal, btScalar hitFraction, int partId,
                     int triangleIndex) override {
    btCollisionWorld::LocalShapeInfo shapeInfo;
    shapeInfo.m_shapePart = partId;
    shapeInfo.m_triangleIndex = triangleIndex;
    const btVector3 hitNormalWorld = pose.getBasis() * hitNormalLocal;
    btCollisionWorld::LocalRayResult ray(object, &shapeInfo, hitNormalWorld, hitFraction);
    return result->addSingleResult(ray, true);
  }
};

}  // namespace

GridMeshShape::GridMeshShape(btStridingMeshInterface* mesh)
    : btBvhTriangleMeshShape(mesh, true, true), own_(std::make_unique<MeshGrid>()) {
  own_->Build(*this, kCellMetres);
  grid_ = own_.get();
  setUserIndex2(kTag);
}

GridMeshShape::GridMeshShape(btStridingMeshInterface* mesh, GridMeshShape& shared)
    : btBvhTriangleMeshShape(mesh, true, shared.getLocalAabbMin(), shared.getLocalAabbMax(), false),
      grid_(shared.grid_) {
  setOptimizedBvh(shared.getOptimizedBvh());
  setUserIndex2(kTag);
}

GridMeshShape::~GridMeshShape() = default;

void GridMeshShape::processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                                        const btVector3& aabbMax) const {
  if (grid_->ready() && grid_->ProcessBox(*callback, aabbMin, aabbMax)) return;
  btBvhTriangleMeshShape::processAllTriangles(callback, aabbMin, aabbMax);
}

void GridMeshShape::setLocalScaling(const btVector3& scaling) {
  btBvhTriangleMeshShape::setLocalScaling(scaling);
  if (grid_->Over(getOptimizedBvh()) || getOptimizedBvh() == nullptr) return;
  own_ = std::make_unique<MeshGrid>();
  own_->Build(*this, kCellMetres);
  grid_ = own_.get();
}

void GridMeshShape::RayTest(const btTransform& rayFrom, const btTransform& rayTo,
                            const btCollisionObject* object, const btTransform& pose,
                            btCollisionWorld::RayResultCallback& result) {
  const btTransform worldToObject = pose.inverse();
  const btVector3 fromLocal = worldToObject * rayFrom.getOrigin();
  const btVector3 toLocal = worldToObject * rayTo.getOrigin();
  RayBridge bridge(fromLocal, toLocal, &result, object, pose);
  bridge.m_hitFraction = result.m_closestHitFraction;
  if (grid_->ready() && grid_->ProcessRay(bridge, fromLocal, toLocal)) return;
  performRaycast(&bridge, fromLocal, toLocal);
}

}  // namespace engine::detail
