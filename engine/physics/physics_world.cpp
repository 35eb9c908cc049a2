#include "engine/physics/physics_world.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/detail/bullet_allocator.h"
#include "engine/physics/detail/grid_mesh_shape.h"
#include "engine/physics/detail/mesh_contact.h"
#include "engine/physics/detail/ray_leaf_cache.h"
#include "engine/physics/detail/trigger_overlap.h"
#include "engine/physics/detail/world_impl.h"
#include "engine/physics/ragdoll.h"

namespace engine {

namespace {
bool Finite(const Vector3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
}  // namespace

namespace detail {

WorldImpl* PhysicsAccess::Impl(const PhysicsWorld& w) {
  return w.impl_.get();
}

void CheckBulletBuild() {
  // Headers and library from different builds (float / double) link cleanly and then misbehave:
  // a box's bounds computed inside the library give it away.
  static const bool ok = [] {
    btBoxShape box(btVector3(1.0f, 2.0f, 3.0f));
    btVector3 lo;
    btVector3 hi;
    box.getAabb(btTransform::getIdentity(), lo, hi);
    const bool good = std::fabs(hi.x() - 1.0f) < 1e-3f && std::fabs(hi.y() - 2.0f) < 1e-3f &&
                      std::fabs(hi.z() - 3.0f) < 1e-3f && std::fabs(lo.z() + 3.0f) < 1e-3f;
    if (!good)
      Log::Error(
          "Physics: the Bullet library is not the float build the engine was compiled against; "
          "simulation results are not to be trusted");
    return good;
  }();
  (void)ok;
}

namespace {

// Layer filter between the shapes of a body and what they meet (the broadphase only sees whole bodies).
bool ChildPairFilter(const btCollisionShape* a, const btCollisionShape* b) {
  const auto* ca = static_cast<const Collider*>(a->getUserPointer());
  const auto* cb = static_cast<const Collider*>(b->getUserPointer());
  if (ca == nullptr || cb == nullptr) return true;
  const ColliderState* sa = PhysicsAccess::State(*ca);
  const ColliderState* sb = PhysicsAccess::State(*cb);
  const PhysicsWorld* w = PhysicsAccess::World(*ca);
  if (sa == nullptr || sb == nullptr || w == nullptr) return true;
  return PhysicsAccess::Impl(*w)->LayersCollide(sa->layer, sb->layer);
}

bool IsMeshTriangle(const btCollisionObjectWrapper* w) {
  return w->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE &&
         MeshShapeOf(w->getCollisionObject()->getCollisionShape()) != nullptr;
}

// Contacts on a road mesh take the triangle's own normal near inner edges, so bodies slide across
// the seams between triangles instead of catching on them.
bool AdjustEdgeContact(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int partId0, int index0,
                       const btCollisionObjectWrapper* w1, int partId1, int index1) {
  if (IsMeshTriangle(w1)) {
    btAdjustInternalEdgeContacts(cp, w1, w0, partId1, index1);
  } else if (IsMeshTriangle(w0)) {
    // Bullet's helper expects the mesh as the point's B side: swap sides around the call.
    btManifoldPoint swapped = cp;
    swapped.m_localPointB = cp.m_localPointA;
    swapped.m_positionWorldOnB = cp.m_positionWorldOnA;
    swapped.m_positionWorldOnA = cp.m_positionWorldOnB;
    swapped.m_normalWorldOnB = -cp.m_normalWorldOnB;
    btAdjustInternalEdgeContacts(swapped, w0, w1, partId0, index0);
    cp.m_normalWorldOnB = -swapped.m_normalWorldOnB;
    cp.m_positionWorldOnA = swapped.m_positionWorldOnB;
    cp.m_localPointA = swapped.m_localPointB;
  }
  return false;
}

void InstallCallbacks() {
  gCompoundChildShapePairCallback = ChildPairFilter;
  gCompoundCompoundChildShapePairCallback = ChildPairFilter;
  gContactAddedCallback = AdjustEdgeContact;
}

// The closest hit that passes the layer mask, the trigger rule and the excluded body.
struct RayCallback final : btCollisionWorld::RayResultCallback {
  std::uint32_t mask = 0;
  bool hitTriggers = true;
  const Rigidbody* exclude = nullptr;
  Collider* collider = nullptr;
  btVector3 normal{0, 1, 0};

