#include "engine/physics/detail/mesh_contact_algorithm.h"

#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btSubSimplexConvexCast.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>
#include <LinearMath/btPoolAllocator.h>

#include <new>
#include <typeinfo>

#include "engine/physics/detail/grid_mesh_shape.h"
#include "engine/physics/detail/mesh_contact.h"
#include "engine/physics/detail/pose_checks.h"

namespace engine::detail {

namespace {

bool gPassInUse = true;
MeshContactCounts gCounts;

// Added to the contact reach to cover rounding in the axis tests and in the exact tests (metres):
// ten times the rounding of coordinates a few kilometres from the origin. It only lets a few more
// triangles through to the exact test; it never turns a contact away.
constexpr btScalar kReachSlack = 0.01f;

// Hands a triangle on to Bullet's test unless an axis separates it from the shape by more than
// `reach`: the triangle's normal, its three edges' normals in its plane and, for a box, the box's
// own axes and the crossings of its edges with the triangle's. Separation along any axis is a lower bound of
// the distance between the two, so nothing in such a triangle is within reach of the shape: Bullet's test
// would find no contact point in it and leave the manifold as it was.
enum class ShapeKind { Sphere, Box, Other };

// One filter for each kind of shape, so a triangle's axis tests run without asking the kind and
// with the shape's extent worked out in place (the tests are the same for every kind).
template <ShapeKind kKind>
struct ReachFilter final : btTriangleCallback {
  btTriangleCallback* exact = nullptr;
  const btConvexShape* shape = nullptr;
  btTransform pose;  // the shape in the mesh's frame
  btVector3 half{0, 0, 0};
  btScalar radius = 0;
  btScalar reach = 0;

  ReachFilter(btTriangleCallback* exactTest, const btConvexShape* convex, const btTransform& inMesh,
              btScalar contactReach)
      : exact(exactTest), shape(convex), pose(inMesh), reach(contactReach) {
    if constexpr (kKind == ShapeKind::Sphere) radius = static_cast<const btSphereShape*>(convex)->getRadius();
    if constexpr (kKind == ShapeKind::Box)
      half = static_cast<const btBoxShape*>(convex)->getHalfExtentsWithMargin();
  }

  void processTriangle(btVector3* triangle, int partId, int triangleIndex) override {
    if (Separated(triangle)) {
      ++gCounts.skipped;
      return;
    }
    ++gCounts.tested;
    exact->processTriangle(triangle, partId, triangleIndex);
  }

  bool Separated(const btVector3* t) const {
    const btVector3 e0 = t[1] - t[0];
    const btVector3 e1 = t[2] - t[1];
    const btVector3 e2 = t[0] - t[2];
    const btVector3 n = e0.cross(t[2] - t[0]);
    // A degenerate (or non-finite) triangle goes to the exact test.
    if (!(n.length2() > btScalar(0))) return false;
    if (SeparatedAlong(n, t)) return true;
    if constexpr (kKind == ShapeKind::Box) {
      const btMatrix3x3& basis = pose.getBasis();
      for (int i = 0; i < 3; ++i)
        if (SeparatedAlong(basis.getColumn(i), t)) return true;
    }
    if (SeparatedAlong(e0.cross(n), t) || SeparatedAlong(e1.cross(n), t) || SeparatedAlong(e2.cross(n), t))
      return true;
    if constexpr (kKind == ShapeKind::Box) {
      // Few triangles get this far; the box's edges against the triangle's complete the axes that
      // can part two convex polyhedra.
      const btMatrix3x3& basis = pose.getBasis();
      for (int i = 0; i < 3; ++i) {
        const btVector3 axis = basis.getColumn(i);
        if (SeparatedAlong(axis.cross(e0), t) || SeparatedAlong(axis.cross(e1), t) ||
            SeparatedAlong(axis.cross(e2), t))
          return true;
      }
    }
    return false;
  }

  // Whether the triangle's and the shape's extents along `axis` are more than `reach` apart.
  SIMD_FORCE_INLINE bool SeparatedAlong(const btVector3& axis, const btVector3* t) const {
    const btScalar length2 = axis.length2();
    if (!(length2 > btScalar(0))) return false;
    const btVector3 a = axis / btSqrt(length2);
    const btScalar p0 = a.dot(t[0]);
    const btScalar p1 = a.dot(t[1]);
    const btScalar p2 = a.dot(t[2]);
    const btScalar lo = btMin(p0, btMin(p1, p2));
    const btScalar hi = btMax(p0, btMax(p1, p2));
    btScalar shapeLo = 0;
    btScalar shapeHi = 0;
    Extent(a, shapeLo, shapeHi);
    return shapeLo - hi > reach || lo - shapeHi > reach;
  }

