#include "engine/physics/detail/sparse_dynamics_world.h"

#include <typeinfo>

#include "engine/physics/detail/body_damping.h"
#include "engine/physics/detail/island_pass.h"
#include "engine/physics/detail/quiet_solve.h"
#include "engine/physics/detail/solver_rows.h"

namespace engine::detail {

namespace {

// A joint's island: its first body's, or its second's when the first is in none (Bullet's rule).
int IslandOf(const btTypedConstraint& c) {
  const int a = c.getRigidBodyA().getIslandTag();
  return a >= 0 ? a : c.getRigidBodyB().getIslandTag();
}

struct ByIsland {
  bool operator()(const btTypedConstraint* lhs, const btTypedConstraint* rhs) const {
    const int r = IslandOf(*rhs);
    const int l = IslandOf(*lhs);
    return l < r;
  }
};

bool quietSolve = true;
bool keyedIslands = true;
long long keptOrders = 0;
long long sortedOrders = 0;

// A manifold's island: its first body's, or its second's when the first is in none (Bullet's rule).
int IslandOf(const btPersistentManifold& m) {
  const int a = m.getBody0()->getIslandTag();
  return a >= 0 ? a : m.getBody1()->getIslandTag();
}

// Bullet's btCollisionDispatcher::needsResponse: both sides respond, and not both are static or
// kinematic.
bool NeedsResponse(const btCollisionObject& o0, const btCollisionObject& o1) {
  return o0.hasContactResponse() && o1.hasContactResponse() &&
         (!o0.isStaticOrKinematicObject() || !o1.isStaticOrKinematicObject());
}

// Bullet's btRigidBody::computeGyroscopicImpulseImplicit_Body, operation for operation (one Newton
// step of the body's Euler equation in body space), written here so that its quaternion and
// matrix helpers are inlined rather than called.
btVector3 GyroscopicImpulseBody(const btRigidBody& body, btScalar step) {
  const btVector3& inv = body.getInvInertiaDiagLocal();
  btVector3 idl;
  idl.setValue(inv.x() != btScalar(0.0) ? btScalar(1.0) / inv.x() : btScalar(0.0),
               inv.y() != btScalar(0.0) ? btScalar(1.0) / inv.y() : btScalar(0.0),
               inv.z() != btScalar(0.0) ? btScalar(1.0) / inv.z() : btScalar(0.0));
  const btVector3 omega1 = body.getAngularVelocity();
  const btQuaternion q = body.getWorldTransform().getRotation();

  btVector3 omegab = quatRotate(q.inverse(), omega1);
  btMatrix3x3 ib;
  ib.setValue(idl.x(), 0, 0, 0, idl.y(), 0, 0, 0, idl.z());
  const btVector3 ibo = ib * omegab;
  const btVector3 f = step * omegab.cross(ibo);
  btMatrix3x3 skew0;
  omegab.getSkewSymmetricMatrix(&skew0[0], &skew0[1], &skew0[2]);
  const btVector3 om = ib * omegab;
  btMatrix3x3 skew1;
  om.getSkewSymmetricMatrix(&skew1[0], &skew1[1], &skew1[2]);
  const btMatrix3x3 j = ib + (skew0 * ib - skew1) * step;
  const btVector3 omegaDiv = j.solve33(f);
  omegab = omegab - omegaDiv;
  const btVector3 omega2 = quatRotate(q, omegab);
  return omega2 - omega1;
}

// What the loading of the world's objects holds at most; the lists grow past it only once.
constexpr int kMovableCapacity = 256;

}  // namespace

void UseQuietSolve(bool on) {
  quietSolve = on;
}

bool QuietSolveInUse() {
  return quietSolve;
}

void UseKeyedIslandPass(bool on) {
  keyedIslands = on;
}

bool KeyedIslandPassInUse() {
  return keyedIslands;
}

long long KeptIslandOrders() {
  return keptOrders;
}

long long SortedIslandOrders() {
  return sortedOrders;
}

// ---- islands -----------------------------------------------------------------------------------

SparseIslandManager::SparseIslandManager(SparseDynamicsWorld& world) : world_(world) {
  order_.reserve(kMovableCapacity);
  unsortedElements_.reserve(kMovableCapacity);
  sortedElements_.reserve(kMovableCapacity);
  listed_.reserve(kMovableCapacity);
  sorted_.reserve(kMovableCapacity);
  bodies_.reserve(kMovableCapacity);
}

void SparseIslandManager::updateActivationState(btCollisionWorld* world, btDispatcher* dispatcher) {
  const btAlignedObjectArray<btCollisionObject*>& movable = world_.Movable();
  int index = 0;
  for (int i = 0; i < movable.size(); ++i) {
    btCollisionObject* o = movable[i];
    if (!o->isStaticOrKinematicObject()) o->setIslandTag(index++);
    o->setCompanionId(-1);
    o->setHitFraction(btScalar(1));
  }
  initUnionFind(index);
  findUnions(dispatcher, world);
}

void SparseIslandManager::storeIslandActivationState(btCollisionWorld* /*world*/) {
  const btAlignedObjectArray<btCollisionObject*>& movable = world_.Movable();
  int index = 0;
  for (int i = 0; i < movable.size(); ++i) {
    btCollisionObject* o = movable[i];
    if (!o->isStaticOrKinematicObject()) {
      o->setIslandTag(getUnionFind().find(index));
      // The element points at the object's place in the world's array, as Bullet's own pass has it.
      getUnionFind().getElement(index).m_sz = o->getWorldArrayIndex();
      o->setCompanionId(-1);
      ++index;
    } else {
      o->setIslandTag(-1);
      o->setCompanionId(-2);
    }
  }
}

void SparseIslandManager::BuildAndProcessIslands(btDispatcher* dispatcher, btCollisionWorld* world,
                                                 IslandCallback* callback) {
  // Bullet's deterministic order sorts on more than the island: its own pass does that.
  if (world->getDispatchInfo().m_deterministicOverlappingPairs) {
    buildAndProcessIslands(dispatcher, world, callback);
    return;
  }
  btCollisionObjectArray& objects = world->getCollisionObjectArray();
  btUnionFind& islands = getUnionFind();

  // Bullet's buildIslands. The union-find's sort depends on nothing but its elements: elements as in
  // the last step are sorted as in the last step.
  const int numElem = islands.getNumElements();
  bool sameElements = elementsValid_ && unsortedElements_.size() == numElem;
  for (int i = 0; i < numElem && sameElements; ++i) {
    const btElement& e = islands.getElement(i);
    sameElements = e.m_id == unsortedElements_[i].m_id && e.m_sz == unsortedElements_[i].m_sz;
  }
  if (sameElements) {
    for (int i = 0; i < numElem; ++i) islands.getElement(i) = sortedElements_[i];
  } else {
    unsortedElements_.resize(numElem);
    for (int i = 0; i < numElem; ++i) unsortedElements_[i] = islands.getElement(i);
    islands.sortIslands();
    sortedElements_.resize(numElem);
    for (int i = 0; i < numElem; ++i) sortedElements_[i] = islands.getElement(i);
    elementsValid_ = true;
  }
  // An island whose bodies all sleep is put to sleep, the others woken.
  int endIsland = 1;
  for (int start = 0; start < numElem; start = endIsland) {
    const int islandId = islands.getElement(start).m_id;
    for (endIsland = start + 1; endIsland < numElem && islands.getElement(endIsland).m_id == islandId;
         ++endIsland) {
    }
    bool allSleeping = true;
    for (int idx = start; idx < endIsland; ++idx) {
      const btCollisionObject* o = objects[islands.getElement(idx).m_sz];
      if (o->getIslandTag() == islandId &&
          (o->getActivationState() == ACTIVE_TAG || o->getActivationState() == DISABLE_DEACTIVATION)) {
        allSleeping = false;
        break;
      }
    }
    for (int idx = start; idx < endIsland; ++idx) {
      btCollisionObject* o = objects[islands.getElement(idx).m_sz];
      if (o->getIslandTag() != islandId) continue;
      if (allSleeping) {
        o->setActivationState(ISLAND_SLEEPING);
      } else if (o->getActivationState() == ISLAND_SLEEPING) {
        o->setActivationState(WANTS_DEACTIVATION);
        o->setDeactivationTime(0.f);
      }
    }
  }
  // The manifolds of awake bodies that need a response; a kinematic body wakes what it touches.
  // Their islands are compared with the last step's as they are listed.
  const int maxManifolds = dispatcher->getNumManifolds();
  btPersistentManifold** all = maxManifolds > 0 ? dispatcher->getInternalManifoldPointer() : nullptr;
  const bool split = getSplitIslands();
  const bool plainResponse = typeid(*dispatcher) == typeid(btCollisionDispatcher);
  int listed = 0;
  bool same = true;
  for (int i = 0; i < maxManifolds; ++i) {
    btPersistentManifold* manifold = all[i];
    const btCollisionObject* o0 = manifold->getBody0();
    const btCollisionObject* o1 = manifold->getBody1();
    if (!((o0 != nullptr && o0->getActivationState() != ISLAND_SLEEPING) ||
          (o1 != nullptr && o1->getActivationState() != ISLAND_SLEEPING)))
      continue;
    if (o0->isKinematicObject() && o0->getActivationState() != ISLAND_SLEEPING && o0->hasContactResponse())
      o1->activate();
    if (o1->isKinematicObject() && o1->getActivationState() != ISLAND_SLEEPING && o1->hasContactResponse())
      o0->activate();
    if (!split || !(plainResponse ? NeedsResponse(*o0, *o1) : dispatcher->needsResponse(o0, o1))) continue;
    const int island = IslandOf(*manifold);
    if (listed < listed_.size()) {
      same = same && listed_[listed].island == island;
      listed_[listed] = KeyedManifold{island, manifold};
    } else {
      same = false;
      listed_.push_back(KeyedManifold{island, manifold});
    }
    ++listed;
  }
  if (listed != listed_.size()) {
    same = false;
    listed_.resize(listed);
  }

  // Bullet's processIslands.
  if (!split) {
    callback->processIsland(&objects[0], objects.size(), all, maxManifolds, -1);
    return;
  }
  // The same quick sort on the same comparisons: the same order, equal islands included. The order
  // it makes depends on nothing but the islands in list order, so islands listed as in the last
  // step are put in the last step's order.
  if (!same || !orderValid_) {
    order_.resize(listed);
    for (int i = 0; i < listed; ++i) order_[i] = KeyedIndex{listed_[i].island, i};
    order_.quickSort([](const KeyedIndex& l, const KeyedIndex& r) { return l.island < r.island; });
    orderValid_ = true;
    ++sortedOrders;
  } else {
    ++keptOrders;
  }
  sorted_.resize(listed);
  for (int i = 0; i < listed; ++i) sorted_[i] = listed_[order_[i].index].manifold;
  const int numManifolds = listed;
  int startManifold = 0;
  int endManifold = 1;
  for (int start = 0; start < numElem; start = endIsland) {
    const int islandId = islands.getElement(start).m_id;
    bool islandSleeping = true;
    for (endIsland = start; endIsland < numElem && islands.getElement(endIsland).m_id == islandId;
         ++endIsland) {
      btCollisionObject* o = objects[islands.getElement(endIsland).m_sz];
      bodies_.push_back(o);
      if (o->isActive()) islandSleeping = false;
    }
    int numIslandManifolds = 0;
    btPersistentManifold** first = nullptr;
    if (startManifold < numManifolds && order_[startManifold].island == islandId) {
      first = &sorted_[startManifold];
      for (endManifold = startManifold + 1;
           endManifold < numManifolds && order_[endManifold].island == islandId; ++endManifold) {
      }
      numIslandManifolds = endManifold - startManifold;
    }
    if (!islandSleeping)
      callback->processIsland(&bodies_[0], bodies_.size(), first, numIslandManifolds, islandId);
    if (numIslandManifolds != 0) startManifold = endManifold;
    bodies_.resize(0);
  }
}

// ---- the world -----------------------------------------------------------------------------------

SparseDynamicsWorld::SparseDynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                                         btConstraintSolver* solver, btCollisionConfiguration* config)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config), islands_(*this) {
  // The base made an island manager of its own: ours takes its place.
  if (m_ownsIslandManager) {
    m_islandManager->~btSimulationIslandManager();
    btAlignedFree(m_islandManager);
  }
  m_islandManager = &islands_;
  m_ownsIslandManager = false;
  movable_.reserve(kMovableCapacity);
  batcher_.bodies.reserve(kMovableCapacity);
  batcher_.manifolds.reserve(kMovableCapacity);
  batcher_.constraints.reserve(kMovableCapacity);
  batcher_.quiet.reserve(kMovableCapacity);
  live_.reserve(kMovableCapacity);
  batcher_.quietAllowed = quietSolve;
}