  bool needsCollision(btBroadphaseProxy* proxy) const override { return Wanted(proxy); }

  bool Wanted(const btBroadphaseProxy* proxy) const {
    const ObjectLink* link = LinkOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    if (link == nullptr) return false;
    if (exclude != nullptr && link->body == exclude) return false;
    if (link->trigger && !hitTriggers) return false;
    return (link->layers & mask) != 0;
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    const int index = r.m_localShapeInfo != nullptr ? r.m_localShapeInfo->m_triangleIndex : -1;
    Collider* c = ColliderOf(r.m_collisionObject, index);
    if (c == nullptr) return m_closestHitFraction;
    const ColliderState* s = PhysicsAccess::State(*c);
    if (s == nullptr || ((1u << (s->layer & 31)) & mask) == 0) return m_closestHitFraction;
    if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    collider = c;
    normal = normalInWorldSpace ? r.m_hitNormalLocal
                                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    return r.m_hitFraction;
  }

  // btCollisionWorld::rayTest's query, cheaper: the broadphase's two trees (moving, then resting
  // objects) are walked depth first in Bullet's order, but an inner node is tested box against the
  // ray's box instead of with the ray-box test, and a leaf meets Bullet's own ray-box test, so the
  // same objects get the same exact ray tests in the same order and the hit is the same to the
  // bit. A road in pieces puts hundreds of leaves in the resting tree and every wheel asks each
  // step: with a cache, the resting tree's leaves come from the cache's list while it holds.
  // False when a tree is deeper than the fixed stack: the caller then asks Bullet instead.
  bool Cast(const btDbvtBroadphase& broadphase, const btVector3& from, const btVector3& to,
            RayLeafCache* cache) {
    btVector3 dir = to - from;
    dir.normalize();
    const btVector3 inverse(dir[0] == 0.0f ? btScalar(BT_LARGE_FLOAT) : 1.0f / dir[0],
                            dir[1] == 0.0f ? btScalar(BT_LARGE_FLOAT) : 1.0f / dir[1],
                            dir[2] == 0.0f ? btScalar(BT_LARGE_FLOAT) : 1.0f / dir[2]);
    ray_.from = from;
    ray_.to = to;
    ray_.set.inverse = inverse;
    ray_.set.sign[0] = inverse[0] < 0.0f;
    ray_.set.sign[1] = inverse[1] < 0.0f;
    ray_.set.sign[2] = inverse[2] < 0.0f;
    ray_.set.lambdaMax = dir.dot(to - from);
    btVector3 lo = from;
    btVector3 hi = from;
    lo.setMin(to);
    hi.setMax(to);
    const btDbvtVolume box = btDbvtVolume::FromMM(lo, hi);
    ray_.fromTransform = btTransform(btMatrix3x3::getIdentity(), from);
    ray_.toTransform = btTransform(btMatrix3x3::getIdentity(), to);
    if (!Walk(broadphase.m_sets[0], box)) return false;
    if (cache != nullptr && !Holds(*cache, broadphase, box)) List(*cache, broadphase, box);
    if (cache == nullptr || cache->broadphase == nullptr || cache->count < 0)
      return Walk(broadphase.m_sets[1], box);
    for (int i = 0; i < cache->count; ++i) {
      const auto* leaf = static_cast<const btDbvtNode*>(cache->leaves[i]);
      if (!Intersect(leaf->volume, box)) continue;
      bool atOrigin = false;
      if (!Quiet(*cache, i, leaf, box, atOrigin)) Leaf(leaf, atOrigin);
    }
    return true;
  }

 private:
  struct Ray {
    btVector3 from;
    btVector3 to;
    MeshGrid::Ray set;  // the ray-box test's inputs
    btTransform fromTransform;
    btTransform toTransform;
  };
  Ray ray_;
  static constexpr int kStack = 128;

  // Depth first, the second child's subtree before the first's, as Bullet's walk goes: `visit`
  // sees each leaf meeting `box` in that order. False (some leaves unseen) when the tree is
  // deeper than the stack.
  template <class Visit>
  static bool EachLeaf(const btDbvt& tree, const btDbvtVolume& box, const Visit& visit) {
    if (tree.m_root == nullptr || !Intersect(tree.m_root->volume, box)) return true;
    const btDbvtNode* stack[kStack];
    int depth = 0;
    stack[depth++] = tree.m_root;
    do {
      // Only nodes meeting the box go on the stack, in the order they would be taken off.
      const btDbvtNode* node = stack[--depth];
      if (node->isinternal()) {
        if (depth + 2 > kStack) return false;
        if (Intersect(node->childs[0]->volume, box)) stack[depth++] = node->childs[0];
        if (Intersect(node->childs[1]->volume, box)) stack[depth++] = node->childs[1];
        continue;
      }
      visit(node);
    } while (depth > 0);
    return true;
  }