  // The lowest and highest value of a·x over the shape (its margin included), `a` of unit length.
  SIMD_FORCE_INLINE void Extent(const btVector3& a, btScalar& lo, btScalar& hi) const {
    if constexpr (kKind == ShapeKind::Other) {
      const btVector3 local = a * pose.getBasis();  // a in the shape's frame
      lo = a.dot(pose(shape->localGetSupportingVertex(-local)));
      hi = a.dot(pose(shape->localGetSupportingVertex(local)));
    } else {
      const btScalar centre = a.dot(pose.getOrigin());
      btScalar spread = radius;
      if constexpr (kKind == ShapeKind::Box) {
        const btVector3 local = a * pose.getBasis();
        spread = btFabs(local.x()) * half.x() + btFabs(local.y()) * half.y() + btFabs(local.z()) * half.z();
      }
      lo = centre - spread;
      hi = centre + spread;
    }
  }
};

// The mesh's triangles near the box, each through the filter for the shape's kind.
template <ShapeKind kKind>
void FilterTriangles(const btConcaveShape& mesh, btTriangleCallback* exact, const btConvexShape* convex,
                     const btTransform& inMesh, btScalar reach, const btVector3& lo, const btVector3& hi) {
  ReachFilter<kKind> filter(exact, convex, inMesh, reach);
  mesh.processAllTriangles(&filter, lo, hi);
}

// Continuous collision's swept sphere against each triangle, as Bullet's own pass does it.
struct SweptSphereCallback final : btTriangleCallback {
  btTransform from;
  btTransform to;
  btScalar radius;
  btScalar hitFraction;

  SweptSphereCallback(const btTransform& start, const btTransform& end, btScalar sphereRadius,
                      btScalar fraction)
      : from(start), to(end), radius(sphereRadius), hitFraction(fraction) {}

