/*
 * Decides whether a trigger volume overlaps a box or a sphere, and reports the answer through
 * Bullet's contact manifolds. RegisterTriggerOverlapAlgorithm hooks a create function into the
 * dispatcher for each ordering of the two shape types, and that function hands pairs without a
 * trigger to Bullet's own. For a trigger pair, processCollision runs on each dispatch: it empties
 * the pair's manifold, asks ShapesOverlap, and adds one point if the shapes meet. ShapesOverlap
 * picks the test by shape type and keeps no state between calls.
 */
#include "engine/physics/detail/trigger_overlap_algorithm.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/physics/detail/bullet_state.h"
#include "engine/physics/detail/trigger_overlap.h"

namespace engine::detail {

namespace {

// RegisterTriggerOverlapAlgorithm does not read this switch, so its caller has to ask
// TriggerOverlapPassInUse first.
bool passInUse = true;

// Added to the rotation terms of the separating-axis test so that nearly parallel edges (whose
// cross product is nearly zero) never make up a separation that is not there.
constexpr btScalar kParallel = btScalar(1e-6);

bool IsTrigger(const btCollisionObjectWrapper* w) {
  // An object without a link counts as solid, so its pair goes to Bullet's pass unless the other
  // side is a trigger.
  const ObjectLink* link = LinkOf(w->getCollisionObject());
  return link != nullptr && link->trigger;
}

// Two boxes (full extents, as Bullet's box-box pass takes them) by their fifteen separating axes.
bool BoxesOverlap(const btBoxShape& boxA, const btTransform& ta, const btBoxShape& boxB,
                  const btTransform& tb, btScalar& depth, btVector3& normalOnB, btVector3& pointOnB) {
  const btVector3 ea = boxA.getHalfExtentsWithMargin();
  const btVector3 eb = boxB.getHalfExtentsWithMargin();
  const btMatrix3x3& ma = ta.getBasis();
  const btMatrix3x3& mb = tb.getBasis();
  const btVector3 a[3] = {ma.getColumn(0), ma.getColumn(1), ma.getColumn(2)};
  const btVector3 b[3] = {mb.getColumn(0), mb.getColumn(1), mb.getColumn(2)};
  // From A's centre to B's. The signs of its projections decide below which way the normal points.
  const btVector3 d = tb.getOrigin() - ta.getOrigin();
  btScalar r[3][3];
  btScalar abs[3][3];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      r[i][j] = a[i].dot(b[j]);
      // The padding goes into abs alone, so the projected distances made from r stay unpadded
      // while every reach grows slightly.
      abs[i][j] = std::fabs(r[i][j]) + kParallel;
    }
  }
  const btScalar t[3] = {d.dot(a[0]), d.dot(a[1]), d.dot(a[2])};
  btScalar least = BT_LARGE_FLOAT;
  btVector3 axis(0, 1, 0);
  // A's faces.
  for (int i = 0; i < 3; ++i) {
    // B's half-size along this axis is the sum of its extents, each weighted by how far its own
    // axis leans this way. For aligned boxes of half extent 1 with centres 1.5 apart along x,
    // reach is about 2 and gap about 0.5.
    const btScalar reach = ea[i] + eb[0] * abs[i][0] + eb[1] * abs[i][1] + eb[2] * abs[i][2];
    const btScalar gap = reach - std::fabs(t[i]);
    // Written as a negated comparison so that a NaN from a bad transform also ends as no overlap.
    if (!(gap > 0)) return false;
    if (gap < least) {
      least = gap;
      // The normal must point from B towards A, so it runs against the axis when B lies on its
      // positive side.
      axis = t[i] > 0 ? -a[i] : a[i];
    }
  }
  // B's faces.
  for (int j = 0; j < 3; ++j) {
    const btScalar reach = eb[j] + ea[0] * abs[0][j] + ea[1] * abs[1][j] + ea[2] * abs[2][j];
    // Projects d on B's axis from the numbers already at hand: t holds d in A's frame and r turns
    // it into B's.
    const btScalar along = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
    const btScalar gap = reach - std::fabs(along);
    if (!(gap > 0)) return false;
    if (gap < least) {
      least = gap;
      axis = along > 0 ? -b[j] : b[j];
    }
  }
  // Edge against edge: A's axis i crossed with B's axis j.
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3;
    const int i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3;
      const int j2 = (j + 2) % 3;
      const btScalar ra = ea[i1] * abs[i2][j] + ea[i2] * abs[i1][j];
      const btScalar rb = eb[j1] * abs[i][j2] + eb[j2] * abs[i][j1];
      const btScalar along = t[i2] * r[i1][j] - t[i1] * r[i2][j];
      // These axes can only rule an overlap out; depth and normal come from the face axes, since
      // the cross products are not unit length. With aligned boxes and i equal to j, along is 0
      // and ra + rb is nothing but padding: without it, 0 < 0 would fail and overlapping boxes
      // would be reported apart.
      if (!(std::fabs(along) < ra + rb)) return false;
    }
  }
  depth = least;
  normalOnB = axis;
  pointOnB = ta.getOrigin() + btScalar(0.5) * d;
  return true;
}

