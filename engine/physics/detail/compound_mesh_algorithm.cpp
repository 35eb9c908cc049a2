#include "engine/physics/detail/compound_mesh_algorithm.h"

#include <new>

#include "engine/physics/detail/mesh_contact_algorithm.h"

namespace engine::detail {

namespace {

constexpr int kKeptParts = 8;

// A part's pose and bounds this step, worked out once for both uses.
struct PartPose {
  btTransform pose;
  btVector3 lo;
  btVector3 hi;
  bool known = false;
};

// Bullet's per-part step of the compound pass, with the mesh's world bounds given.
struct PartCallback final : btDbvt::ICollide {
  const btCollisionObjectWrapper* compound;
  const btCollisionObjectWrapper* mesh;
  btDispatcher* dispatcher;
  const btDispatcherInfo& info;
  btManifoldResult* result;
  btCollisionAlgorithm** algorithms;
  btPersistentManifold* sharedManifold;
  btVector3 meshMin;
  btVector3 meshMax;
  PartPose* poses;  // kKeptParts of them

  PartCallback(const btCollisionObjectWrapper* compoundWrap, const btCollisionObjectWrapper* meshWrap,
               btDispatcher* d, const btDispatcherInfo& dispatchInfo, btManifoldResult* out,
               btCollisionAlgorithm** childAlgorithms, btPersistentManifold* manifold, const btVector3& lo,
               const btVector3& hi, PartPose* kept)
      : compound(compoundWrap),
        mesh(meshWrap),
        dispatcher(d),
        info(dispatchInfo),
        result(out),
        algorithms(childAlgorithms),
        sharedManifold(manifold),
        meshMin(lo),
        meshMax(hi),
        poses(kept) {}

  void Process(const btDbvtNode* leaf) override {
    const auto* shape = static_cast<const btCompoundShape*>(compound->getCollisionShape());
    ProcessPart(shape->getChildShape(leaf->dataAsInt), leaf->dataAsInt);
  }