SparseDynamicsWorld::~SparseDynamicsWorld() = default;

void SparseDynamicsWorld::addCollisionObject(btCollisionObject* object, int group, int mask) {
  btDiscreteDynamicsWorld::addCollisionObject(object, group, mask);
  movableDirty_ = true;
  liveValid_ = false;
}

void SparseDynamicsWorld::removeCollisionObject(btCollisionObject* object) {
  btDiscreteDynamicsWorld::removeCollisionObject(object);
  movableDirty_ = true;
  liveValid_ = false;
}

void SparseDynamicsWorld::addRigidBody(btRigidBody* body) {
  btDiscreteDynamicsWorld::addRigidBody(body);
  movableDirty_ = true;
  liveValid_ = false;
}

void SparseDynamicsWorld::addRigidBody(btRigidBody* body, int group, int mask) {
  btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
  movableDirty_ = true;
  liveValid_ = false;
}

void SparseDynamicsWorld::removeRigidBody(btRigidBody* body) {
  btDiscreteDynamicsWorld::removeRigidBody(body);
  movableDirty_ = true;
  liveValid_ = false;
}

const btAlignedObjectArray<btCollisionObject*>& SparseDynamicsWorld::Movable() {
  if (!movableDirty_) return movable_;
  movableDirty_ = false;
  movable_.resize(0);
  movableBodies_ = 0;
  for (int i = 0; i < m_collisionObjects.size(); ++i) {
    btCollisionObject* o = m_collisionObjects[i];
    if (!o->isStaticObject()) {
      movable_.push_back(o);
      if (btRigidBody::upcast(o) != nullptr) ++movableBodies_;
      continue;
    }
    // What Bullet's island passes leave on a static object every step; nothing else writes them.
    // (The engine changes an object's static flag only out of the world; static objects are
    // asleep, and nothing wakes them without force.)
    o->setIslandTag(-1);
    o->setCompanionId(-2);
    o->setHitFraction(btScalar(1));
  }
  return movable_;
}