// A sphere against a box rounded by the box's margin: Bullet's convex pass sees the box so.
bool SphereBoxOverlap(const btSphereShape& sphere, const btTransform& ts, const btBoxShape& box,
                      const btTransform& tb, btScalar& depth, btVector3& normalFromBox, btVector3& point) {
  const btScalar margin = box.getMargin();
  const btVector3 full = box.getHalfExtentsWithMargin();
  // Held at zero because std::clamp below needs its lower bound no greater than its upper one,
  // which a margin larger than the box would break.
  const btVector3 inner(std::max(full.x() - margin, btScalar(0)), std::max(full.y() - margin, btScalar(0)),
                        std::max(full.z() - margin, btScalar(0)));
  const btVector3 p = tb.invXform(ts.getOrigin());
  const btVector3 q(std::clamp(p.x(), -inner.x(), inner.x()), std::clamp(p.y(), -inner.y(), inner.y()),
                    std::clamp(p.z(), -inner.z(), inner.z()));
  const btScalar reach = sphere.getRadius() + margin;
  const btVector3 off = p - q;
  const btScalar d2 = off.length2();
  // Compares squares, so separated pairs need no square root. Shapes that just touch do not
  // overlap.
  if (!(d2 < reach * reach)) return false;
  btVector3 local;
  if (d2 > btScalar(0)) {
    const btScalar dist = std::sqrt(d2);
    // With half extent 1, margin 0.04 and a sphere of radius 0.5 centred at x = 1.4, q.x is 0.96,
    // dist 0.44 and reach 0.54, so depth is 0.10.
    depth = reach - dist;
    local = off / dist;
  } else {
    // The centre inside the inner box: out through the nearest face.
    int face = 0;
    btScalar room = inner.x() - std::fabs(p.x());
    for (int i = 1; i < 3; ++i) {
      const btScalar r = inner[i] - std::fabs(p[i]);
      if (r < room) {
        room = r;
        face = i;
      }
    }
    // The sphere must first bring its centre out to the inner face, then clear the full reach. In
    // the same box, a centre at x = 0.9 has room 0.06, giving a depth of 0.60.
    depth = reach + room;
    local = btVector3(0, 0, 0);
    local[face] = p[face] < 0 ? btScalar(-1) : btScalar(1);
  }
  normalFromBox = tb.getBasis() * local;
  point = tb * q + normalFromBox * margin;
  return true;
}

}  // namespace

bool ShapesOverlap(const btCollisionShape& a, const btTransform& ta, const btCollisionShape& b,
                   const btTransform& tb, bool& handled, btScalar& depth, btVector3& normalOnB,
                   btVector3& pointOnB) {
  handled = true;
  const int kindA = a.getShapeType();
  const int kindB = b.getShapeType();
  if (kindA == BOX_SHAPE_PROXYTYPE && kindB == BOX_SHAPE_PROXYTYPE)
    return BoxesOverlap(static_cast<const btBoxShape&>(a), ta, static_cast<const btBoxShape&>(b), tb, depth,
                        normalOnB, pointOnB);
  if (kindA == SPHERE_SHAPE_PROXYTYPE && kindB == BOX_SHAPE_PROXYTYPE)
    return SphereBoxOverlap(static_cast<const btSphereShape&>(a), ta, static_cast<const btBoxShape&>(b), tb,
                            depth, normalOnB, pointOnB);
  if (kindA == BOX_SHAPE_PROXYTYPE && kindB == SPHERE_SHAPE_PROXYTYPE) {
    btVector3 fromBox;
    btVector3 onBox;
    if (!SphereBoxOverlap(static_cast<const btSphereShape&>(b), tb, static_cast<const btBoxShape&>(a), ta,
                          depth, fromBox, onBox))
      return false;
    // Here the box is a and the sphere is b, so the normal is turned round to point from b to a,
    // and the point is taken on the sphere, on its side facing the box.
    normalOnB = -fromBox;
    pointOnB = tb.getOrigin() - fromBox * static_cast<const btSphereShape&>(b).getRadius();
    return true;
  }
  if (kindA == SPHERE_SHAPE_PROXYTYPE && kindB == SPHERE_SHAPE_PROXYTYPE) {
    const btScalar ra = static_cast<const btSphereShape&>(a).getRadius();
    const btScalar rb = static_cast<const btSphereShape&>(b).getRadius();
    const btVector3 d = ta.getOrigin() - tb.getOrigin();
    const btScalar len = d.length();
    if (!(len < ra + rb)) return false;
    depth = ra + rb - len;
    // Coincident centres give no direction and would divide by zero, so a fixed axis stands in.
    normalOnB = len > SIMD_EPSILON ? d / len : btVector3(1, 0, 0);
    pointOnB = tb.getOrigin() + normalOnB * rb;
    return true;
  }
  handled = false;
  return false;
}