  bool Walk(const btDbvt& tree, const btDbvtVolume& box) {
    return EachLeaf(tree, box, [this](const btDbvtNode* leaf) { Leaf(leaf); });
  }

  // A leaf the ray's box meets: Bullet's ray-box test, then the object's own ray test. The
  // filters only read, so the cheap ones go first (the wheel's own body is met every time).
  // `atOrigin`: the leaf's object is a grid mesh already found standing exactly at the origin
  // unturned (else that is asked here).
  void Leaf(const btDbvtNode* node, bool atOrigin = false) {
    // Bullet tests nothing more once a hit lies on the ray's start.
    if (m_closestHitFraction == 0.0f) return;
    const auto* proxy = static_cast<const btBroadphaseProxy*>(node->data);
    auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (!Wanted(object->getBroadphaseHandle())) return;
    const btVector3 bounds[2] = {node->volume.Mins(), node->volume.Maxs()};
    btScalar tmin = 1.0f;
    if (!btRayAabb2(ray_.from, ray_.set.inverse, ray_.set.sign, bounds, tmin, 0.0f, ray_.set.lambdaMax))
      return;
    // A mesh's triangles come from its grid rather than a walk of its tree (the same ones).
    if (GridMeshShape* mesh = GridMeshShape::Of(object->getCollisionShape())) {
      // At the origin the mesh's ray set-up is this one (MeshGrid::SetUpRay normalizes as this
      // does) unless the ray is too short to normalize or not finite: both leave its length along
      // the direction below the bound (NaN when not finite).
      if ((atOrigin || AtOrigin(object->getWorldTransform())) &&
          ray_.set.lambdaMax >= btScalar(2) * SIMD_EPSILON) {
        mesh->RayTestAtOrigin(ray_.from, ray_.to, ray_.set, object, object->getWorldTransform(), *this);
      } else {
        mesh->RayTest(ray_.fromTransform, ray_.toTransform, object, object->getWorldTransform(), *this);
      }
    } else
      btCollisionWorld::rayTestSingle(ray_.fromTransform, ray_.toTransform, object,
                                      object->getCollisionShape(), object->getWorldTransform(), *this);
  }

  // Whether a listed leaf is a mesh whose ray test of this ray reports no triangle, so leaving it
  // out changes nothing. At the origin unturned, a mesh's frame is the world's to the bit (the
  // inverse pose multiplies by one and zero and adds zero; only a zero's sign can change, and that
  // quantizes the same). A ray inside a finite box in which no leaf of the mesh's grid has its
  // quantized box meets none either (quantizing keeps order), so its ray test gathers nothing.
  // `atOrigin` is set when the leaf is that mesh at the origin, quiet or not.
  static bool Quiet(RayLeafCache& cache, int i, const btDbvtNode* leaf, const btDbvtVolume& box,
                    bool& atOrigin) {
    const auto* mesh = static_cast<const GridMeshShape*>(cache.meshes[i]);
    if (mesh == nullptr) return false;
    const auto* object = static_cast<const btCollisionObject*>(
        static_cast<const btBroadphaseProxy*>(leaf->data)->m_clientObject);
    if (object->getCollisionShape() != mesh || &mesh->grid() != cache.grids[i] ||
        !AtOrigin(object->getWorldTransform()))
      return false;
    atOrigin = true;
    const btVector3& lo = box.Mins();
    const btVector3& hi = box.Maxs();
    float* qlo = cache.quietLo[i];
    float* qhi = cache.quietHi[i];
    if (!cache.checked[i] || !(qlo[0] <= lo.x() && qlo[1] <= lo.y() && qlo[2] <= lo.z() && qhi[0] >= hi.x() &&
                               qhi[1] >= hi.y() && qhi[2] >= hi.z())) {
      const btVector3 margin(RayLeafCache::kQuietMargin, RayLeafCache::kQuietMargin,
                             RayLeafCache::kQuietMargin);
      const btVector3 wideLo = lo - margin;
      const btVector3 wideHi = hi + margin;
      for (int a = 0; a < 3; ++a) {
        qlo[a] = wideLo[a];
        qhi[a] = wideHi[a];
      }
      const bool finite = std::isfinite(wideLo.x()) && std::isfinite(wideLo.y()) &&
                          std::isfinite(wideLo.z()) && std::isfinite(wideHi.x()) &&
                          std::isfinite(wideHi.y()) && std::isfinite(wideHi.z());
      cache.checked[i] = finite;
      cache.quiet[i] = finite && mesh->grid().ready() && !mesh->grid().AnyWithin(wideLo, wideHi);
      if (!finite) return false;
      if (!cache.quiet[i]) {
        // Triangles near: asked again only once the list is made anew (the ground under a wheel
        // stays near it).
        for (int a = 0; a < 3; ++a) {
          qlo[a] = cache.lo[a];
          qhi[a] = cache.hi[a];
        }
      }
    }
    return cache.quiet[i];
  }