void SparseDynamicsWorld::updateAabbs() {
  if (m_forceUpdateAllAabbs) {
    btDiscreteDynamicsWorld::updateAabbs();
    return;
  }
  // Static objects sleep: Bullet's pass skips them too.
  const btAlignedObjectArray<btCollisionObject*>& movable = Movable();
  for (int i = 0; i < movable.size(); ++i)
    if (movable[i]->isActive()) updateSingleAabb(movable[i]);
}

void SparseDynamicsWorld::saveKinematicState(btScalar timeStep) {
  // The first pass of a step: the live bodies are picked out for the passes that follow. A parked
  // part stays asleep through the step (nothing wakes a kinematic body without force), unless
  // bodies may not sleep at all, when Bullet's activation pass wakes every one of them.
  live_.resize(0);
  const bool sleeping = !gDisableDeactivation && gDeactivationTime != btScalar(0);
  const btAlignedObjectArray<btCollisionObject*>& movable = Movable();
  // When the movable bodies are the non-static ones, the awake kinematic ones are among the live
  // ones and are brought up to date as they are picked out (each body's state is its own, so the
  // order of the calls does not matter).
  const bool bodiesAreMovable = movableBodies_ == m_nonStaticRigidBodies.size();
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    if (sleeping && body->isStaticOrKinematicObject() && body->getActivationState() == ISLAND_SLEEPING)
      continue;
    live_.push_back(body);
    if (bodiesAreMovable && body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject())
      body->saveKinematicState(timeStep);
  }
  liveValid_ = true;
  if (bodiesAreMovable) return;
  for (int i = 0; i < movable.size(); ++i) {
    btRigidBody* body = btRigidBody::upcast(movable[i]);
    if (body != nullptr && body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject())
      body->saveKinematicState(timeStep);
  }
}

