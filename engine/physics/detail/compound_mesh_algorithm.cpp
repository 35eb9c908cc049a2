#include "engine/physics/detail/compound_mesh_algorithm.h"

#include <cmath>
#include <new>

#include "engine/physics/detail/grid_mesh_shape.h"
#include "engine/physics/detail/mesh_contact_algorithm.h"
#include "engine/physics/detail/pose_checks.h"

namespace engine::detail {

namespace {

constexpr int kKeptParts = CompoundMeshAlgorithm::kKeptParts;
using PartPose = CompoundMeshAlgorithm::PartPose;

// The part's pose in the world and its bounds there, as Bullet's compound pass works them out.
void PosePart(const btCollisionObjectWrapper& compound, int index, PartPose& out) {
  const auto* shape = static_cast<const btCompoundShape*>(compound.getCollisionShape());
  out.pose = compound.getWorldTransform() * shape->getChildTransform(index);
  shape->getChildShape(index)->getAabb(out.pose, out.lo, out.hi);
  out.posed = true;
  out.bounded = true;
}

bool Finite(const btVector3& v) {
  return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

// The part's bounds alone, the same as PosePart's, without the whole pose where they do not need
// it. A sphere's bounds are its centre (the pose's origin, worked out the same way) give or take
// its margin. A box whose frame is the compound's (its turn in the compound is none) has bounds
// that depend on the pose's turn only through its entries' sizes, and the pose's turn is then the
// compound's: the product with the identity changes no entry but the sign of a zero.
void BoundPart(const btCollisionObjectWrapper& compound, int index, PartPose& out) {
  const auto* shape = static_cast<const btCompoundShape*>(compound.getCollisionShape());
  const btCollisionShape* part = shape->getChildShape(index);
  const btTransform& local = shape->getChildTransform(index);
  const int type = part->getShapeType();
  if (type == SPHERE_SHAPE_PROXYTYPE) {
    const btVector3 centre = compound.getWorldTransform()(local.getOrigin());
    const btScalar margin = part->getMargin();
    const btVector3 extent(margin, margin, margin);
    out.lo = centre - extent;
    out.hi = centre + extent;
  } else if (type == BOX_SHAPE_PROXYTYPE && BasisIsIdentity(local.getBasis())) {
    const btTransform turned(compound.getWorldTransform().getBasis(),
                             compound.getWorldTransform()(local.getOrigin()));
    part->getAabb(turned, out.lo, out.hi);
    // With a turn that is not finite the product's entries are not the compound's.
    if (!Finite(out.lo) || !Finite(out.hi)) {
      PosePart(compound, index, out);
      return;
    }
  } else {
    PosePart(compound, index, out);
    return;
  }
  out.bounded = true;
}

// The mesh's world bounds, as its shape's getAabb works them out. A road piece's grid mesh sits at
// the origin, where those sums come down to its local bounds' centre and half size, the margin
// added: the identity's products and the zero offset change no value but a zero's sign, which no
// comparison sees.
void MeshBounds(const btCollisionObjectWrapper& mesh, const TriangleProbe& probe, btVector3& lo,
                btVector3& hi) {
  const GridMeshShape* grid = probe.AtOrigin() ? GridMeshShape::Of(mesh.getCollisionShape()) : nullptr;
  if (grid == nullptr) {
    mesh.getCollisionShape()->getAabb(mesh.getWorldTransform(), lo, hi);
    return;
  }
  const btScalar margin = grid->getMargin();
  btVector3 half = btScalar(0.5) * (grid->getLocalAabbMax() - grid->getLocalAabbMin());
  half += btVector3(margin, margin, margin);
  const btVector3 centre = btScalar(0.5) * (grid->getLocalAabbMax() + grid->getLocalAabbMin());
  lo = centre - half;
  hi = centre + half;
}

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
  PartPose* poses;                      // kKeptParts of them
  MeshContactAlgorithm* const* passes;  // kKeptParts of them
  const TriangleProbe& probe;
  // Whether a part's whole pose is worked out at once, with its bounds: against a single convex
  // shape every part the walk visits takes its pass, which needs the pose.
  bool poseFirst = false;

  PartCallback(const btCollisionObjectWrapper* compoundWrap, const btCollisionObjectWrapper* meshWrap,
               btDispatcher* d, const btDispatcherInfo& dispatchInfo, btManifoldResult* out,
               btCollisionAlgorithm** childAlgorithms, btPersistentManifold* manifold, const btVector3& lo,
               const btVector3& hi, PartPose* kept, MeshContactAlgorithm* const* partPasses,
               const TriangleProbe& triangles)
      : compound(compoundWrap),
        mesh(meshWrap),
        dispatcher(d),
        info(dispatchInfo),
        result(out),
        algorithms(childAlgorithms),
        sharedManifold(manifold),
        meshMin(lo),
        meshMax(hi),
        poses(kept),
        passes(partPasses),
        probe(triangles) {}

  void Process(const btDbvtNode* leaf) override {
    const auto* shape = static_cast<const btCompoundShape*>(compound->getCollisionShape());
    ProcessPart(shape->getChildShape(leaf->dataAsInt), leaf->dataAsInt);
  }

  void ProcessPart(const btCollisionShape* part, int index) {
    const auto* shape = static_cast<const btCompoundShape*>(compound->getCollisionShape());
    const btTransform& partTransform = shape->getChildTransform(index);
    PartPose local;
    PartPose& kept = index < kKeptParts ? poses[index] : local;
    if (!kept.bounded) {
      if (poseFirst)
        PosePart(*compound, index, kept);
      else
        BoundPart(*compound, index, kept);
    }

    if (gCompoundChildShapePairCallback != nullptr &&
        !gCompoundChildShapePairCallback(mesh->getCollisionShape(), part))
      return;
    // The contact pass only: closest-point queries go to Bullet's own pass (see processCollision).
    if (!TestAabbAgainstAabb2(kept.lo, kept.hi, meshMin, meshMax)) return;
    // The part's own pass would leave at once, changing nothing (see MeshContactAlgorithm): its
    // bounds there are these. If it would not, it is told so.
    MeshContactAlgorithm* const pass =
        index < kKeptParts ? passes[index] : MeshContactAlgorithm::Of(algorithms[index]);
    if (pass != nullptr && pass->HoldsNoPoint() &&
        (kept.noneNear >= 0 ? kept.noneNear == 1 : probe.NoneNear(kept.lo, kept.hi))) {
      CountIdlePass();
      return;
    }

    if (!kept.posed) PosePart(*compound, index, kept);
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
    if (pass != nullptr)
      pass->ProcessNear(&partWrap, mesh, info, result);
    else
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
  // Against a single convex shape (a trigger volume, a crate) the part passes are Bullet's own and
  // no triangle is asked about.
  const bool againstMesh = meshWrap->getCollisionShape()->isConcave();

  // Every part's manifold with points is refreshed first, as Bullet does.
  btManifoldArray& manifolds = scratch_->manifolds;
  manifolds.resize(0);
  MeshContactAlgorithm* passes[kKeptParts] = {};
  for (int i = 0; i < parts; ++i) {
    if (m_childCollisionAlgorithms[i] == nullptr) continue;
    MeshContactAlgorithm* pass =
        againstMesh ? MeshContactAlgorithm::Of(m_childCollisionAlgorithms[i]) : nullptr;
    if (i < kKeptParts) passes[i] = pass;
    if (pass != nullptr) {
      // Its one manifold, as its getAllContactManifolds hands it out.
      btPersistentManifold* manifold = pass->Manifold();
      if (manifold != nullptr && manifold->getNumContacts() != 0) {
        result->setPersistentManifold(manifold);
        result->refreshContactPoints();
        result->setPersistentManifold(nullptr);
      }
      continue;
    }
    m_childCollisionAlgorithms[i]->getAllContactManifolds(manifolds);
    for (int m = 0; m < manifolds.size(); ++m) {
      if (manifolds[m]->getNumContacts() == 0) continue;
      result->setPersistentManifold(manifolds[m]);
      result->refreshContactPoints();
      result->setPersistentManifold(nullptr);
    }
    manifolds.resize(0);
  }

  const TriangleProbe probe = againstMesh ? TriangleProbe(*meshWrap, *result) : TriangleProbe();
  btVector3 meshMin;
  btVector3 meshMax;
  MeshBounds(*meshWrap, probe, meshMin, meshMax);
  PartPose poses[kKeptParts];
  if (againstMesh && parts <= kKeptParts &&
      Quiet(compoundWrap, meshWrap, meshMin, meshMax, probe, poses, passes)) {
    CountQuietCompoundPass();
    return;
  }
  PartCallback callback(compoundWrap, meshWrap, m_dispatcher, info, result, &m_childCollisionAlgorithms[0],
                        m_sharedManifold, meshMin, meshMax, poses, passes, probe);
  callback.poseFirst = !againstMesh;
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
    PartPose local;
    PartPose& pose = i < kKeptParts ? poses[i] : local;
    if (!pose.bounded) BoundPart(*compoundWrap, i, pose);
    if (!TestAabbAgainstAabb2(pose.lo, pose.hi, meshMin, meshMax)) {
      m_childCollisionAlgorithms[i]->~btCollisionAlgorithm();
      m_dispatcher->freeCollisionAlgorithm(m_childCollisionAlgorithms[i]);
      m_childCollisionAlgorithms[i] = nullptr;
    }
  }
}

// Whether the whole pass would change nothing: every part with a pass keeps it and that pass
// would leave at once (no point kept, no triangle near the part), and no part without one would
// get one. A motorbike riding over a banked or hilly road piece, past a bend's wall or from one
// piece onto the next is, on most steps, inside some piece's bounds yet far from its triangles.
// Which parts Bullet's tree walk would visit does not matter then: each part's step is a no-op.
bool CompoundMeshAlgorithm::Quiet(const btCollisionObjectWrapper* compoundWrap,
                                  const btCollisionObjectWrapper* meshWrap, const btVector3& meshMin,
                                  const btVector3& meshMax, const TriangleProbe& probe, PartPose* poses,
                                  MeshContactAlgorithm* const* passes) const {
  // Convex parts' passes against a mesh are MeshContactAlgorithm's (registered with this pass).
  const auto* compound = static_cast<const btCompoundShape*>(compoundWrap->getCollisionShape());
  const int parts = m_childCollisionAlgorithms.size();
  for (int i = 0; i < parts; ++i)
    if (!compound->getChildShape(i)->isConvex()) return false;
  // The compound's box holds its parts' boxes; a slack more on either test covers rounding.
  btVector3 lo;
  btVector3 hi;
  compound->getAabb(compoundWrap->getWorldTransform(), lo, hi);
  constexpr btScalar kSlack = 0.01f;
  const btVector3 slack(kSlack, kSlack, kSlack);
  lo -= slack;
  hi += slack;
  bool inside = true;
  for (int axis = 0; axis < 3; ++axis)
    if (lo[axis] < meshMin[axis] || hi[axis] > meshMax[axis]) inside = false;
  // Whether some triangle is near the compound (asked once, when first needed): when none is,
  // none is near any part.
  int anyNear = -1;
  const auto nearCompound = [&] {
    if (anyNear < 0) anyNear = probe.NoneNear(lo, hi) ? 0 : 1;
    return anyNear == 1;
  };
  if (inside && !nearCompound()) {
    // Every part's bounds meet the mesh's, so every part's pass runs, and leaves at once if the
    // part has one and it holds no point.
    for (int i = 0; i < parts; ++i) {
      const MeshContactAlgorithm* pass = passes[i];
      if (pass == nullptr || !pass->HoldsNoPoint()) return false;
    }
    return true;
  }
  // Part by part, with the bounds Bullet's pass would work out. What is learnt of each part's
  // bounds and the triangles near them is kept for the part's own step, should the pass go on.
  for (int i = 0; i < parts; ++i) {
    PartPose& pose = poses[i];
    BoundPart(*compoundWrap, i, pose);
    btCollisionAlgorithm* algorithm = m_childCollisionAlgorithms[i];
    if (!TestAabbAgainstAabb2(pose.lo, pose.hi, meshMin, meshMax)) {
      if (algorithm != nullptr) return false;  // its pass would be let go
      continue;
    }
    // A part the layers keep from the mesh has its step cut short before its pass.
    if (gCompoundChildShapePairCallback != nullptr &&
        !gCompoundChildShapePairCallback(meshWrap->getCollisionShape(), compound->getChildShape(i)))
      continue;
    if (algorithm == nullptr) return false;  // it would get a pass
    const MeshContactAlgorithm* pass = passes[i];
    if (pass == nullptr || !pass->HoldsNoPoint()) return false;
    if (!nearCompound()) {
      pose.noneNear = 1;
      continue;
    }
    pose.noneNear = probe.NoneNear(pose.lo, pose.hi) ? 1 : 0;
    if (pose.noneNear == 0) return false;
  }
  return true;
}

btCollisionAlgorithm* CompoundMeshAlgorithm::CreateFunc::CreateCollisionAlgorithm(
    btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
    const btCollisionObjectWrapper* body1) {
  void* memory =
      ci.m_dispatcher1->allocateCollisionAlgorithm(static_cast<int>(sizeof(CompoundMeshAlgorithm)));
  return new (memory) CompoundMeshAlgorithm(ci, body0, body1, m_swapped, scratch);
}

}  // namespace engine::detail
