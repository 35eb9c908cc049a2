#include "engine/physics/detail/contact_tracker.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/physics/detail/bullet_state.h"

namespace engine::detail {

namespace {

// A solid pair also counts as touching within this gap, so resting contact does not flicker
// between enter and exit as the solver settles.
constexpr float kTouchDistance = 0.01f;

std::uint64_t PairKey(std::uint32_t a, std::uint32_t b) {
  return (static_cast<std::uint64_t>(a) << 32) | static_cast<std::uint64_t>(b);
}

Vector3 PointVelocity(const Rigidbody* body, const Vector3& p) {
  if (body == nullptr) return Vector3(0.0f);
  const BodyState* s = PhysicsAccess::State(*body);
  if (s == nullptr) return Vector3(0.0f);
  return s->preVelocity + glm::cross(s->preAngularVelocity, p - s->preCenter);
}

// A component whose type overrides none of the callbacks costs nothing here.
bool TakesPhysicsEvents(const Component& c) {
  return (c.steps() & kStepPhysicsEvents) != 0;
}

// Calls `call` on every live, enabled component of the object that takes physics events.
// Components added by a callback are seen (indices, not iterators).
template <class F>
void ForEachReceiver(GameObject& go, F&& call) {
  if (go.IsDestroyQueued()) return;
  for (std::size_t i = 0; i < go.components().size(); ++i) {
    Component* c = go.components()[i].get();
    if (c == &go.transform() || !c->isActiveAndEnabled() || !TakesPhysicsEvents(*c)) continue;
    call(c);
  }
}

template <class F>
void ForEachSide(Collider& self, Rigidbody* selfBody, F&& call) {
  GameObject& go = self.gameObject();
  ForEachReceiver(go, call);
  if (selfBody != nullptr && &selfBody->gameObject() != &go) ForEachReceiver(selfBody->gameObject(), call);
}

struct TriggerCall {
  Collider* other;
};
struct CollisionCall {
  const Collision* record;
};

}  // namespace

void ContactTracker::Reserve(int contacts, int pairs) {
  const auto c = static_cast<std::size_t>(std::max(contacts, 16));
  const auto p = static_cast<std::size_t>(std::max(pairs, 16));
  touches_.reserve(c);
  order_.reserve(c);
  contacts_.reserve(c);
  flipped_.reserve(64);
  pairs_.reserve(p);
  scratch_.reserve(p);
  exits_.reserve(p);
}

void ContactTracker::Collect(btDispatcher& dispatcher) {
  touches_.clear();
  const int manifolds = dispatcher.getNumManifolds();
  btPersistentManifold* const* all = manifolds > 0 ? dispatcher.getInternalManifoldPointer() : nullptr;
  std::uint32_t seq = 0;
  for (int m = 0; m < manifolds; ++m) {
    const btPersistentManifold* manifold = all[m];
    const int n = manifold->getNumContacts();
    if (n == 0) continue;
    const btCollisionObject* o0 = manifold->getBody0();
    const btCollisionObject* o1 = manifold->getBody1();
    for (int i = 0; i < n; ++i) {
      const btManifoldPoint& p = manifold->getContactPoint(i);
      Collider* c0 = ColliderOf(o0, p.m_index0);
      Collider* c1 = ColliderOf(o1, p.m_index1);
      if (c0 == nullptr || c1 == nullptr || c0 == c1) continue;
      const ColliderState* s0 = PhysicsAccess::State(*c0);
      const ColliderState* s1 = PhysicsAccess::State(*c1);
      if (s0 == nullptr || s1 == nullptr) continue;
      const bool trigger = c0->isTrigger() || c1->isTrigger();
      const float distance = p.getDistance();
      // A solid pair touches once the solver pushes on it (it stops bodies just short of the
      // surface) or the surfaces are within reach; a trigger once the shapes overlap.
      const bool touching =
          trigger ? distance < 0.0f : (distance < kTouchDistance || p.getAppliedImpulse() > 0.0f);
      if (!touching) continue;
      // Bullet's normal points from body 1 to body 0; a contact's normal points toward its own side.
      const bool zeroIsA = s0->serial < s1->serial;
      const Vector3 n0 = FromBt(p.m_normalWorldOnB);
      Touch t;
      t.a = zeroIsA ? c0 : c1;
      t.b = zeroIsA ? c1 : c0;
      t.key = zeroIsA ? PairKey(s0->serial, s1->serial) : PairKey(s1->serial, s0->serial);
      t.seq = seq++;
      t.point.point = 0.5f * (FromBt(p.getPositionWorldOnA()) + FromBt(p.getPositionWorldOnB()));
      t.point.normal = zeroIsA ? n0 : -n0;
      t.point.separation = distance;
      t.point.thisCollider = t.a;
      t.point.otherCollider = t.b;
      t.impulseOnA = t.point.normal * p.getAppliedImpulse();
      touches_.push_back(t);
    }
  }
  // Sorted by pair, then in manifold order: the keys are sorted, not the touches themselves.
  order_.clear();
  for (const Touch& touch : touches_) order_.push_back(TouchKey{touch.key, touch.seq});
  std::sort(order_.begin(), order_.end(), [](const TouchKey& x, const TouchKey& y) {
    return x.key != y.key ? x.key < y.key : x.seq < y.seq;
  });

  // Merge this step's touching pairs with the last step's (both sorted by key).
  contacts_.clear();
  scratch_.clear();
  std::size_t oldIndex = 0;
  std::size_t t = 0;
  while (t < order_.size() || oldIndex < pairs_.size()) {
    const bool haveNew = t < order_.size();
    const bool haveOld = oldIndex < pairs_.size();
    if (haveOld && (!haveNew || pairs_[oldIndex].key < order_[t].key)) {
      // Not touching any more.
      const Pair& old = pairs_[oldIndex++];
      if (!old.dead && old.entered) QueueExit(old);
      continue;
    }
    // A group of touches with one key: this step's pair.
    const Touch& head = touches_[order_[t].seq];
    Pair p;
    p.key = head.key;
    p.a = head.a;
    p.b = head.b;
    p.bodyA = PhysicsAccess::State(*p.a)->body;
    p.bodyB = PhysicsAccess::State(*p.b)->body;
    p.trigger = head.a->isTrigger() || head.b->isTrigger();
    p.first = static_cast<std::uint32_t>(contacts_.size());
    p.relativeVelocity =
        PointVelocity(p.bodyB.Get(), head.point.point) - PointVelocity(p.bodyA.Get(), head.point.point);
    while (t < order_.size() && order_[t].key == p.key) {
      const Touch& touch = touches_[order_[t].seq];
      contacts_.push_back(touch.point);
      p.impulseOnA += touch.impulseOnA;
      ++t;
    }
    p.count = static_cast<std::uint32_t>(contacts_.size()) - p.first;
    if (haveOld && pairs_[oldIndex].key == p.key) {
      const Pair& old = pairs_[oldIndex++];
      if (!old.dead) {
        if (old.trigger == p.trigger) {
          p.entered = old.entered;
        } else if (old.entered) {
          QueueExit(old);  // a collider turned into (or out of) a trigger: one kind ends, the other begins
        }
      }
    }
    scratch_.push_back(p);
  }
  pairs_.swap(scratch_);
}

void ContactTracker::QueueExit(const Pair& p) {
  Exit e;
  e.key = p.key;
  e.a = p.a;
  e.b = p.b;
  e.bodyA = p.bodyA;
  e.bodyB = p.bodyB;
  e.trigger = p.trigger;
  exits_.push_back(e);
}

void ContactTracker::Dispatch() {
  dispatching_ = true;
  // Exits queued by a callback below run in this loop too when they come before its end.
  for (std::size_t i = 0; i < exits_.size(); ++i) {
    const Exit e = exits_[i];
    DeliverExit(e);
  }
  exits_.clear();
  for (std::size_t i = 0; i < pairs_.size(); ++i) {
    if (pairs_[i].dead) continue;
    const Phase phase = pairs_[i].entered ? Phase::Stay : Phase::Enter;
    // Marked first: once one side has heard the enter, the pair has begun and will end.
    pairs_[i].entered = true;
    DeliverPair(pairs_[i], phase);
  }
  dispatching_ = false;
}

void ContactTracker::DeliverPair(Pair& p, Phase phase) {
  Collider* a = p.a;
  Collider* b = p.b;
  Rigidbody* bodyA = p.bodyA.Get();
  Rigidbody* bodyB = p.bodyB.Get();
  if (p.trigger) {
    DeliverTrigger(*a, bodyA, *b, phase);
    DeliverTrigger(*b, bodyB, *a, phase);
    return;
  }
  Collision fromA;
  fromA.collider = b;
  fromA.rigidbody = bodyB;
  fromA.contacts = std::span<const ContactPoint>(contacts_.data() + p.first, p.count);
  fromA.relativeVelocity = p.relativeVelocity;
  fromA.impulse = p.impulseOnA;
  DeliverCollision(*a, bodyA, fromA, phase);

  flipped_.clear();
  for (std::uint32_t i = 0; i < p.count; ++i) {
    ContactPoint c = contacts_[p.first + i];
    c.normal = -c.normal;
    std::swap(c.thisCollider, c.otherCollider);
    flipped_.push_back(c);
  }
  Collision fromB;
  fromB.collider = a;
  fromB.rigidbody = bodyA;
  fromB.contacts = std::span<const ContactPoint>(flipped_.data(), flipped_.size());
  fromB.relativeVelocity = -p.relativeVelocity;
  fromB.impulse = -p.impulseOnA;
  DeliverCollision(*b, bodyB, fromB, phase);
}

void ContactTracker::DeliverExit(const Exit& e) {
  Collider* a = e.a.Get();
  Collider* b = e.b.Get();
  if (a == nullptr || b == nullptr) return;  // a destroyed collider took its exits with it
  Rigidbody* bodyA = e.bodyA.Get();
  Rigidbody* bodyB = e.bodyB.Get();
  if (e.trigger) {
    DeliverTrigger(*a, bodyA, *b, Phase::Exit);
    DeliverTrigger(*b, bodyB, *a, Phase::Exit);
    return;
  }
  Collision fromA;
  fromA.collider = b;
  fromA.rigidbody = bodyB;
  DeliverCollision(*a, bodyA, fromA, Phase::Exit);
  Collision fromB;
  fromB.collider = a;
  fromB.rigidbody = bodyA;
  DeliverCollision(*b, bodyB, fromB, Phase::Exit);
}

void ContactTracker::DeliverTrigger(Collider& self, Rigidbody* selfBody, Collider& other, Phase phase) {
  TriggerCall call{&other};
  ForEachSide(self, selfBody, [&](Component* c) {
    switch (phase) {
      case Phase::Enter:
        SafeCall(
            c, "OnTriggerEnter",
            [](Component* comp, void* ctx) { comp->OnTriggerEnter(*static_cast<TriggerCall*>(ctx)->other); },
            &call);
        break;
      case Phase::Stay:
        SafeCall(
            c, "OnTriggerStay",
            [](Component* comp, void* ctx) { comp->OnTriggerStay(*static_cast<TriggerCall*>(ctx)->other); },
            &call);
        break;
      case Phase::Exit:
        SafeCall(
            c, "OnTriggerExit",
            [](Component* comp, void* ctx) { comp->OnTriggerExit(*static_cast<TriggerCall*>(ctx)->other); },
            &call);
        break;
    }
  });
}

void ContactTracker::DeliverCollision(Collider& self, Rigidbody* selfBody, const Collision& record,
                                      Phase phase) {
  CollisionCall call{&record};
  ForEachSide(self, selfBody, [&](Component* c) {
    switch (phase) {
      case Phase::Enter:
        SafeCall(
            c, "OnCollisionEnter",
            [](Component* comp, void* ctx) {
              comp->OnCollisionEnter(*static_cast<CollisionCall*>(ctx)->record);
            },
            &call);
        break;
      case Phase::Stay:
        SafeCall(
            c, "OnCollisionStay",
            [](Component* comp, void* ctx) {
              comp->OnCollisionStay(*static_cast<CollisionCall*>(ctx)->record);
            },
            &call);
        break;
      case Phase::Exit:
        SafeCall(
            c, "OnCollisionExit",
            [](Component* comp, void* ctx) {
              comp->OnCollisionExit(*static_cast<CollisionCall*>(ctx)->record);
            },
            &call);
        break;
    }
  });
}

void ContactTracker::RemoveCollider(const Collider& c) {
  for (Pair& p : pairs_) {
    if (p.dead || (p.a != &c && p.b != &c)) continue;
    if (p.entered) QueueExit(p);
    p.dead = true;
  }
}

void ContactTracker::FlushExitsOf(const Collider& c) {
  if (dispatching_) return;  // destruction waits for the end of the frame; never inside a dispatch
  const ObjectId id = c.Id();
  std::size_t keep = 0;
  for (std::size_t i = 0; i < exits_.size(); ++i) {
    const Exit e = exits_[i];
    if (e.a.Id() == id || e.b.Id() == id) {
      DeliverExit(e);
    } else {
      exits_[keep++] = e;
    }
  }
  exits_.resize(keep);
}

void ContactTracker::Forget(const Collider& c) {
  for (Pair& p : pairs_)
    if (p.a == &c || p.b == &c) p.dead = true;
  const ObjectId id = c.Id();
  exits_.erase(std::remove_if(exits_.begin(), exits_.end(),
                              [id](const Exit& e) { return e.a.Id() == id || e.b.Id() == id; }),
               exits_.end());
}

void ContactTracker::Clear() {
  touches_.clear();
  order_.clear();
  contacts_.clear();
  pairs_.clear();
  scratch_.clear();
  exits_.clear();
}

}  // namespace engine::detail