void SparseDynamicsWorld::applyGravity() {
  if (!liveValid_) {
    btDiscreteDynamicsWorld::applyGravity();
    return;
  }
  for (int i = 0; i < live_.size(); ++i)
    if (live_[i]->isActive()) live_[i]->applyGravity();
}

void SparseDynamicsWorld::predictUnconstraintMotion(btScalar timeStep) {
  if (!liveValid_) {
    btDiscreteDynamicsWorld::predictUnconstraintMotion(timeStep);
    return;
  }
  for (int i = 0; i < live_.size(); ++i) {
    btRigidBody* body = live_[i];
    if (body->isStaticOrKinematicObject()) continue;
    // Velocities are brought up to date in the solver; here only damping and the predicted pose.
    ApplyDamping(*body, timeStep);
    body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
  }
}

void SparseDynamicsWorld::integrateTransforms(btScalar timeStep) {
  if (!liveValid_ || m_applySpeculativeContactRestitution) {
    btDiscreteDynamicsWorld::integrateTransforms(timeStep);
    return;
  }
  if (live_.size() > 0) integrateTransformsInternal(&live_[0], live_.size(), timeStep);
}

void SparseDynamicsWorld::updateActivationState(btScalar timeStep) {
  if (!liveValid_) {
    btDiscreteDynamicsWorld::updateActivationState(timeStep);
    return;
  }
  for (int i = 0; i < live_.size(); ++i) {
    btRigidBody* body = live_[i];
    body->updateDeactivation(timeStep);
    if (body->wantsSleeping()) {
      if (body->isStaticOrKinematicObject()) {
        body->setActivationState(ISLAND_SLEEPING);
      } else {
        if (body->getActivationState() == ACTIVE_TAG) body->setActivationState(WANTS_DEACTIVATION);
        if (body->getActivationState() == ISLAND_SLEEPING) {
          body->setAngularVelocity(btVector3(0, 0, 0));
          body->setLinearVelocity(btVector3(0, 0, 0));
        }
      }
    } else if (body->getActivationState() != DISABLE_DEACTIVATION) {
      body->setActivationState(ACTIVE_TAG);
    }
  }
}

