#pragma once
// Internal to engine/physics: the Bullet objects behind bodies and colliders, and conversions.
// Nothing outside engine/physics includes this (Bullet is linked privately into the engine).
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/math_types.h"
#include "engine/core/transform_journal.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"

namespace engine {
class PhysicsWorld;
}

namespace engine::detail {

struct WorldImpl;

static_assert(sizeof(btScalar) == sizeof(float), "the engine is built against Bullet's float build");

inline btVector3 ToBt(const Vector3& v) {
  return btVector3(v.x, v.y, v.z);
}
inline Vector3 FromBt(const btVector3& v) {
  return Vector3(v.x(), v.y(), v.z());
}
inline btQuaternion ToBt(const Quaternion& q) {
  return btQuaternion(q.x, q.y, q.z, q.w);
}
inline Quaternion FromBt(const btQuaternion& q) {
  return Quaternion(q.w(), q.x(), q.y(), q.z());
}
inline btTransform MakeTransform(const Vector3& p, const Quaternion& q) {
  return btTransform(ToBt(q), ToBt(p));
}

/// What a btCollisionObject stands for (its user pointer).
struct ObjectLink {
  Rigidbody* body = nullptr;       ///< the body this object is, or follows; nullptr for static geometry
  Collider* collider = nullptr;    ///< a standalone object's collider; nullptr for a body (see child index)
  std::uint32_t layers = 0;        ///< bits of the layers of its colliders
  std::uint32_t collidesWith = 0;  ///< union of those layers' rows of the collision matrix
  bool isBody = false;
  bool trigger = false;
  bool dynamic = false;  ///< a body that forces move (not kinematic)
};

/// A collider's Bullet side while it is registered with a world.
struct ColliderState {
  ColliderState() = default;
  ColliderState(const ColliderState&) = delete;
  ColliderState& operator=(const ColliderState&) = delete;
  ~ColliderState() {
    if (watch.journal != nullptr) watch.journal->Unwatch(watch);
  }