  static bool AtOrigin(const btTransform& pose) {
    const btMatrix3x3& b = pose.getBasis();
    const btVector3& o = pose.getOrigin();
    return b[0].x() == 1.0f && b[0].y() == 0.0f && b[0].z() == 0.0f && b[1].x() == 0.0f && b[1].y() == 1.0f &&
           b[1].z() == 0.0f && b[2].x() == 0.0f && b[2].y() == 0.0f && b[2].z() == 1.0f && o.x() == 0.0f &&
           o.y() == 0.0f && o.z() == 0.0f;
  }

  // Whether the cache's list is the resting tree's leaves for `box` in walk order. The resting
  // tree changes only by leaves leaving it (its leaf count drops), by leaves joining it in the
  // broadphase's step (which sets the count of leaves still to be re-sorted to the tree's count)
  // and by that re-sorting, one pass per leaf at a time (each pass counted in the tree's pass
  // count). With nothing left to re-sort when listed and now, and the same leaf and pass counts,
  // nothing changed: leaves that joined would have left a re-sort to do, or been re-sorted. Lists
  // older than a million broadphase steps are made anew, long before the pass count could wrap.
  static bool Holds(const RayLeafCache& cache, const btDbvtBroadphase& broadphase, const btDbvtVolume& box) {
    const btDbvt& tree = broadphase.m_sets[1];
    return cache.broadphase == &broadphase && broadphase.m_fixedleft == 0 &&
           cache.treeLeaves == tree.m_leaves && cache.treePasses == tree.m_opath &&
           static_cast<unsigned>(broadphase.m_pid) - cache.treeSteps < (1u << 20) &&
           cache.lo[0] <= box.Mins().x() && cache.lo[1] <= box.Mins().y() && cache.lo[2] <= box.Mins().z() &&
           cache.hi[0] >= box.Maxs().x() && cache.hi[1] >= box.Maxs().y() && cache.hi[2] >= box.Maxs().z();
  }