void SparseDynamicsWorld::synchronizeMotionStates() {
  // Bullet's pass visits every awake non-static body and synchronises the dynamic ones with a
  // motion state; the bodies it leaves out of the live ones are asleep (and kinematic), so the
  // live ones, in the same order, hold every body it would synchronise.
  if (!liveValid_ || m_synchronizeAllMotionStates) {
    btDiscreteDynamicsWorld::synchronizeMotionStates();
    return;
  }
  for (int i = 0; i < live_.size(); ++i)
    if (live_[i]->isActive()) synchronizeSingleMotionState(live_[i]);
}

void SparseDynamicsWorld::clearForces() {
  // The last pass of a step. A parked part carries no force: nothing pushes a kinematic body, and
  // its forces were cleared at the end of the step before it was parked.
  if (!liveValid_) {
    btDiscreteDynamicsWorld::clearForces();
    return;
  }
  for (int i = 0; i < live_.size(); ++i) live_[i]->clearForces();
  liveValid_ = false;
}

void SparseDynamicsWorld::createPredictiveContacts(btScalar timeStep) {
  releasePredictiveContacts();
  btAlignedObjectArray<btRigidBody*>& bodies = liveValid_ ? live_ : m_nonStaticRigidBodies;
  for (int i = 0; i < bodies.size(); ++i) {
    btRigidBody* body = bodies[i];
    // Bullet predicts each awake body's move only to compare it with the body's swept-sphere
    // threshold; a body without one gets its hit fraction reset and nothing more.
    if (body->getCcdSquareMotionThreshold() != btScalar(0))
      createPredictiveContactsInternal(&body, 1, timeStep);
    else
      body->setHitFraction(btScalar(1));
  }
}

