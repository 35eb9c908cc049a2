#pragma once
// Internal to engine/physics: turns Bullet's contact manifolds after each step into collider pairs
// that begin, stay and end, and runs the collision and trigger callbacks for them.
//
// Pairs are keyed by the two colliders' registration serials and kept sorted, so callbacks run in
// the same order on every run. A pair begins once and ends once: a collider that leaves the
// simulation ends its pairs (the exits run at the next dispatch, or at once when it is destroyed).
#include <cstdint>
#include <vector>

#include "engine/core/object.h"
#include "engine/physics/physics_types.h"

class btDispatcher;

namespace engine::detail {

class ContactTracker {
 public:
  /// Sets the buffers' capacities up front (contact points, pairs).
  void Reserve(int contacts, int pairs);
  /// Reads the step's manifolds into the touching pairs and their contact points.
  void Collect(btDispatcher& dispatcher);
  /// Runs the step's callbacks: pending exits, then enters and stays in pair order.
  void Dispatch();
  /// The collider left the simulation (disabled, deactivated): its begun pairs end.
  void RemoveCollider(const Collider& c);
  /// The collider is about to be destroyed: its pending exits run now.
  void FlushExitsOf(const Collider& c);
  /// Drops everything about the collider without callbacks.
  void Forget(const Collider& c);
  void Clear();

 private:
  struct Touch {
    std::uint64_t key = 0;
    std::uint32_t seq = 0;
    Collider* a = nullptr;  // lower serial
    Collider* b = nullptr;
    ContactPoint point;  // seen from a
    Vector3 impulseOnA{0.0f};
  };
  struct TouchKey {
    std::uint64_t key = 0;
    std::uint32_t seq = 0;  // the touch's index in touches_
  };
  struct Pair {
    std::uint64_t key = 0;
    Collider* a = nullptr;
    Collider* b = nullptr;
    Ref<Rigidbody> bodyA;
    Ref<Rigidbody> bodyB;
    std::uint32_t first = 0;  // contacts_ range, seen from a
    std::uint32_t count = 0;
    Vector3 relativeVelocity{0.0f};  // b's velocity minus a's
    Vector3 impulseOnA{0.0f};
    bool trigger = false;
    bool entered = false;  // its enter has run
    bool dead = false;     // ended early; dropped at the next Collect
  };
  struct Exit {
    std::uint64_t key = 0;
    Ref<Collider> a;
    Ref<Collider> b;
    Ref<Rigidbody> bodyA;
    Ref<Rigidbody> bodyB;
    bool trigger = false;
  };
  enum class Phase { Enter, Stay, Exit };

  void QueueExit(const Pair& p);
  void DeliverPair(Pair& p, Phase phase);
  void DeliverExit(const Exit& e);
  void DeliverTrigger(Collider& self, Rigidbody* selfBody, Collider& other, Phase phase);
  void DeliverCollision(Collider& self, Rigidbody* selfBody, const Collision& record, Phase phase);

  std::vector<Touch> touches_;
  std::vector<TouchKey> order_;  // touches_ by pair, then seq
  std::vector<ContactPoint> contacts_;
  std::vector<ContactPoint> flipped_;  // the contacts seen from b, for b's callbacks
  std::vector<Pair> pairs_;
  std::vector<Pair> scratch_;
  std::vector<Exit> exits_;
  bool dispatching_ = false;
};

}  // namespace engine::detail
