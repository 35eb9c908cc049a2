#pragma once
// Internal to engine/physics: the Bullet world of a PhysicsWorld and the lists it steps.
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/transform_journal.h"
#include "engine/physics/detail/bullet_state.h"
#include "engine/physics/detail/contact_tracker.h"
#include "engine/physics/detail/joint_hook.h"
#include "engine/physics/detail/mesh_contact_algorithm.h"
#include "engine/physics/detail/sparse_broadphase.h"
#include "engine/physics/detail/sparse_dynamics_world.h"
#include "engine/physics/detail/trigger_overlap_algorithm.h"

namespace engine {
class Ragdoll;
}

namespace engine::detail {

/// Whether two collision objects may touch: never within one body; a trigger needs a body on one
/// side; solid contact needs a body that forces move on one side; and the layers must collide.
inline bool LinksInteract(const ObjectLink& a, const ObjectLink& b) {
  if (a.body != nullptr && a.body == b.body) return false;
  if (a.trigger || b.trigger) {
    if (a.body == nullptr && b.body == nullptr) return false;
  } else if (!a.dynamic && !b.dynamic) {
    return false;
  }
  return (a.layers & b.collidesWith) != 0;
}

/// Broadphase filter: the rules above for every new pair of bounding boxes.
struct PairFilter final : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    const ObjectLink* a = LinkOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
    const ObjectLink* b = LinkOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
    if (a == nullptr || b == nullptr) return false;
    return LinksInteract(*a, *b);
  }
};

/// Bullet's solver with its scratch pools sized up front (they keep their capacity between steps).
struct PresizedSolver final : btSequentialImpulseConstraintSolver {
  void Reserve(int bodies, int contacts, int jointRows) {
    const int b = std::max(bodies, 16);
    const int c = std::max(contacts, 16);
    const int j = std::max(jointRows, 16);
    m_tmpSolverBodyPool.reserve(b);
    m_tmpSolverContactConstraintPool.reserve(c);
    m_tmpSolverContactFrictionConstraintPool.reserve(2 * c);
    m_tmpSolverContactRollingFrictionConstraintPool.reserve(16);
    m_tmpSolverNonContactConstraintPool.reserve(j);
    m_orderTmpConstraintPool.reserve(c);
    m_orderFrictionConstraintPool.reserve(2 * c);
    m_orderNonContactConstraintPool.reserve(j);
    m_tmpConstraintSizesPool.reserve(j);
  }
};

struct WorldImpl {
  MeshContactFuncs meshContact;  // before the dispatcher that points at them
  TriggerOverlapFuncs triggerOverlap;
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  SparseBroadphase broadphase;
  PresizedSolver solver;
  SparseDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  PairFilter filter;

  /// matrix[i] bit j: layer i collides with layer j (kept symmetric).
  std::array<std::uint32_t, 32> matrix{};
  std::vector<Rigidbody*> bodies;      // registration order
  std::vector<Collider*> colliders;    // registration order
  std::vector<WheelCollider*> wheels;  // registration order
  std::vector<Collider*> standalone;   // colliders with their own collision object, placed
  std::vector<JointHook*> joints;      // enabled joints, in registration order
  std::vector<Ragdoll*> ragdolls;      // enabled ragdolls, in registration order
  ContactTracker contacts;
  /// Colliders whose transform moved or whose layer changed since the last pose push.
  TransformJournal journal;
  std::vector<Collider*> noted;  // scratch of a step's changed colliders (capacity: all colliders)
  std::uint32_t nextSerial = 1;
  std::uint64_t nextPlace = 1;
  /// Bytes per size class Bullet's block pool is kept at (PhysicsSettings::allocatorBytesPerSize).
  int poolBytesPerSize = 0;
  /// Bodies or colliders joined since the pool was last topped up: loading a level takes blocks
  /// from the pool, so it is filled again before the next step rather than during the race.
  bool poolTopUp = false;

  std::uint32_t Row(int layer) const { return matrix[static_cast<std::size_t>(layer & 31)]; }
  bool LayersCollide(int a, int b) const { return (Row(a) >> (b & 31) & 1u) != 0; }
};

}  // namespace engine::detail