void SparseDynamicsWorld::solveConstraints(btContactSolverInfo& info) {
  // Bullet sorts every joint by island each step and searches the sorted list for each island.
  // A joint in no island (both ends static, kinematic or parked, as a posed rider's are) is never
  // handed to the solver, so when no joint is in one the sort and the searches are left out.
  bool needed = !m_islandManager->getSplitIslands();
  for (int i = 0; i < m_constraints.size() && !needed; ++i) needed = IslandOf(*m_constraints[i]) >= 0;
  int numSorted = 0;
  if (needed) {
    m_sortedConstraints.resize(m_constraints.size());
    for (int i = 0; i < m_constraints.size(); ++i) m_sortedConstraints[i] = m_constraints[i];
    m_sortedConstraints.quickSort(ByIsland());
    numSorted = m_sortedConstraints.size();
  }
  batcher_.info = &info;
  batcher_.solver = m_constraintSolver;
  batcher_.rows = m_constraintSolver->getSolverType() == BT_SEQUENTIAL_IMPULSE_SOLVER
                      ? static_cast<btSequentialImpulseConstraintSolver*>(m_constraintSolver)
                      : nullptr;
  batcher_.dispatcher = getDispatcher();
  batcher_.debugDrawer = getDebugDrawer();
  batcher_.sorted = numSorted > 0 ? &m_sortedConstraints[0] : nullptr;
  batcher_.numSorted = numSorted;
  batcher_.bodies.resize(0);
  batcher_.manifolds.resize(0);
  batcher_.constraints.resize(0);
  m_constraintSolver->prepareSolve(getNumCollisionObjects(), getDispatcher()->getNumManifolds());
  if (keyedIslands)
    islands_.BuildAndProcessIslands(getDispatcher(), this, &batcher_);
  else
    m_islandManager->buildAndProcessIslands(getDispatcher(), this, &batcher_);
  batcher_.Flush();
  m_constraintSolver->allSolved(info, m_debugDrawer);
}

void SparseDynamicsWorld::IslandBatcher::processIsland(btCollisionObject** islandBodies, int numBodies,
                                                       btPersistentManifold** islandManifolds,
                                                       int numManifolds, int islandId) {
  if (islandId < 0) {
    // Islands not split: everything goes to the solver at once.
    if (rows != nullptr) FitRows(*rows);
    solver->solveGroup(islandBodies, numBodies, islandManifolds, numManifolds, sorted, numSorted, *info,
                       debugDrawer, dispatcher);
    return;
  }
  // The island's joints lie together in the sorted list.
  btTypedConstraint** first = nullptr;
  int count = 0;
  int i = 0;
  for (; i < numSorted; ++i) {
    if (IslandOf(*sorted[i]) == islandId) {
      first = &sorted[i];
      break;
    }
  }
  for (; i < numSorted; ++i)
    if (IslandOf(*sorted[i]) == islandId) ++count;
  if (info->m_minimumSolverBatchSize <= 1) {
    if (rows != nullptr) FitRows(*rows);
    solver->solveGroup(islandBodies, numBodies, islandManifolds, numManifolds, first, count, *info,
                       debugDrawer, dispatcher);
    return;
  }
  for (i = 0; i < numBodies; ++i) bodies.push_back(islandBodies[i]);
  for (i = 0; i < numManifolds; ++i) manifolds.push_back(islandManifolds[i]);
  for (i = 0; i < count; ++i) constraints.push_back(first[i]);
  if (constraints.size() + manifolds.size() > info->m_minimumSolverBatchSize) Flush();
}

void SparseDynamicsWorld::IslandBatcher::Flush() {
  bool quietBatch = quietAllowed && constraints.size() == 0;
  for (int i = 0; i < manifolds.size() && quietBatch; ++i) quietBatch = manifolds[i]->getNumContacts() == 0;
  if (quietBatch) {
    SolveQuiet();
    bodies.resize(0);
    manifolds.resize(0);
    return;
  }
  btCollisionObject** b = bodies.size() > 0 ? &bodies[0] : nullptr;
  btPersistentManifold** m = manifolds.size() > 0 ? &manifolds[0] : nullptr;
  btTypedConstraint** c = constraints.size() > 0 ? &constraints[0] : nullptr;
  if (rows != nullptr) FitRows(*rows);
  solver->solveGroup(b, bodies.size(), m, manifolds.size(), c, constraints.size(), *info, debugDrawer,
                     dispatcher);
  bodies.resize(0);
  manifolds.resize(0);
  constraints.resize(0);
}