// ---- the pass ------------------------------------------------------------------------------------

TriggerOverlapAlgorithm::TriggerOverlapAlgorithm(const btCollisionAlgorithmConstructionInfo& ci)
    : btCollisionAlgorithm(ci) {}

TriggerOverlapAlgorithm::~TriggerOverlapAlgorithm() {
  // The manifold came from the dispatcher, so it goes back there when the pair's algorithm is
  // destroyed.
  if (manifold_ != nullptr) m_dispatcher->releaseManifold(manifold_);
}

void TriggerOverlapAlgorithm::processCollision(const btCollisionObjectWrapper* body0,
                                               const btCollisionObjectWrapper* body1,
                                               const btDispatcherInfo& /*info*/, btManifoldResult* result) {
  if (manifold_ == nullptr)
    manifold_ = m_dispatcher->getNewManifold(body0->getCollisionObject(), body1->getCollisionObject());
  // Must come before addContactPoint, which writes into whichever manifold the result holds.
  result->setPersistentManifold(manifold_);
  // Only this step's answer counts: no point is carried over from the last.
  manifold_->clearManifold();
  bool handled = false;
  btScalar depth = 0;
  btVector3 normal(0, 1, 0);
  btVector3 point(0, 0, 0);
  // The depth is negated because Bullet counts penetration as negative distance. An unhandled pair
  // returns false too, leaving the manifold empty.
  if (ShapesOverlap(*body0->getCollisionShape(), body0->getWorldTransform(), *body1->getCollisionShape(),
                    body1->getWorldTransform(), handled, depth, normal, point))
    result->addContactPoint(normal, point, -depth);
}

btScalar TriggerOverlapAlgorithm::calculateTimeOfImpact(btCollisionObject* /*body0*/,
                                                        btCollisionObject* /*body1*/,
                                                        const btDispatcherInfo& /*info*/,
                                                        btManifoldResult* /*result*/) {
  // One means the whole step passes without an impact, so this pass never shortens a motion.
  return btScalar(1);
}

void TriggerOverlapAlgorithm::getAllContactManifolds(btManifoldArray& manifolds) {
  if (manifold_ != nullptr) manifolds.push_back(manifold_);
}

// The trigger flag is read only here, when the pair's algorithm is made. Bullet keeps that
// algorithm with the pair, so changing the flag later does not switch passes for a pair that
// already has one.
btCollisionAlgorithm* TriggerOverlapAlgorithm::CreateFunc::CreateCollisionAlgorithm(
    btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
    const btCollisionObjectWrapper* body1) {
  // A manifold shared with a parent pass is Bullet's way of nesting: left to Bullet's own passes.
  if (ci.m_manifold != nullptr || !(IsTrigger(body0) || IsTrigger(body1)))
    return fallback->CreateCollisionAlgorithm(ci, body0, body1);
  // The memory is the dispatcher's, hence the placement new: Bullet runs the destructor and frees
  // the block itself.
  void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(TriggerOverlapAlgorithm));
  return new (mem) TriggerOverlapAlgorithm(ci);
}

void UseTriggerOverlapPass(bool on) {
  passInUse = on;
}

bool TriggerOverlapPassInUse() {
  return passInUse;
}

bool RegisterTriggerOverlapAlgorithm(btCollisionDispatcher& dispatcher, btCollisionConfiguration& config,
                                     TriggerOverlapFuncs& funcs) {
  // The dispatcher hands out blocks of the pool's size: a larger algorithm would overrun them.
  const btPoolAllocator* pool = config.getCollisionAlgorithmPool();
  if (pool == nullptr || pool->getElementSize() < static_cast<int>(sizeof(TriggerOverlapAlgorithm)))
    return false;
  const struct {
    int a;
    int b;
    TriggerOverlapAlgorithm::CreateFunc* func;
  } routes[] = {{BOX_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &funcs.boxBox},
                {BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, &funcs.boxSphere},
                {SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &funcs.sphereBox},
                {SPHERE_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, &funcs.sphereSphere}};
  // All fallbacks are gathered before anything is registered, so a missing one returns false with
  // the dispatcher untouched. They come from the configuration rather than the dispatcher, so
  // registering again cannot make this pass its own fallback.
  for (const auto& route : routes) {
    route.func->fallback = config.getCollisionAlgorithmCreateFunc(route.a, route.b);
    if (route.func->fallback == nullptr) return false;
  }
  for (const auto& route : routes) dispatcher.registerCollisionCreateFunc(route.a, route.b, route.func);
  return true;
}

}  // namespace engine::detail
