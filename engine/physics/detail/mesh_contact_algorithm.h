#pragma once
// Internal to engine/physics: contacts between a convex shape and a triangle mesh.
//
// Bullet's own pass (btConvexConcaveCollisionAlgorithm) runs the full convex-against-triangle test
// on every mesh triangle whose box meets the shape's box. A road's triangles span the road's width
// and lean with its banking, so their boxes meet a motorbike's parts riding half a metre above the
// surface on nearly every step, and each of those tests finds nothing. This pass does what Bullet's
// does, in the same order, but first turns away a triangle whose plane lies farther from the shape
// than a contact can reach: such a triangle cannot add a contact point, so the contacts, and with
// them the simulation, are the same.
#include <btBulletCollisionCommon.h>

#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionCreateFunc.h>
#include <BulletCollision/CollisionDispatch/btConvexConcaveCollisionAlgorithm.h>

#include "engine/physics/detail/compound_mesh_algorithm.h"

namespace engine::detail {

class MeshContactAlgorithm final : public btActivatingCollisionAlgorithm {
 public:
  BT_DECLARE_ALIGNED_ALLOCATOR();

  /// `swapped`: the mesh is body 0 and the convex shape body 1.
  MeshContactAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
                       const btCollisionObjectWrapper* body1, bool swapped);
  ~MeshContactAlgorithm() override = default;

  void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                        const btDispatcherInfo& info, btManifoldResult* result) override;
  /// processCollision for a caller that knows the pass cannot leave at once (its manifold keeps
  /// a point, or a triangle is near the shape's bounds): the same work without asking the grid
  /// again.
  void ProcessNear(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                   const btDispatcherInfo& info, btManifoldResult* result);
  btScalar calculateTimeOfImpact(btCollisionObject* body0, btCollisionObject* body1,
                                 const btDispatcherInfo& info, btManifoldResult* result) override;
  void getAllContactManifolds(btManifoldArray& manifolds) override;

  /// `algorithm` as one of these, or nullptr.
  static MeshContactAlgorithm* Of(btCollisionAlgorithm* algorithm);
  /// Whether the pair's manifold holds no contact point now.
  bool HoldsNoPoint() const { return triangles_.m_manifoldPtr->getNumContacts() == 0; }
  /// The pair's manifold (what getAllContactManifolds hands out).
  btPersistentManifold* Manifold() const { return triangles_.m_manifoldPtr; }

  /// Makes the pass in the dispatcher's algorithm pool; one for each order of the two shapes.
  struct CreateFunc final : btCollisionAlgorithmCreateFunc {
    explicit CreateFunc(bool swapped) { m_swapped = swapped; }
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                   const btCollisionObjectWrapper* body0,
                                                   const btCollisionObjectWrapper* body1) override;
  };

 private:
  btConvexTriangleCallback triangles_;  // Bullet's per-triangle test and the pair's manifold
  bool swapped_;
};

/// Counts a compound pass left at once (MeshContactTriangleCounts().quiet).
void CountQuietCompoundPass();
/// Counts a pair pass left at once by its caller (MeshContactTriangleCounts().idle).
void CountIdlePass();

/// Margins a convex-against-mesh pass adds to a shape's box when it asks the mesh for triangles,
/// and a slack more: no triangle outside the box grown by this can matter to the pass.
btScalar MeshPassReach(const btConcaveShape& mesh, const btManifoldResult& result);

/// Whether the pass (Bullet's or the engine's) would change nothing for a pair whose shape lies in
/// [lo, hi]: the pair keeps no contact point (the caller knows), the mesh sits at the origin, and
/// its grid holds no triangle near the box.
bool NoTriangleNear(const btCollisionObjectWrapper& mesh, const btVector3& lo, const btVector3& hi,
                    const btManifoldResult& result);

class MeshGrid;

/// NoTriangleNear for one mesh and one result, asked of several boxes: the mesh's pose, grid and
/// reach are looked up once. Lives no longer than the pass that made it.
class TriangleProbe {
 public:
  TriangleProbe(const btCollisionObjectWrapper& mesh, const btManifoldResult& result);
  /// A probe of no grid: NoneNear is always false.
  TriangleProbe() = default;
  /// NoTriangleNear(mesh, lo, hi, result).
  bool NoneNear(const btVector3& lo, const btVector3& hi) const;
  /// Whether the mesh is a ready grid at the origin (NoneNear can then be true).
  bool AtOrigin() const { return grid_ != nullptr; }

 private:
  const MeshGrid* grid_ = nullptr;  // null when the mesh is not a ready grid at the origin
  btVector3 margin_{0, 0, 0};
};

/// The create functions (and the compound pass's scratch), kept as long as the dispatcher that
/// uses them.
struct MeshContactFuncs {
  MeshContactAlgorithm::CreateFunc convexFirst{false};
  MeshContactAlgorithm::CreateFunc meshFirst{true};
  CompoundScratch compoundScratch;
  CompoundMeshAlgorithm::CreateFunc compoundFirst{false, &compoundScratch};
  CompoundMeshAlgorithm::CreateFunc compoundMeshFirst{true, &compoundScratch};
};

/// Routes every convex shape, and compound shapes (CompoundMeshAlgorithm), against both mesh
/// shape types to the engine's passes. Returns false (and leaves Bullet's passes in place) when
/// the algorithms do not fit the dispatcher's pool blocks.
bool RegisterMeshContactAlgorithm(btCollisionDispatcher& dispatcher, btCollisionConfiguration& config,
                                  MeshContactFuncs& funcs);

}  // namespace engine::detail