// Most steps of a race no body touches anything and no joint is live: Bullet's solver then has no
// row to solve. All its pass does is give each body it takes up the impulse of the body's own
// forces and torques (and, for an awake dynamic body, the gyroscopic term) and write the
// velocities and poses back. That is done here directly, with the same arithmetic in the same
// order (Bullet's set-up, then its write-back), without the solver's set-up of rows, iterations and
// pools around it.
int SparseDynamicsWorld::IslandBatcher::TakeUp(btCollisionObject& object) {
  if (object.getCompanionId() >= 0) return object.getCompanionId();
  btRigidBody* rb = btRigidBody::upcast(&object);
  if (rb == nullptr || !(rb->getInvMass() != btScalar(0) || rb->isKinematicObject())) return -1;
  const btScalar dt = info->m_timeStep;
  const int index = quiet.size();
  quiet.push_back(QuietBody{rb, rb->getTotalForce() * rb->getInvMass() * dt,
                            rb->getTotalTorque() * rb->getInvInertiaTensorWorld() * dt});
  object.setCompanionId(index);
  return index;
}

void SparseDynamicsWorld::IslandBatcher::SolveQuiet() {
  const btScalar dt = info->m_timeStep;
  quiet.resize(0);
  for (int i = 0; i < bodies.size(); ++i) bodies[i]->setCompanionId(-1);
  for (int i = 0; i < bodies.size(); ++i) {
    const int index = TakeUp(*bodies[i]);
    btRigidBody* rb = btRigidBody::upcast(bodies[i]);
    if (index < 0 || rb == nullptr || rb->getInvMass() == btScalar(0)) continue;
    btVector3& torque = quiet[index].torqueImpulse;
    const int flags = rb->getFlags();
    if (flags & BT_ENABLE_GYROSCOPIC_FORCE_EXPLICIT) {
      const btVector3 gyro = rb->computeGyroscopicForceExplicit(info->m_maxGyroscopicForce);
      torque -= gyro * rb->getInvInertiaTensorWorld() * dt;
    }
    if (flags & BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_WORLD)
      torque += rb->computeGyroscopicImpulseImplicit_World(dt);
    if (flags & BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY) torque += GyroscopicImpulseBody(*rb, dt);
  }
  // The contact set-up takes up both sides of every manifold, points or none. Most sides are road
  // pieces and other colliders without a body, or bodies already taken up: those are passed over here.
  const auto side = [this](const btCollisionObject* o) {
    if (o->getCompanionId() >= 0 || o->getInternalType() != btCollisionObject::CO_RIGID_BODY) return;
    TakeUp(*const_cast<btCollisionObject*>(o));
  };
  for (int i = 0; i < manifolds.size(); ++i) {
    side(manifolds[i]->getBody0());
    side(manifolds[i]->getBody1());
  }
  // Bullet's write-back: the solved velocity (the body's own plus a zero change) and the impulse of
  // the forces; the pose, with no push to apply, is the one the body had.
  const btVector3 unchanged(0, 0, 0);
  for (int i = 0; i < quiet.size(); ++i) {
    btRigidBody& rb = *quiet[i].body;
    btVector3 linear = rb.getLinearVelocity();
    btVector3 angular = rb.getAngularVelocity();
    linear += unchanged;
    angular += unchanged;
    rb.setLinearVelocity(linear + quiet[i].forceImpulse);
    rb.setAngularVelocity(angular + quiet[i].torqueImpulse);
    if (info->m_splitImpulse) {
      const btTransform pose = rb.getWorldTransform();
      rb.setWorldTransform(pose);
    }
    rb.setCompanionId(-1);
  }
  quiet.resize(0);
}

}  // namespace engine::detail
