#pragma once
// Internal to engine/physics: the overlap of a trigger volume with a box or a sphere.
//
// A trigger has no contact response: all the engine reads of its pairs is whether the shapes
// overlap (a contact point closer than zero, see ContactTracker). Bullet's own passes work out
// closest points and, once the shapes overlap, the penetration depth by its expanding-polytope
// search, for every part of a motorbike inside a lane or reset volume, every step. This pass
// answers the one question exactly: boxes by their separating axes, spheres by the closest point
// of the box (Bullet's box is rounded by its margin against a sphere, and so is it here). While
// the shapes overlap the pair's manifold holds one point, of negative distance; otherwise none.
#include <btBulletCollisionCommon.h>

#include <BulletCollision/CollisionDispatch/btCollisionCreateFunc.h>
#include <LinearMath/btPoolAllocator.h>

namespace engine::detail {

/// Whether two shapes, placed in the world, overlap; false as well when `handled` comes back false
/// (a pair of shapes this test does not know). On overlap: the depth (> 0), the normal pointing
/// from b towards a, and a point on b's surface.
bool ShapesOverlap(const btCollisionShape& a, const btTransform& ta, const btCollisionShape& b,
                   const btTransform& tb, bool& handled, btScalar& depth, btVector3& normalOnB,
                   btVector3& pointOnB);

class TriggerOverlapAlgorithm final : public btCollisionAlgorithm {
 public:
  BT_DECLARE_ALIGNED_ALLOCATOR();

  explicit TriggerOverlapAlgorithm(const btCollisionAlgorithmConstructionInfo& ci);
  ~TriggerOverlapAlgorithm() override;
  TriggerOverlapAlgorithm(const TriggerOverlapAlgorithm&) = delete;
  TriggerOverlapAlgorithm& operator=(const TriggerOverlapAlgorithm&) = delete;

  void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                        const btDispatcherInfo& info, btManifoldResult* result) override;
  btScalar calculateTimeOfImpact(btCollisionObject* body0, btCollisionObject* body1,
                                 const btDispatcherInfo& info, btManifoldResult* result) override;
  void getAllContactManifolds(btManifoldArray& manifolds) override;

  /// Makes the pass for a pair with a trigger on either side; any other pair of the two shape types
  /// gets what `fallback` (Bullet's own function for them) makes.
  struct CreateFunc final : btCollisionAlgorithmCreateFunc {
    btCollisionAlgorithmCreateFunc* fallback = nullptr;
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                   const btCollisionObjectWrapper* body0,
                                                   const btCollisionObjectWrapper* body1) override;
  };

 private:
  btPersistentManifold* manifold_ = nullptr;  // made at the first test, the pair's own
};

/// The create functions, kept as long as the dispatcher that uses them.
struct TriggerOverlapFuncs {
  TriggerOverlapAlgorithm::CreateFunc boxBox;
  TriggerOverlapAlgorithm::CreateFunc boxSphere;
  TriggerOverlapAlgorithm::CreateFunc sphereBox;
  TriggerOverlapAlgorithm::CreateFunc sphereSphere;
};

/// Routes box and sphere pairs through the trigger pass (solid pairs still get Bullet's). Returns
/// false (and leaves Bullet's passes in place) when the pass does not fit the dispatcher's pool.
bool RegisterTriggerOverlapAlgorithm(btCollisionDispatcher& dispatcher, btCollisionConfiguration& config,
                                     TriggerOverlapFuncs& funcs);

}  // namespace engine::detail
