#pragma once
// PhysicsWorld: the simulation of one runtime, on Bullet. Create it after the runtime and destroy it
// before; it joins the runtime's frame as a system. Rigidbodies, colliders and wheel colliders of
// that runtime find it when they are enabled (components enabled before it exists are picked up
// when it is made).
//
// One physics step (PhysicsStep, called by the runtime once per fixed step after every component's
// FixedUpdate):
//  1. Bodies and colliders that were added, removed or re-parented are attached to the nearest
//     body above them; Transforms moved by code (and changed scales and layers) reach Bullet.
//  2. Every wheel casts its ray and pushes on its body; forces, accelerations and drag are applied.
//  3. Bullet steps once by dt (fixed solver settings, one thread, so runs repeat bit for bit).
//  4. Dynamic bodies' poses are written to their Transforms.
//  5. Collision and trigger enter/stay/exit callbacks run on the main thread, on the components of
//     both objects involved (a collider's object and its body's object). Each begins once and ends
//     once per collider pair; disabling a collider or deactivating its object ends its contacts at
//     the next step, destroying it ends them at once.
// Nothing is allocated per step once the buffers have grown to the scene's needs: they are sized
// up front from PhysicsSettings, and what Bullet allocates and frees as bodies meet and part is
// recycled (detail/bullet_allocator.h).
//
// A posed ragdoll (kinematic parts with trigger colliders, carried by its root) costs next to
// nothing in the step: its parts' colliders leave the Bullet world and its bodies lie dormant,
// following their Transforms with their joints kept, until the figure falls (Ragdoll::SetRagdoll).
#include <cstdint>
#include <memory>

#include "engine/core/math_types.h"
#include "engine/core/runtime.h"
#include "engine/physics/physics_types.h"

class btCollisionObject;

namespace engine {

class Collider;
class Ragdoll;
class Rigidbody;
class WheelCollider;

namespace detail {
struct WorldImpl;
struct PhysicsAccess;
}  // namespace detail

struct PhysicsSettings {
  Vector3 gravity{0.0f, -9.81f, 0.0f};  ///< m/s²
  int solverIterations = 10;
  int contactCapacity = 4096;  ///< contact points held per step before the buffers must grow
  int pairCapacity = 1024;     ///< touching collider pairs held before the buffers must grow
  /// Overlapping bounding-box pairs (and their contact manifolds) Bullet holds before growing.
  int broadphasePairCapacity = 1024;
  /// Contact constraints Bullet's solver holds per step before its pools grow.
  int solverContactCapacity = 1024;
  /// Bytes of free blocks kept ready per small size for what Bullet allocates when bodies meet.
  int allocatorBytesPerSize = 32768;
};

class PhysicsWorld final : public RuntimeSystem {
 public:
  explicit PhysicsWorld(Runtime& runtime, PhysicsSettings settings = {});
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  /// The newest live world (the one game code talks to), or nullptr.
  static PhysicsWorld* Current();
  /// The world of a runtime, or nullptr.
  static PhysicsWorld* For(const Runtime& runtime);

  Runtime& runtime() const { return runtime_; }

  Vector3 gravity() const;
  void SetGravity(const Vector3& g);

  /// Layers a and b (0..31) stop (or start again) colliding and triggering each other.
  void IgnoreLayerCollision(int a, int b, bool ignore = true);
  bool GetIgnoreLayerCollision(int a, int b) const;
  /// Bit mask of the layers that `layer` collides with.
  std::uint32_t LayerCollisionMask(int layer) const;

  /// Whether ray casts report triggers unless told otherwise (default true).
  bool queriesHitTriggers() const { return queriesHitTriggers_; }
  void SetQueriesHitTriggers(bool on) { queriesHitTriggers_ = on; }

  /// Closest hit along a ray. `direction` need not be unit; a zero or non-finite ray hits nothing.
  /// `maxDistance` is cut to 10 km. Only colliders whose layer bit is in `layerMask` are seen.
  bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
               int layerMask = layers::kDefaultRaycastLayers,
               QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

  /// Brings attachments and poses moved by code up to date (queries and steps do it themselves).
  void SyncTransforms();

  /// Simulation steps run so far.
  std::uint64_t stepCount() const { return stepCount_; }

  // RuntimeSystem.
  void PhysicsStep(float dt) override;
  void OnComponentDestroyed(Component& c) override;

 private:
  friend class Rigidbody;
  friend class Collider;
  friend class WheelCollider;
  friend class Ragdoll;
  friend struct detail::PhysicsAccess;

  void AddBody(Rigidbody& body);
  void RemoveBody(Rigidbody& body);
  void AddCollider(Collider& collider);
  void RemoveCollider(Collider& collider);
  void AddWheel(WheelCollider& wheel);
  void RemoveWheel(WheelCollider& wheel);
  void AddRagdoll(Ragdoll& ragdoll);
  void RemoveRagdoll(Ragdoll& ragdoll);
  /// A body or collider changed in a way that needs it re-attached or rebuilt.
  void MarkDirty() { attachDirty_ = true; }
  /// Drops a component's links without any callback (its destructor runs).
  void Forget(Collider& collider);
  void Forget(Rigidbody& body);
  void Forget(WheelCollider& wheel);
  void Forget(Ragdoll& ragdoll);

  /// Closest hit along a unit direction, without syncing first.
  bool CastRay(const Vector3& origin, const Vector3& unitDirection, float length, std::uint32_t layerMask,
               bool hitTriggers, const Rigidbody* exclude, RaycastHit& hit);
  /// The nearest registered body on the component's object or above it.
  Rigidbody* FindBody(const Component& c) const;

  // Attachment and pose sync (physics_world_sync.cpp).
  void DetectChanges();
  void LookAtMove(Collider& c);  // a noted collider: scale or parent changed?
  void Resolve();
  void PushPoses();
  void WriteBack();
  void PreStep(float dt);
  void BuildShape(Collider& c);
  void Place(Collider& c, Rigidbody* body, bool standalone);
  void Unplace(Collider& c);
  void CreateBody(Rigidbody& rb);
  void RebuildBody(Rigidbody& rb);
  void DropBody(Rigidbody& rb);
  /// Whether a wheel collider rides on this body (such bodies never sleep).
  bool CarriesWheels(const Rigidbody& rb) const;
  /// Wakes every body with a contact against this object (it moves or leaves).
  void WakeTouching(const btCollisionObject& object);
  /// Marks the parts of posed ragdolls parked (and every other body not).
  void MarkParked();
  /// Puts a parked body (its colliders already unplaced) to sleep in Bullet, constraints kept.
  void ParkBody(Rigidbody& rb);

  Runtime& runtime_;
  std::unique_ptr<detail::WorldImpl> impl_;
  bool queriesHitTriggers_ = true;
  bool attachDirty_ = false;
  std::uint64_t stepCount_ = 0;
};

}  // namespace engine
