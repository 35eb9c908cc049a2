#pragma once
// Internal to engine/physics: a body of several parts against a triangle mesh.
//
// Bullet's compound pass works out the mesh's world bounds again for every part, twice, and every
// part's pose and bounds twice a step. A road mesh is static and a race's motorbikes have three
// parts each, against two road meshes: this pass, Bullet's in every other respect (the same parts
// in the same order, the same part passes, the same manifolds), works each of those out once.
#include <btBulletCollisionCommon.h>

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>

namespace engine::detail {

class MeshContactAlgorithm;
class TriangleProbe;

/// Scratch space shared by the passes of one world (one runs at a time), sized up front.
struct CompoundScratch {
  CompoundScratch() {
    manifolds.reserve(16);
    stack.reserve(64);
  }
  btManifoldArray manifolds;
  btNodeStack stack;
};

class CompoundMeshAlgorithm final : public btCompoundCollisionAlgorithm {
 public:
  /// `swapped`: the mesh is body 0 and the compound body 1.
  CompoundMeshAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
                        const btCollisionObjectWrapper* body1, bool swapped, CompoundScratch* scratch);

  void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                        const btDispatcherInfo& info, btManifoldResult* result) override;

  /// A part's pose this step and its bounds there, each once worked out.
  struct PartPose {
    btTransform pose;
    btVector3 lo;
    btVector3 hi;
    bool posed = false;    // pose known (and bounds)
    bool bounded = false;  // bounds known
    // Whether no triangle is near the bounds (TriangleProbe::NoneNear): 1 or 0 once asked, -1 before.
    signed char noneNear = -1;
  };
  /// The most parts whose poses a pass keeps for its later uses.
  static constexpr int kKeptParts = 8;

  /// Whether the whole pass can be left, changing nothing (see the definition). Fills in the
  /// poses it works out (`poses` holds kKeptParts).
  /// `passes` holds each part's pass as a MeshContactAlgorithm (or nullptr), kKeptParts of them.
  bool Quiet(const btCollisionObjectWrapper* compoundWrap, const btCollisionObjectWrapper* meshWrap,
             const btVector3& meshMin, const btVector3& meshMax, const TriangleProbe& probe, PartPose* poses,
             MeshContactAlgorithm* const* passes) const;

  struct CreateFunc final : btCollisionAlgorithmCreateFunc {
    CreateFunc(bool swapped, CompoundScratch* space) : scratch(space) { m_swapped = swapped; }
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                   const btCollisionObjectWrapper* body0,
                                                   const btCollisionObjectWrapper* body1) override;
    CompoundScratch* scratch;
  };

 private:
  CompoundScratch* scratch_;
};

}  // namespace engine::detail
