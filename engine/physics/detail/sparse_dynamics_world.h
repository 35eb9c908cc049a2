#pragma once
// Internal to engine/physics: Bullet's discrete dynamics world with its per-step passes over the
// objects that can move only. A level holds hundreds of static colliders (road pieces, trigger
// volumes, props) that never change once placed; Bullet's own step visits every one of them
// several times a step (bounds, kinematic state, islands). Each pass here does the same work in
// the same order on the objects that need it, so a step gives the same result to the bit.
#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <btBulletDynamicsCommon.h>

namespace engine::detail {

class SparseDynamicsWorld;

/// Bullet's island manager over the world's non-static objects (static objects keep the island
/// tag and companion id Bullet gives them every step, set once when they join).
class SparseIslandManager final : public btSimulationIslandManager {
 public:
  explicit SparseIslandManager(SparseDynamicsWorld& world);
  void updateActivationState(btCollisionWorld* world, btDispatcher* dispatcher) override;
  void storeIslandActivationState(btCollisionWorld* world) override;

  /// Bullet's buildAndProcessIslands, step for step, with each manifold's island read once for
  /// the sort (the same sort, so the same order), and the sort left out while the manifolds' islands
  /// are listed as in the step before.
  void BuildAndProcessIslands(btDispatcher* dispatcher, btCollisionWorld* world, IslandCallback* callback);

 private:
  struct KeyedManifold {
    int island;
    btPersistentManifold* manifold;
  };
  struct KeyedIndex {
    int island;
    int index;  // in listed_
  };

  SparseDynamicsWorld& world_;
  btAlignedObjectArray<KeyedManifold> listed_;  // the step's manifolds for the islands, unsorted
  btAlignedObjectArray<KeyedIndex> order_;      // listed_ sorted by island
  btAlignedObjectArray<btPersistentManifold*> sorted_;
  bool orderValid_ = false;                           // order_ is the sorted order of listed_'s islands
  btAlignedObjectArray<btElement> unsortedElements_;  // the union-find's elements before the last sort
  btAlignedObjectArray<btElement> sortedElements_;    // and after it
  bool elementsValid_ = false;
  btAlignedObjectArray<btCollisionObject*> bodies_;
};

class SparseDynamicsWorld final : public btDiscreteDynamicsWorld {
 public:
  SparseDynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                      btCollisionConfiguration* config);
  ~SparseDynamicsWorld() override;
  SparseDynamicsWorld(const SparseDynamicsWorld&) = delete;
  SparseDynamicsWorld& operator=(const SparseDynamicsWorld&) = delete;

  // Joining and leaving: the list of movable objects is made again before the next pass.
  void addCollisionObject(btCollisionObject* object, int group = btBroadphaseProxy::StaticFilter,
                          int mask = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter) override;
  void removeCollisionObject(btCollisionObject* object) override;
  void addRigidBody(btRigidBody* body) override;
  void addRigidBody(btRigidBody* body, int group, int mask) override;
  void removeRigidBody(btRigidBody* body) override;

  void updateAabbs() override;
  void solveConstraints(btContactSolverInfo& info) override;
  void applyGravity() override;
  void clearForces() override;
  void synchronizeMotionStates() override;

  /// The objects without the static flag, in the world's array order (kept up to date lazily).
  const btAlignedObjectArray<btCollisionObject*>& Movable();

 protected:
  void saveKinematicState(btScalar timeStep) override;
  void predictUnconstraintMotion(btScalar timeStep) override;
  void createPredictiveContacts(btScalar timeStep) override;
  void integrateTransforms(btScalar timeStep) override;
  void updateActivationState(btScalar timeStep) override;

 private:
  // Bullet's in-place island callback: islands are gathered into batches of at least the
  // solver's minimum batch size and solved together, with the joints of each island.
  struct IslandBatcher final : btSimulationIslandManager::IslandCallback {
    void processIsland(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                       int numManifolds, int islandId) override;
    void Flush();
    /// A batch without a contact point or a joint (see the definition).
    void SolveQuiet();
    /// A body the solver would take up (awake and dynamic, or kinematic): its index in `quiet`,
    /// or -1 for one it treats as fixed.
    int TakeUp(btCollisionObject& object);

    btContactSolverInfo* info = nullptr;
    btConstraintSolver* solver = nullptr;
    btSequentialImpulseConstraintSolver* rows = nullptr;  // the solver, when its rows can be the engine's
    btDispatcher* dispatcher = nullptr;
    btIDebugDraw* debugDrawer = nullptr;
    btTypedConstraint** sorted = nullptr;
    int numSorted = 0;
    btAlignedObjectArray<btCollisionObject*> bodies;
    btAlignedObjectArray<btPersistentManifold*> manifolds;
    btAlignedObjectArray<btTypedConstraint*> constraints;
    struct QuietBody {
      btRigidBody* body;
      btVector3 forceImpulse;
      btVector3 torqueImpulse;
    };
    btAlignedObjectArray<QuietBody> quiet;
    bool quietAllowed = true;
  };

  SparseIslandManager islands_;
  IslandBatcher batcher_;
  btAlignedObjectArray<btCollisionObject*> movable_;
  int movableBodies_ = 0;  // the rigid bodies among them
  bool movableDirty_ = true;
  // The step's non-static bodies less those asleep and kinematic or static (a posed rider's parked
  // parts): on those, Bullet's per-body passes change nothing. Made as the step begins; valid until
  // it ends or an object joins or leaves.
  btAlignedObjectArray<btRigidBody*> live_;
  bool liveValid_ = false;
};

}  // namespace engine::detail