  // Lists the resting tree's leaves meeting `box` grown by the cache's margin; nothing listed
  // (the cache's broadphase cleared) while the tree still has re-sorting to do.
  static void List(RayLeafCache& cache, const btDbvtBroadphase& broadphase, const btDbvtVolume& box) {
    cache.Clear();
    const btDbvt& tree = broadphase.m_sets[1];
    if (broadphase.m_fixedleft != 0) return;
    const btVector3 margin(RayLeafCache::kMargin, RayLeafCache::kMargin, RayLeafCache::kMargin);
    const btDbvtVolume wide = btDbvtVolume::FromMM(box.Mins() - margin, box.Maxs() + margin);
    int count = 0;
    const bool whole = EachLeaf(tree, wide, [&](const btDbvtNode* leaf) {
      if (count < RayLeafCache::kCapacity) {
        cache.leaves[count] = leaf;
        const auto* object = static_cast<const btCollisionObject*>(
            static_cast<const btBroadphaseProxy*>(leaf->data)->m_clientObject);
        const GridMeshShape* mesh = GridMeshShape::Of(object->getCollisionShape());
        cache.meshes[count] = mesh;
        cache.grids[count] = mesh != nullptr ? &mesh->grid() : nullptr;
        cache.checked[count] = false;
      }
      ++count;
    });
    if (!whole) return;
    cache.count = count <= RayLeafCache::kCapacity ? count : -1;
    for (int a = 0; a < 3; ++a) {
      cache.lo[a] = wide.Mins()[a];
      cache.hi[a] = wide.Maxs()[a];
    }
    cache.treeLeaves = tree.m_leaves;
    cache.treePasses = tree.m_opath;
    cache.treeSteps = static_cast<unsigned>(broadphase.m_pid);
    cache.broadphase = &broadphase;
  }
};

constexpr float kMaxRayLength = 10000.0f;

// Bullet's pair cache has no reserve that also sizes its hash table, and the dispatcher none for
// its manifold list: both are grown once here by adding and removing placeholders (no filter is
// set yet, and placeholder pairs have no algorithm to free).
void PresizePairs(btDiscreteDynamicsWorld& world, btCollisionDispatcher& dispatcher, int pairs) {
  pairs = std::max(pairs, 16);
  std::vector<btBroadphaseProxy> proxies(static_cast<std::size_t>(pairs) + 1);
  for (std::size_t i = 0; i < proxies.size(); ++i) {
    proxies[i].m_uniqueId = static_cast<int>(i) + 1;
    proxies[i].m_collisionFilterGroup = -1;
    proxies[i].m_collisionFilterMask = -1;
  }
  btOverlappingPairCache& cache = *world.getPairCache();
  for (std::size_t i = 1; i < proxies.size(); ++i) cache.addOverlappingPair(&proxies[0], &proxies[i]);
  for (std::size_t i = 1; i < proxies.size(); ++i)
    cache.removeOverlappingPair(&proxies[0], &proxies[i], &dispatcher);

  btSphereShape ball(0.5f);
  btCollisionObject placeholder;
  placeholder.setCollisionShape(&ball);
  std::vector<btPersistentManifold*> manifolds;
  manifolds.reserve(static_cast<std::size_t>(pairs));
  for (int i = 0; i < pairs; ++i) manifolds.push_back(dispatcher.getNewManifold(&placeholder, &placeholder));
  for (auto it = manifolds.rbegin(); it != manifolds.rend(); ++it) dispatcher.releaseManifold(*it);
}

std::vector<PhysicsWorld*>& Worlds() {
  static std::vector<PhysicsWorld*> worlds;
  return worlds;
}

template <class T>
void EraseFrom(std::vector<T*>& v, const T* item) {
  v.erase(std::remove(v.begin(), v.end(), item), v.end());
}

}  // namespace
}  // namespace detail

// ---- lifetime ------------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Runtime& runtime, PhysicsSettings settings)
    : runtime_(runtime), impl_(std::make_unique<detail::WorldImpl>()) {
  detail::CheckBulletBuild();
  detail::InstallCallbacks();
  detail::WorldImpl& w = *impl_;
  if (detail::MeshContactPassInUse() &&
      !detail::RegisterMeshContactAlgorithm(w.dispatcher, w.config, w.meshContact))
    Log::Warning("Physics: the mesh contact pass does not fit Bullet's algorithm pool; using Bullet's own");
  if (detail::TriggerOverlapPassInUse() &&
      !detail::RegisterTriggerOverlapAlgorithm(w.dispatcher, w.config, w.triggerOverlap))
    Log::Warning(
        "Physics: the trigger overlap pass does not fit Bullet's algorithm pool; using Bullet's own");
  w.matrix.fill(0xffffffffu);
  detail::ReserveBulletPool(settings.allocatorBytesPerSize);
  w.poolBytesPerSize = settings.allocatorBytesPerSize;
  detail::PresizePairs(w.world, w.dispatcher, settings.broadphasePairCapacity);
  w.solver.Reserve(256, settings.solverContactCapacity, 512);
  w.world.getPairCache()->setOverlapFilterCallback(&w.filter);
  w.world.setGravity(detail::ToBt(Finite(settings.gravity) ? settings.gravity : Vector3(0.0f, -9.81f, 0.0f)));
  // Fixed solver settings and one thread: the same inputs give the same run.
  btContactSolverInfo& solver = w.world.getSolverInfo();
  solver.m_numIterations = std::max(1, settings.solverIterations);
  solver.m_solverMode = SOLVER_USE_WARMSTARTING | SOLVER_SIMD;
  // Static geometry's bounds are refreshed when it moves, not every step.
  w.world.setForceUpdateAllAabbs(false);
  w.contacts.Reserve(settings.contactCapacity, settings.pairCapacity);
  w.bodies.reserve(64);
  w.colliders.reserve(256);
  w.wheels.reserve(32);
  w.standalone.reserve(256);
  w.joints.reserve(64);
  w.ragdolls.reserve(16);

  runtime_.AddSystem(this);
  detail::Worlds().push_back(this);

  // Components already enabled before the world existed join now.
  for (const auto& go : runtime_.objects()) {
    for (const auto& comp : go->components()) {
      if (!comp->isActiveAndEnabled()) continue;
      if (auto* rb = dynamic_cast<Rigidbody*>(comp.get())) AddBody(*rb);
      if (auto* col = dynamic_cast<Collider*>(comp.get())) AddCollider(*col);
      if (auto* wheel = dynamic_cast<WheelCollider*>(comp.get())) AddWheel(*wheel);
      if (auto* ragdoll = dynamic_cast<Ragdoll*>(comp.get())) AddRagdoll(*ragdoll);
    }
  }
}

PhysicsWorld::~PhysicsWorld() {
  runtime_.RemoveSystem(this);
  detail::WorldImpl& w = *impl_;
  // Joints hold constraints on the bodies below: they let go first.
  for (detail::JointHook* j : w.joints) j->OnWorldClosing();
  w.joints.clear();
  for (Ragdoll* r : w.ragdolls) r->world_ = nullptr;
  w.ragdolls.clear();
  // Components outlive the world: they keep their settings and lose their Bullet side.
  for (Collider* c : w.colliders) {
    Unplace(*c);
    c->state_.reset();
    c->world_ = nullptr;
  }
  for (Rigidbody* rb : w.bodies) {
    if (rb->state_ != nullptr && rb->state_->inWorld) {
      rb->velocity_ = rb->velocity();
      rb->angularVelocity_ = rb->angularVelocity();
      w.world.removeRigidBody(rb->state_->body.get());
    }
    rb->state_.reset();
    rb->world_ = nullptr;
  }
  for (WheelCollider* wheel : w.wheels) {
    wheel->world_ = nullptr;
    wheel->body_ = nullptr;
  }
  w.contacts.Clear();
  detail::EraseFrom(detail::Worlds(), this);
}

PhysicsWorld* PhysicsWorld::Current() {
  return detail::Worlds().empty() ? nullptr : detail::Worlds().back();
}

PhysicsWorld* PhysicsWorld::For(const Runtime& runtime) {
  auto& worlds = detail::Worlds();
  for (auto it = worlds.rbegin(); it != worlds.rend(); ++it)
    if (&(*it)->runtime_ == &runtime) return *it;
  return nullptr;
}

// ---- settings --------------------------------------------------------------------------------------

Vector3 PhysicsWorld::gravity() const {
  return detail::FromBt(impl_->world.getGravity());
}

void PhysicsWorld::SetGravity(const Vector3& g) {
  if (!Finite(g)) return;
  impl_->world.setGravity(detail::ToBt(g));
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a > 31 || b < 0 || b > 31) {
    Log::Error("Physics.IgnoreLayerCollision: layers must be 0..31, got " + std::to_string(a) + " and " +
               std::to_string(b));
    return;
  }
  auto& m = impl_->matrix;
  const std::uint32_t before = m[static_cast<std::size_t>(a)];
  if (ignore) {
    m[static_cast<std::size_t>(a)] &= ~(1u << b);
    m[static_cast<std::size_t>(b)] &= ~(1u << a);
  } else {
    m[static_cast<std::size_t>(a)] |= 1u << b;
    m[static_cast<std::size_t>(b)] |= 1u << a;
  }
  if (m[static_cast<std::size_t>(a)] == before) return;
  // Bullet filters pairs when they form: re-place everything so the new rule applies to all.
  for (Collider* c : impl_->colliders) Unplace(*c);
  attachDirty_ = true;
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return !impl_->LayersCollide(a, b);
}

std::uint32_t PhysicsWorld::LayerCollisionMask(int layer) const {
  return impl_->Row(std::clamp(layer, 0, 31));
}

// ---- registration ----------------------------------------------------------------------------------

void PhysicsWorld::AddBody(Rigidbody& body) {
  if (body.world_ == this) return;
  body.world_ = this;
  body.state_ = std::make_unique<detail::BodyState>();
  body.state_->serial = impl_->nextSerial++;
  // A motorbike body, a rider's parts: a handful of colliders each, placed and unplaced mid-race
  // (a crash, a re-entry), so the list never grows then.
  body.state_->children.reserve(8);
  impl_->bodies.push_back(&body);
  impl_->poolTopUp = true;
  attachDirty_ = true;
}

void PhysicsWorld::RemoveBody(Rigidbody& body) {
  if (body.world_ != this) return;
  if (body.state_->body != nullptr) {
    body.velocity_ = body.velocity();
    body.angularVelocity_ = body.angularVelocity();
  }
  DropBody(body);
  detail::EraseFrom(impl_->bodies, &body);
  body.state_.reset();
  body.world_ = nullptr;
  attachDirty_ = true;
}

void PhysicsWorld::AddCollider(Collider& collider) {
  if (collider.world_ == this) return;
  collider.world_ = this;
  collider.state_ = std::make_unique<detail::ColliderState>();
  collider.state_->serial = impl_->nextSerial++;
  collider.state_->layer = collider.gameObject().layer();
  collider.state_->watch.owner = &collider;
  impl_->journal.Watch(collider.state_->watch, collider.transform());
  impl_->colliders.push_back(&collider);
  if (impl_->noted.capacity() < impl_->colliders.size()) impl_->noted.reserve(impl_->colliders.capacity());
  impl_->poolTopUp = true;
  attachDirty_ = true;
}

void PhysicsWorld::RemoveCollider(Collider& collider) {
  if (collider.world_ != this) return;
  Unplace(collider);
  impl_->contacts.RemoveCollider(collider);
  detail::EraseFrom(impl_->colliders, &collider);
  collider.state_.reset();
  collider.world_ = nullptr;
  attachDirty_ = true;
}

void PhysicsWorld::AddWheel(WheelCollider& wheel) {
  if (wheel.world_ == this) return;
  wheel.world_ = this;
  impl_->wheels.push_back(&wheel);
  attachDirty_ = true;
}

void PhysicsWorld::RemoveWheel(WheelCollider& wheel) {
  if (wheel.world_ != this) return;
  detail::EraseFrom(impl_->wheels, &wheel);
  wheel.world_ = nullptr;
  wheel.body_ = nullptr;
}

void PhysicsWorld::AddRagdoll(Ragdoll& ragdoll) {
  if (ragdoll.world_ == this) return;
  ragdoll.world_ = this;
  impl_->ragdolls.push_back(&ragdoll);
  attachDirty_ = true;
}

void PhysicsWorld::RemoveRagdoll(Ragdoll& ragdoll) {
  if (ragdoll.world_ != this) return;
  detail::EraseFrom(impl_->ragdolls, &ragdoll);
  ragdoll.world_ = nullptr;
  attachDirty_ = true;  // its parts, if posed, come back in as plain kinematic bodies
}

void PhysicsWorld::Forget(Ragdoll& ragdoll) {
  RemoveRagdoll(ragdoll);
}

void PhysicsWorld::Forget(Collider& collider) {
  if (collider.world_ != this) return;
  // The destructor runs: its object may be half gone, so nothing here reads the tree.
  Unplace(collider);
  impl_->contacts.Forget(collider);
  detail::EraseFrom(impl_->colliders, &collider);
  collider.state_.reset();
  collider.world_ = nullptr;
}

void PhysicsWorld::Forget(Rigidbody& body) {
  if (body.world_ != this) return;
  DropBody(body);
  detail::EraseFrom(impl_->bodies, &body);
  body.state_.reset();
  body.world_ = nullptr;
  attachDirty_ = true;
}

void PhysicsWorld::Forget(WheelCollider& wheel) {
  RemoveWheel(wheel);
}

void PhysicsWorld::OnComponentDestroyed(Component& c) {
  if (auto* collider = dynamic_cast<Collider*>(&c)) impl_->contacts.FlushExitsOf(*collider);
}

Rigidbody* PhysicsWorld::FindBody(const Component& c) const {
  for (const Transform* t = &c.transform(); t != nullptr; t = t->parent()) {
    Rigidbody* rb = t->gameObject().GetComponent<Rigidbody>();
    if (rb != nullptr && rb->world_ == this && rb->state_ != nullptr) return rb;
  }
  return nullptr;
}

// ---- the step ----------------------------------------------------------------------------------------

void PhysicsWorld::SyncTransforms() {
  DetectChanges();
  Resolve();
  PushPoses();
}

void PhysicsWorld::PhysicsStep(float dt) {
  if (!(dt > 0.0f) || !std::isfinite(dt)) return;
  SyncTransforms();
  if (impl_->poolTopUp) {
    // After the new objects took their blocks: the race's steps then find the pool full.
    detail::ReserveBulletPool(impl_->poolBytesPerSize);
    impl_->poolTopUp = false;
  }
  for (detail::JointHook* j : impl_->joints) j->BeforeWorldStep();
  PreStep(dt);
  // Exactly one Bullet step of dt (no sub-stepping, no interpolation).
  impl_->world.stepSimulation(dt, 0, dt);
  ++stepCount_;
  WriteBack();
  impl_->contacts.Collect(impl_->dispatcher);
  impl_->contacts.Dispatch();
}

// ---- queries --------------------------------------------------------------------------------------------

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                           float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
  if (!Finite(origin) || !Finite(direction) || !(maxDistance > 0.0f)) return false;
  const float length = glm::length(direction);
  if (!(length > 1e-12f) || !std::isfinite(length)) return false;
  SyncTransforms();
  const bool hitTriggers = triggers == QueryTriggerInteraction::Collide ||
                           (triggers == QueryTriggerInteraction::UseGlobal && queriesHitTriggers_);
  return CastRay(origin, direction / length, std::min(maxDistance, detail::kMaxRayLength),
                 static_cast<std::uint32_t>(layerMask), hitTriggers, nullptr, hit);
}