  std::unique_ptr<btCollisionShape> shape;         ///< built for the current world scale
  std::unique_ptr<btCollisionObject> object;       ///< standalone colliders only
  ObjectLink link;                                 ///< standalone colliders only
  Rigidbody* body = nullptr;                       ///< the body it is a child of, or follows
  btTransform local = btTransform::getIdentity();  ///< child: pose in the body's frame
  std::uint64_t version = 0;                       ///< Transform version last pushed
  Vector3 scale{1.0f};                             ///< world scale the shape was built for
  std::uint32_t serial = 0;  ///< registration order in its world: pair keys, child order
  int childIndex = -1;
  int layer = 0;
  bool placed = false;
  bool standalone = false;
  bool shapeDirty = true;
  /// Held out of the Bullet world with its parked body (see BodyState::parked).
  bool parked = false;
  /// Order of placing among standalone objects (the standalone list's order).
  std::uint64_t placeSeq = 0;
  /// Tells the world when the collider's transform moves or its object changes layer; owner is
  /// the Collider.
  TransformWatch watch;
};

/// A rigid body's Bullet side while it is registered with a world.
struct BodyState {
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> body;
  ObjectLink link;
  std::vector<Collider*> children;  ///< in compound order
  Vector3 inertia{1.0f};            ///< principal moments along the object's axes, kg·m²
  Vector3 preVelocity{0.0f};        ///< velocities and centre of mass just before the step
  Vector3 preAngularVelocity{0.0f};
  Vector3 preCenter{0.0f};
  std::uint64_t version = 0;  ///< Transform version last pushed or written
  std::uint32_t serial = 0;
  bool inWorld = false;
  bool rebuild = true;  ///< compound, mass and flags to be rebuilt before use
  /// A posed ragdoll's part (wanted, worked out at each attachment pass): its colliders are out of
  /// the Bullet world and the body itself is dormant until the figure falls.
  bool parked = false;
  /// Parking applied: simulation off, no shape, no pairs, no bounds updates; constraints kept.
  bool dormant = false;
  /// A dormant part's carried velocity, worked out only when read. Bullet would turn the part's
  /// move into its velocity at every step (as for any kinematic body); instead each step keeps the
  /// poses Bullet would have compared, and the velocity is made from the latest pair on demand.
  btTransform movedFrom = btTransform::getIdentity();
  btTransform movedTo = btTransform::getIdentity();
  float movedDt = 0.0f;
  bool velocityOwed = false;
  /// One shape sitting exactly on the body's frame: the body uses it directly, without the
  /// compound (cheaper, and Bullet allocates nothing when such a body meets something new).
  bool direct = false;
};

/// Brings a dormant part's Bullet velocity up to date (see BodyState::velocityOwed): the same
/// calculation Bullet's step would have made in the last step, with the same poses.
inline void SettleCarriedVelocity(BodyState& b) {
  if (!b.velocityOwed || b.body == nullptr) return;
  b.velocityOwed = false;
  btRigidBody& body = *b.body;
  const btTransform now = body.getWorldTransform();
  body.setInterpolationWorldTransform(b.movedFrom);
  body.setWorldTransform(b.movedTo);
  body.saveKinematicState(b.movedDt);
  body.setWorldTransform(now);
}

/// A triangle mesh's tree and inner-edge table, built once per mesh.
struct MeshShapeData {
  std::unique_ptr<btTriangleIndexVertexArray> array;
  std::unique_ptr<btBvhTriangleMeshShape> shape;
  std::unique_ptr<btTriangleInfoMap> edges;
};

/// A collider's own shape over a mesh's shared tree and edge table. At unit scale it is a plain
/// mesh shape (no scaling pass over every triangle it reports); at any other scale a scaled one.
/// Either way the shape is the collider's own, so its user pointer can name the collider.
std::unique_ptr<btCollisionShape> MakeMeshShape(const MeshShapeData& mesh, const btVector3& scale);

/// Whether `shape` is one of MakeMeshShape's, and the mesh shape holding tree and edge table.
inline const btBvhTriangleMeshShape* MeshShapeOf(const btCollisionShape* shape) {
  if (shape == nullptr) return nullptr;
  if (shape->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE)
    return static_cast<const btBvhTriangleMeshShape*>(shape);
  if (shape->getShapeType() == SCALED_TRIANGLE_MESH_SHAPE_PROXYTYPE)
    return static_cast<const btScaledBvhTriangleMeshShape*>(shape)->getChildShape();
  return nullptr;
}

/// Reaches the private parts of the physics components from the module's internals.
struct PhysicsAccess {
  static ColliderState* State(const Collider& c) { return c.state_.get(); }
  static BodyState* State(const Rigidbody& b) { return b.state_.get(); }
  static PhysicsWorld* World(const Collider& c) { return c.world_; }
  static WorldImpl* Impl(const PhysicsWorld& w);
};

inline const ObjectLink* LinkOf(const btCollisionObject* o) {
  return o != nullptr ? static_cast<const ObjectLink*>(o->getUserPointer()) : nullptr;
}

/// The collider a contact or ray hit on `o` belongs to (`index` is the compound child index).
inline Collider* ColliderOf(const btCollisionObject* o, int index) {
  const ObjectLink* link = LinkOf(o);
  if (link == nullptr) return nullptr;
  if (link->collider != nullptr) return link->collider;
  if (!link->isBody || link->body == nullptr) return nullptr;
  const BodyState* s = PhysicsAccess::State(*link->body);
  if (s == nullptr) return nullptr;
  const int n = static_cast<int>(s->children.size());
  if (index >= 0 && index < n) return s->children[static_cast<std::size_t>(index)];
  return n == 1 ? s->children[0] : nullptr;
}

}  // namespace engine::detail
