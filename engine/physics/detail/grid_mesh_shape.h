#pragma once
// Internal to engine/physics: the engine's triangle mesh shape. Bullet's, with its box and ray
// queries answered by the mesh's grid (MeshGrid) instead of a walk of the tree: the same
// triangles in the same order, so every contact and hit is the same.
#include <btBulletCollisionCommon.h>

#include <memory>

#include "engine/physics/detail/mesh_grid.h"

namespace engine::detail {

class GridMeshShape final : public btBvhTriangleMeshShape {
 public:
  BT_DECLARE_ALIGNED_ALLOCATOR();

  /// Cell size of the grids (metres): measured on the road's pieces, where a wheel's ray and a
  /// motorbike part's box meet one or two cells.
  static constexpr float kCellMetres = 4.0f;

  /// A mesh's own shape: builds the tree over `mesh`, and the grid over the tree.
  explicit GridMeshShape(btStridingMeshInterface* mesh);
  /// A collider's shape over `shared`'s tree and grid, which must outlive it.
  GridMeshShape(btStridingMeshInterface* mesh, GridMeshShape& shared);
  ~GridMeshShape() override;

  void processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                           const btVector3& aabbMax) const override;
  /// Bullet's; a shape that builds a tree of its own for the new scale gets a grid of its own too.
  void setLocalScaling(const btVector3& scaling) override;

  /// btCollisionWorld::rayTestSingle for this shape on `object` at `pose`: the same local ray, the
  /// same per-triangle test and the same results handed to `result`, the triangles from the grid.
  void RayTest(const btTransform& rayFrom, const btTransform& rayTo, const btCollisionObject* object,
               const btTransform& pose, btCollisionWorld::RayResultCallback& result);

  /// RayTest for an object standing exactly at the origin unturned, with the world query's own ray
  /// set-up (`ray`, as MeshGrid::SetUpRay makes it from `from` and `to`). The object's frame is then
  /// the world's: the inverse pose would give the same coordinates but for the signs of zeros,
  /// which change no test's outcome and no hit, so the world ray is taken as it is.
  void RayTestAtOrigin(const btVector3& from, const btVector3& to, const MeshGrid::Ray& ray,
                       const btCollisionObject* object, const btTransform& pose,
                       btCollisionWorld::RayResultCallback& result);

  /// The grid (its ready() false when the tree is not one it can follow).
  const MeshGrid& grid() const { return *grid_; }

  /// `shape` as one of these, or nullptr.
  static const GridMeshShape* Of(const btCollisionShape* shape) {
    return Of(const_cast<btCollisionShape*>(shape));
  }
  static GridMeshShape* Of(btCollisionShape* shape) {
    return shape != nullptr && shape->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE &&
                   shape->getUserIndex2() == kTag
               ? static_cast<GridMeshShape*>(shape)
               : nullptr;
  }

 private:
  // Marks the engine's mesh shapes (Bullet leaves a shape's second user index to its user).
  static constexpr int kTag = 0x47524944;

  std::unique_ptr<MeshGrid> own_;
  const MeshGrid* grid_ = nullptr;
};

}  // namespace engine::detail