  void ProcessPart(const btCollisionShape* part, int index) {
    const auto* shape = static_cast<const btCompoundShape*>(compound->getCollisionShape());
    const btTransform& partTransform = shape->getChildTransform(index);
    PartPose local;
    PartPose& kept = index < kKeptParts ? poses[index] : local;
    kept.pose = compound->getWorldTransform() * partTransform;
    part->getAabb(kept.pose, kept.lo, kept.hi);
    kept.known = true;

    if (gCompoundChildShapePairCallback != nullptr &&
        !gCompoundChildShapePairCallback(mesh->getCollisionShape(), part))
      return;
    // The contact pass only: closest-point queries go to Bullet's own pass (see processCollision).
    if (!TestAabbAgainstAabb2(kept.lo, kept.hi, meshMin, meshMax)) return;

    btTransform preTransform = partTransform;
    if (compound->m_preTransform != nullptr) preTransform = preTransform * (*compound->m_preTransform);
    btCollisionObjectWrapper partWrap(compound, part, compound->getCollisionObject(), kept.pose, preTransform,
                                      -1, index);
    if (algorithms[index] == nullptr)
      algorithms[index] =
          dispatcher->findAlgorithm(&partWrap, mesh, sharedManifold, BT_CONTACT_POINT_ALGORITHMS);
    btCollisionAlgorithm* algorithm = algorithms[index];

    const btCollisionObjectWrapper* saved = nullptr;
    const bool compoundFirst = result->getBody0Internal() == compound->getCollisionObject();
    if (compoundFirst) {
      saved = result->getBody0Wrap();
      result->setBody0Wrap(&partWrap);
      result->setShapeIdentifiersA(-1, index);
    } else {
      saved = result->getBody1Wrap();
      result->setBody1Wrap(&partWrap);
      result->setShapeIdentifiersB(-1, index);
    }
    algorithm->processCollision(&partWrap, mesh, info, result);
    if (result->getBody0Internal() == compound->getCollisionObject())
      result->setBody0Wrap(saved);
    else
      result->setBody1Wrap(saved);
  }
};

}  // namespace

CompoundMeshAlgorithm::CompoundMeshAlgorithm(const btCollisionAlgorithmConstructionInfo& ci,
                                             const btCollisionObjectWrapper* body0,
                                             const btCollisionObjectWrapper* body1, bool swapped,
                                             CompoundScratch* scratch)
    : btCompoundCollisionAlgorithm(ci, body0, body1, swapped), scratch_(scratch) {}

void CompoundMeshAlgorithm::processCollision(const btCollisionObjectWrapper* body0,
                                             const btCollisionObjectWrapper* body1,
                                             const btDispatcherInfo& info, btManifoldResult* result) {
  if (result->m_closestPointDistanceThreshold > 0) {
    btCompoundCollisionAlgorithm::processCollision(body0, body1, info, result);
    return;
  }
  const btCollisionObjectWrapper* compoundWrap = m_isSwapped ? body1 : body0;
  const btCollisionObjectWrapper* meshWrap = m_isSwapped ? body0 : body1;
  const auto* compound = static_cast<const btCompoundShape*>(compoundWrap->getCollisionShape());

  // The compound may have changed: its part passes are made again.
  if (compound->getUpdateRevision() != m_compoundShapeRevision) {
    removeChildAlgorithms();
    preallocateChildAlgorithms(body0, body1);
    m_compoundShapeRevision = compound->getUpdateRevision();
  }
  const int parts = m_childCollisionAlgorithms.size();
  if (parts == 0) return;

  // Every part's manifold with points is refreshed first, as Bullet does.
  btManifoldArray& manifolds = scratch_->manifolds;
  manifolds.resize(0);
  bool kept = false;    // a part's manifold holds a point
  bool allMade = true;  // every part has its pass
  for (int i = 0; i < parts; ++i) {
    if (m_childCollisionAlgorithms[i] == nullptr) {
      allMade = false;
      continue;
    }
    m_childCollisionAlgorithms[i]->getAllContactManifolds(manifolds);
    for (int m = 0; m < manifolds.size(); ++m) {
      if (manifolds[m]->getNumContacts() == 0) continue;
      kept = true;
      result->setPersistentManifold(manifolds[m]);
      result->refreshContactPoints();
      result->setPersistentManifold(nullptr);
    }
    manifolds.resize(0);
  }

  btVector3 meshMin;
  btVector3 meshMax;
  meshWrap->getCollisionShape()->getAabb(meshWrap->getWorldTransform(), meshMin, meshMax);
  if (!kept && allMade && Quiet(compoundWrap, meshWrap, meshMin, meshMax, *result)) {
    CountQuietCompoundPass();
    return;
  }
  PartPose poses[kKeptParts];
  PartCallback callback(compoundWrap, meshWrap, m_dispatcher, info, result, &m_childCollisionAlgorithms[0],
                        m_sharedManifold, meshMin, meshMax, poses);
  if (const btDbvt* tree = compound->getDynamicAabbTree()) {
    const btTransform meshInCompound =
        compoundWrap->getWorldTransform().inverse() * meshWrap->getWorldTransform();
    btVector3 lo;
    btVector3 hi;
    meshWrap->getCollisionShape()->getAabb(meshInCompound, lo, hi);
    const ATTRIBUTE_ALIGNED16(btDbvtVolume) bounds = btDbvtVolume::FromMM(lo, hi);
    tree->collideTVNoStackAlloc(tree->m_root, bounds, scratch_->stack, callback);
  } else {
    for (int i = 0; i < parts; ++i) callback.ProcessPart(compound->getChildShape(i), i);
  }

  // A part whose bounds no longer meet the mesh's loses its pass (and its manifold).
  for (int i = 0; i < parts; ++i) {
    if (m_childCollisionAlgorithms[i] == nullptr) continue;
    btVector3 lo;
    btVector3 hi;
    if (i < kKeptParts && poses[i].known) {
      lo = poses[i].lo;
      hi = poses[i].hi;
    } else {
      const btTransform pose = compoundWrap->getWorldTransform() * compound->getChildTransform(i);
      compound->getChildShape(i)->getAabb(pose, lo, hi);
    }
    if (!TestAabbAgainstAabb2(lo, hi, meshMin, meshMax)) {
      m_childCollisionAlgorithms[i]->~btCollisionAlgorithm();
      m_dispatcher->freeCollisionAlgorithm(m_childCollisionAlgorithms[i]);
      m_childCollisionAlgorithms[i] = nullptr;
    }
  }
}

// A motorbike riding over a banked or hilly road piece, or past a bend's wall, sits inside the
// piece's bounds yet far from its triangles: then each part's pass would leave at once (no point
// kept, no triangle near it) and, every part being inside the bounds, none would be made or let
// go. The compound's box holds its parts' boxes; a slack more on either test covers rounding.
bool CompoundMeshAlgorithm::Quiet(const btCollisionObjectWrapper* compoundWrap,
                                  const btCollisionObjectWrapper* meshWrap, const btVector3& meshMin,
                                  const btVector3& meshMax, const btManifoldResult& result) const {
  // Convex parts' passes against a mesh are MeshContactAlgorithm's (registered with this pass).
  const auto* compound = static_cast<const btCompoundShape*>(compoundWrap->getCollisionShape());
  for (int i = 0; i < compound->getNumChildShapes(); ++i)
    if (!compound->getChildShape(i)->isConvex()) return false;
  btVector3 lo;
  btVector3 hi;
  compoundWrap->getCollisionShape()->getAabb(compoundWrap->getWorldTransform(), lo, hi);
  constexpr btScalar kSlack = 0.01f;
  const btVector3 slack(kSlack, kSlack, kSlack);
  lo -= slack;
  hi += slack;
  for (int axis = 0; axis < 3; ++axis)
    if (lo[axis] < meshMin[axis] || hi[axis] > meshMax[axis]) return false;
  return NoTriangleNear(*meshWrap, lo, hi, result);
}

btCollisionAlgorithm* CompoundMeshAlgorithm::CreateFunc::CreateCollisionAlgorithm(
    btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
    const btCollisionObjectWrapper* body1) {
  void* memory =
      ci.m_dispatcher1->allocateCollisionAlgorithm(static_cast<int>(sizeof(CompoundMeshAlgorithm)));
  return new (memory) CompoundMeshAlgorithm(ci, body0, body1, m_swapped, scratch);
}

}  // namespace engine::detail