  void processTriangle(btVector3* triangle, int, int) override {
    btTransform identity;
    identity.setIdentity();
    btConvexCast::CastResult cast;
    cast.m_fraction = hitFraction;
    btSphereShape sphere(radius);
    btTriangleShape face(triangle[0], triangle[1], triangle[2]);
    btVoronoiSimplexSolver simplex;
    btSubsimplexConvexCast caster(&sphere, &face, &simplex);
    if (caster.calcTimeOfImpact(from, to, identity, identity, cast) && hitFraction > cast.m_fraction)
      hitFraction = cast.m_fraction;
  }
};

// Static road meshes sit at the origin: their frame is the world's.

}  // namespace

void UseMeshContactPass(bool on) {
  gPassInUse = on;
}

bool MeshContactPassInUse() {
  return gPassInUse;
}

MeshContactCounts MeshContactTriangleCounts() {
  return gCounts;
}

void CountQuietCompoundPass() {
  ++gCounts.quiet;
}

void CountIdlePass() {
  ++gCounts.idle;
}

btScalar MeshPassReach(const btConcaveShape& mesh, const btManifoldResult& result) {
  return mesh.getMargin() + result.m_closestPointDistanceThreshold + kReachSlack;
}

bool NoTriangleNear(const btCollisionObjectWrapper& mesh, const btVector3& lo, const btVector3& hi,
                    const btManifoldResult& result) {
  return TriangleProbe(mesh, result).NoneNear(lo, hi);
}

TriangleProbe::TriangleProbe(const btCollisionObjectWrapper& mesh, const btManifoldResult& result) {
  // Near: the box with the pass's margins and a slack more, so it holds the box the pass asks the
  // mesh for. Static road meshes sit at the origin, where the box is already in the mesh's frame.
  if (!PoseAtOrigin(mesh.getWorldTransform())) return;
  const GridMeshShape* grid = GridMeshShape::Of(mesh.getCollisionShape());
  if (grid == nullptr || !grid->grid().ready()) return;
  const btScalar extra = MeshPassReach(*grid, result);
  margin_ = btVector3(extra, extra, extra);
  grid_ = &grid->grid();
}

bool TriangleProbe::NoneNear(const btVector3& lo, const btVector3& hi) const {
  return grid_ != nullptr && !grid_->AnyWithin(lo - margin_, hi + margin_);
}

MeshContactAlgorithm::MeshContactAlgorithm(const btCollisionAlgorithmConstructionInfo& ci,
                                           const btCollisionObjectWrapper* body0,
                                           const btCollisionObjectWrapper* body1, bool swapped)
    : btActivatingCollisionAlgorithm(ci, body0, body1),
      triangles_(ci.m_dispatcher1, body0, body1, swapped),
      swapped_(swapped) {}

void MeshContactAlgorithm::processCollision(const btCollisionObjectWrapper* body0,
                                            const btCollisionObjectWrapper* body1,
                                            const btDispatcherInfo& info, btManifoldResult* result) {
  const btCollisionObjectWrapper* convex = swapped_ ? body1 : body0;
  const btCollisionObjectWrapper* mesh = swapped_ ? body0 : body1;
  if (!mesh->getCollisionShape()->isConcave() || !convex->getCollisionShape()->isConvex()) return;
  // With no contact point kept and no triangle near the shape, Bullet's pass would find no
  // triangle and have nothing to refresh: it would change nothing.
  if (PoseAtOrigin(mesh->getWorldTransform()) && triangles_.m_manifoldPtr->getNumContacts() == 0) {
    btVector3 lo;
    btVector3 hi;
    convex->getCollisionShape()->getAabb(convex->getWorldTransform(), lo, hi);
    if (NoTriangleNear(*mesh, lo, hi, *result)) {
      ++gCounts.idle;
      return;
    }
  }
  ProcessNear(body0, body1, info, result);
}

void MeshContactAlgorithm::ProcessNear(const btCollisionObjectWrapper* body0,
                                       const btCollisionObjectWrapper* body1, const btDispatcherInfo& info,
                                       btManifoldResult* result) {
  const btCollisionObjectWrapper* convex = swapped_ ? body1 : body0;
  const btCollisionObjectWrapper* mesh = swapped_ ? body0 : body1;
  if (!mesh->getCollisionShape()->isConcave() || !convex->getCollisionShape()->isConvex()) return;
  const auto* concave = static_cast<const btConcaveShape*>(mesh->getCollisionShape());
  const btScalar triangleMargin = concave->getMargin();
  const btTransform& meshPose = mesh->getWorldTransform();
  const bool meshAtOrigin = PoseAtOrigin(meshPose);

  // The same calls as Bullet's pass, in the same order; only the triangles go through the filter.
  result->setPersistentManifold(triangles_.m_manifoldPtr);
  triangles_.setTimeStepAndCounters(triangleMargin, info, convex, mesh, result);
  triangles_.m_manifoldPtr->setBodies(convex->getCollisionObject(), mesh->getCollisionObject());

  const btScalar reach = triangleMargin + triangles_.m_manifoldPtr->getContactBreakingThreshold() +
                         result->m_closestPointDistanceThreshold + kReachSlack;
  // At the origin the filter takes the shape's pose as it is (it only needs the pose to within
  // its slack, so skipping the identity product changes nothing).
  const btTransform inMesh =
      meshAtOrigin ? convex->getWorldTransform() : meshPose.inverse() * convex->getWorldTransform();
  const auto* convexShape = static_cast<const btConvexShape*>(convex->getCollisionShape());
  switch (convexShape->getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE:
      FilterTriangles<ShapeKind::Sphere>(*concave, &triangles_, convexShape, inMesh, reach,
                                         triangles_.getAabbMin(), triangles_.getAabbMax());
      break;
    case BOX_SHAPE_PROXYTYPE:
      FilterTriangles<ShapeKind::Box>(*concave, &triangles_, convexShape, inMesh, reach,
                                      triangles_.getAabbMin(), triangles_.getAabbMax());
      break;
    default:
      FilterTriangles<ShapeKind::Other>(*concave, &triangles_, convexShape, inMesh, reach,
                                        triangles_.getAabbMin(), triangles_.getAabbMax());
      break;
  }

  result->refreshContactPoints();
  triangles_.clearWrapperData();
}

btScalar MeshContactAlgorithm::calculateTimeOfImpact(btCollisionObject* body0, btCollisionObject* body1,
                                                     const btDispatcherInfo&, btManifoldResult*) {
  btCollisionObject* convex = swapped_ ? body1 : body0;
  btCollisionObject* mesh = swapped_ ? body0 : body1;
  // Only a body moving farther than its threshold sweeps (Bullet's rule: a blocked sweep slows it).
  const btScalar motion2 =
      (convex->getInterpolationWorldTransform().getOrigin() - convex->getWorldTransform().getOrigin())
          .length2();
  if (motion2 < convex->getCcdSquareMotionThreshold()) return btScalar(1);
  if (!mesh->getCollisionShape()->isConcave()) return btScalar(1);

  const btTransform meshInverse = mesh->getWorldTransform().inverse();
  const btTransform from = meshInverse * convex->getWorldTransform();
  const btTransform to = meshInverse * convex->getInterpolationWorldTransform();
  const btScalar radius = convex->getCcdSweptSphereRadius();
  btVector3 lo = from.getOrigin();
  lo.setMin(to.getOrigin());
  btVector3 hi = from.getOrigin();
  hi.setMax(to.getOrigin());
  lo -= btVector3(radius, radius, radius);
  hi += btVector3(radius, radius, radius);

  SweptSphereCallback sweep(from, to, radius, btScalar(1));
  sweep.hitFraction = convex->getHitFraction();
  static_cast<btConcaveShape*>(mesh->getCollisionShape())->processAllTriangles(&sweep, lo, hi);
  if (sweep.hitFraction < convex->getHitFraction()) {
    convex->setHitFraction(sweep.hitFraction);
    return sweep.hitFraction;
  }
  return btScalar(1);
}

MeshContactAlgorithm* MeshContactAlgorithm::Of(btCollisionAlgorithm* algorithm) {
  return algorithm != nullptr && typeid(*algorithm) == typeid(MeshContactAlgorithm)
             ? static_cast<MeshContactAlgorithm*>(algorithm)
             : nullptr;
}

void MeshContactAlgorithm::getAllContactManifolds(btManifoldArray& manifolds) {
  if (triangles_.m_manifoldPtr != nullptr) manifolds.push_back(triangles_.m_manifoldPtr);
}

btCollisionAlgorithm* MeshContactAlgorithm::CreateFunc::CreateCollisionAlgorithm(
    btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
    const btCollisionObjectWrapper* body1) {
  void* memory = ci.m_dispatcher1->allocateCollisionAlgorithm(static_cast<int>(sizeof(MeshContactAlgorithm)));
  return new (memory) MeshContactAlgorithm(ci, body0, body1, m_swapped);
}

bool RegisterMeshContactAlgorithm(btCollisionDispatcher& dispatcher, btCollisionConfiguration& config,
                                  MeshContactFuncs& funcs) {
  // The dispatcher hands out blocks of the pool's size: a larger algorithm would overrun them.
  const btPoolAllocator* pool = config.getCollisionAlgorithmPool();
  if (pool == nullptr || pool->getElementSize() < static_cast<int>(sizeof(MeshContactAlgorithm)) ||
      pool->getElementSize() < static_cast<int>(sizeof(CompoundMeshAlgorithm)))
    return false;
  for (int convex = 0; convex < CONCAVE_SHAPES_START_HERE; ++convex) {
    if (!btBroadphaseProxy::isConvex(convex)) continue;
    for (int mesh : {int(TRIANGLE_MESH_SHAPE_PROXYTYPE), int(SCALED_TRIANGLE_MESH_SHAPE_PROXYTYPE)}) {
      dispatcher.registerCollisionCreateFunc(convex, mesh, &funcs.convexFirst);
      dispatcher.registerCollisionCreateFunc(mesh, convex, &funcs.meshFirst);
    }
  }
  for (int mesh : {int(TRIANGLE_MESH_SHAPE_PROXYTYPE), int(SCALED_TRIANGLE_MESH_SHAPE_PROXYTYPE)}) {
    dispatcher.registerCollisionCreateFunc(COMPOUND_SHAPE_PROXYTYPE, mesh, &funcs.compoundFirst);
    dispatcher.registerCollisionCreateFunc(mesh, COMPOUND_SHAPE_PROXYTYPE, &funcs.compoundMeshFirst);
  }
  // A compound against a single convex shape (a trigger volume, a crate) takes the same pass: it is
  // Bullet's compound pass with each part's pose and bounds, and the other shape's, worked out once.
  for (int convex = 0; convex < CONCAVE_SHAPES_START_HERE; ++convex) {
    if (!btBroadphaseProxy::isConvex(convex)) continue;
    dispatcher.registerCollisionCreateFunc(COMPOUND_SHAPE_PROXYTYPE, convex, &funcs.compoundFirst);
    dispatcher.registerCollisionCreateFunc(convex, COMPOUND_SHAPE_PROXYTYPE, &funcs.compoundMeshFirst);
  }
  return true;
}

}  // namespace engine::detail