namespace detail {
namespace {

// How a cast finds its hit: the engine's query (through a cache or not), or Bullet's own.
enum class RayPath { kEngine, kBullet };

bool Cast(WorldImpl& impl, RayPath path, RayLeafCache* cache, const Vector3& origin,
          const Vector3& unitDirection, float length, std::uint32_t layerMask, bool hitTriggers,
          const Rigidbody* exclude, RaycastHit& hit) {
  const auto fresh = [&] {
    RayCallback c;
    c.mask = layerMask;
    c.hitTriggers = hitTriggers;
    c.exclude = exclude;
    return c;
  };
  RayCallback cb = fresh();
  const Vector3 end = origin + unitDirection * length;
  if (path == RayPath::kBullet || !cb.Cast(impl.broadphase, ToBt(origin), ToBt(end), cache)) {
    cb = fresh();  // a tree too deep for the walk: Bullet's own query from the start
    impl.world.rayTest(ToBt(origin), ToBt(end), cb);
  }
  if (cb.collider == nullptr) return false;
  hit.collider = cb.collider;
  const ColliderState* s = PhysicsAccess::State(*cb.collider);
  hit.rigidbody = s != nullptr ? s->body : nullptr;
  hit.distance = cb.m_closestHitFraction * length;
  hit.point = origin + unitDirection * hit.distance;
  const Vector3 n = FromBt(cb.normal);
  const float nl = glm::length(n);
  hit.normal = nl > 0.0f ? n / nl : -unitDirection;
  return true;
}

}  // namespace

bool CastRayNear(PhysicsWorld& world, RayLeafCache& cache, const Vector3& origin,
                 const Vector3& unitDirection, float length, std::uint32_t layerMask, bool hitTriggers,
                 const Rigidbody* exclude, RaycastHit& hit) {
  return Cast(*PhysicsAccess::Impl(world), RayPath::kEngine, &cache, origin, unitDirection, length, layerMask,
              hitTriggers, exclude, hit);
}

bool CastRayByBullet(PhysicsWorld& world, const Vector3& origin, const Vector3& unitDirection, float length,
                     std::uint32_t layerMask, bool hitTriggers, const Rigidbody* exclude, RaycastHit& hit) {
  return Cast(*PhysicsAccess::Impl(world), RayPath::kBullet, nullptr, origin, unitDirection, length,
              layerMask, hitTriggers, exclude, hit);
}

}  // namespace detail

bool PhysicsWorld::CastRay(const Vector3& origin, const Vector3& unitDirection, float length,
                           std::uint32_t layerMask, bool hitTriggers, const Rigidbody* exclude,
                           RaycastHit& hit) {
  return detail::Cast(*impl_, detail::RayPath::kEngine, nullptr, origin, unitDirection, length, layerMask,
                      hitTriggers, exclude, hit);
}

}  // namespace engine
