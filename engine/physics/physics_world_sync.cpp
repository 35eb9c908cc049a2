// PhysicsWorld, second half: attaching colliders to bodies, building Bullet shapes and bodies, and
// keeping Transforms and Bullet poses in step on both sides of the simulation.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "engine/core/game_object.h"
#include "engine/core/mathf.h"
#include "engine/physics/detail/carried_pose.h"
#include "engine/physics/detail/world_impl.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/ragdoll.h"
#include "engine/physics/triangle_mesh.h"

namespace engine {

namespace {

constexpr float kMinExtent = 1e-4f;  // metres: smaller shapes are made this size
constexpr float kDefaultMargin = 0.04f;
constexpr float kFriction = 0.6f;
// A free body slower than these for two seconds falls asleep (Bullet's own 0.8 m/s would freeze a
// prop still sliding to a stop).
constexpr float kSleepSpeed = 0.1f;  // m/s
constexpr float kSleepSpin = 0.1f;   // rad/s

// The pose of a collider's shape: its object's pose moved to the shape centre (scale applies to
// the offset, not to the frame).
btTransform ShapePose(const Collider& c) {
  const Transform& t = c.transform();
  return detail::MakeTransform(t.TransformPoint(c.Shape().center), t.rotation());
}

using detail::AtOrigin;

// A body's frame sits at its centre of mass, turned with its object.
btTransform BodyFrame(const Rigidbody& rb) {
  const Transform& t = rb.transform();
  const Quaternion q = t.rotation();
  return detail::CentreFrame(t.position(), q, rb.centerOfMass());
}

bool carriedPosesWait = true;

float Volume(const btCollisionShape& shape) {
  switch (shape.getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
      const btVector3 h = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
      return 8.0f * h.x() * h.y() * h.z();
    }
    case SPHERE_SHAPE_PROXYTYPE: {
      const float r = static_cast<const btSphereShape&>(shape).getRadius();
      return 4.0f / 3.0f * Mathf::PI * r * r * r;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto& c = static_cast<const btCapsuleShape&>(shape);
      const float r = c.getRadius();
      return Mathf::PI * r * r * (2.0f * c.getHalfHeight()) + 4.0f / 3.0f * Mathf::PI * r * r * r;
    }
    default:
      return 0.0f;
  }
}

// Principal moments about the centre of mass along the body's axes: each child's own inertia,
// turned into the body frame and shifted by the parallel-axis rule (products of inertia dropped).
Vector3 ComputeInertia(const std::vector<Collider*>& children, float mass) {
  if (children.empty()) return Vector3(0.1f * mass);  // a solid ball of 0.5 m
  float total = 0.0f;
  for (const Collider* c : children) total += Volume(*detail::PhysicsAccess::State(*c)->shape);
  btMatrix3x3 sum(0, 0, 0, 0, 0, 0, 0, 0, 0);
  for (const Collider* c : children) {
    const detail::ColliderState& s = *detail::PhysicsAccess::State(*c);
    const float share = total > 0.0f ? Volume(*s.shape) / total : 1.0f / static_cast<float>(children.size());
    const float m = mass * share;
    btVector3 own(0, 0, 0);
    s.shape->calculateLocalInertia(m, own);
    const btMatrix3x3& r = s.local.getBasis();
    const btMatrix3x3 turned = r.scaled(own) * r.transpose();
    const btVector3 d = s.local.getOrigin();
    const float dd = d.length2();
    const btMatrix3x3 shift(dd - d.x() * d.x(), -d.x() * d.y(), -d.x() * d.z(), -d.y() * d.x(),
                            dd - d.y() * d.y(), -d.y() * d.z(), -d.z() * d.x(), -d.z() * d.y(),
                            dd - d.z() * d.z());
    for (int i = 0; i < 3; ++i) sum[i] += turned[i] + shift[i] * m;
  }
  const float floor = 1e-6f * mass;
  return Vector3(std::max(sum[0][0], floor), std::max(sum[1][1], floor), std::max(sum[2][2], floor));
}

bool IsIdentity(const btTransform& t) {
  constexpr float kTolerance = 1e-6f;
  const btMatrix3x3& m = t.getBasis();
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (std::fabs(m[i][j] - (i == j ? 1.0f : 0.0f)) > kTolerance) return false;
  return t.getOrigin().length2() <= kTolerance * kTolerance;
}

void ClearCompound(detail::BodyState& b) {
  if (b.compound == nullptr) return;
  if (b.direct) {
    // The child's shape may be about to go: the body holds the (empty) compound until rebuilt.
    b.body->setCollisionShape(b.compound.get());
    b.direct = false;
  }
  for (int i = b.compound->getNumChildShapes() - 1; i >= 0; --i) b.compound->removeChildShapeByIndex(i);
  for (Collider* c : b.children) detail::PhysicsAccess::State(*c)->childIndex = -1;
  b.rebuild = true;
}

// Few colliders a step: an insertion sort by a key, in place.
template <typename Key>
void SortBy(std::vector<Collider*>& list, Key key) {
  for (std::size_t i = 1; i < list.size(); ++i) {
    Collider* c = list[i];
    const auto k = key(*c);
    std::size_t j = i;
    for (; j > 0 && key(*list[j - 1]) > k; --j) list[j] = list[j - 1];
    list[j] = c;
  }
}

}  // namespace

namespace detail {

void SettleCarriedPose(const Rigidbody& rb) {
  if (rb.carried_ != nullptr && rb.state_ != nullptr && rb.carried_->Waits()) rb.carried_->Settle(*rb.state_);
}

bool CarriedPosesWait() {
  return carriedPosesWait;
}

void SetCarriedPosesWait(bool on) {
  carriedPosesWait = on;
}

}  // namespace detail

// ---- change detection and attachment -----------------------------------------------------------

void PhysicsWorld::DetectChanges() {
  // Only a collider whose transform moved or whose layer changed since the last push can need
  // anything: the level's hundreds of still road pieces and volumes are not looked at.
  std::vector<Collider*>& relayered = impl_->noted;
  relayered.clear();
  for (const TransformWatch* w : impl_->journal.changed()) {
    auto* c = static_cast<Collider*>(w->owner);
    detail::ColliderState& s = *c->state_;
    if (c->gameObject().layer() != s.layer) {
      relayered.push_back(c);
      continue;
    }
    LookAtMove(*c);
  }
  if (relayered.empty()) return;
  // Leaving and joining Bullet's world reorders its objects: in registration order, as a pass over
  // every collider would.
  SortBy(relayered, [](const Collider& c) { return c.state_->serial; });
  for (Collider* c : relayered) {
    // Pairs are filtered when they form: leave and join again under the new layer.
    c->state_->layer = c->gameObject().layer();
    Unplace(*c);
    LookAtMove(*c);
  }
}

void PhysicsWorld::LookAtMove(Collider& c) {
  detail::ColliderState& s = *c.state_;
  // A posed ragdoll's part rides along unseen: it is looked at again when the figure falls.
  if (s.parked) return;
  const Transform& t = c.transform();
  if (t.version() == s.version) return;
  if (t.lossyScale() != s.scale) {
    s.shapeDirty = true;
    attachDirty_ = true;
  }
  if (s.placed && FindBody(c) != s.body) attachDirty_ = true;  // re-parented
}

void PhysicsWorld::Resolve() {
  if (!attachDirty_) return;
  attachDirty_ = false;
  for (Rigidbody* rb : impl_->bodies)
    if (rb->state_->body == nullptr) CreateBody(*rb);
  MarkParked();
  for (Collider* c : impl_->colliders) {
    detail::ColliderState& s = *c->state_;
    Rigidbody* want = FindBody(*c);
    if (want != nullptr && want->state_->parked) {
      // Out of the simulation with its body (its touching pairs end at the next step), and out of
      // sight: it moves with its figure every step.
      Unplace(*c);
      s.parked = true;
      impl_->journal.Unwatch(s.watch);
      continue;
    }
    if (s.parked) {
      s.parked = false;
      impl_->journal.Watch(s.watch, c->transform());
      s.layer = c->gameObject().layer();                                // unseen while parked
      if (c->transform().lossyScale() != s.scale) s.shapeDirty = true;  // unseen while parked
    }
    const bool standalone = want == nullptr || c->isTrigger() || c->Shape().kind == ColliderShape::Kind::Mesh;
    if (s.placed && !s.shapeDirty && s.body == want && s.standalone == standalone) continue;
    Unplace(*c);
    if (s.shapeDirty) BuildShape(*c);
    Place(*c, want, standalone);
  }
  for (Rigidbody* rb : impl_->bodies) {
    detail::BodyState& b = *rb->state_;
    if (!b.parked && b.dormant) b.rebuild = true;  // the figure fell: live again where it stands
    if (b.rebuild) RebuildBody(*rb);
    if (b.parked && !b.dormant) ParkBody(*rb);
  }
  for (WheelCollider* w : impl_->wheels) w->body_ = FindBody(*w);
  attachDirty_ = false;  // placing marks it; everything is placed now
}

void PhysicsWorld::BuildShape(Collider& c) {
  detail::ColliderState& s = *c.state_;
  const ColliderShape desc = c.Shape();
  const Vector3 worldScale = c.transform().lossyScale();
  const Vector3 scale = glm::abs(worldScale);
  s.shape.reset();
  switch (desc.kind) {
    case ColliderShape::Kind::Box: {
      const Vector3 half = glm::max(0.5f * desc.size * scale, Vector3(kMinExtent));
      auto box = std::make_unique<btBoxShape>(detail::ToBt(half));
      // Bullet keeps the margin inside the box: thin boxes get a thinner one.
      box->setMargin(std::min(kDefaultMargin, 0.25f * std::min(half.x, std::min(half.y, half.z))));
      s.shape = std::move(box);
      break;
    }
    case ColliderShape::Kind::Sphere: {
      const float r = std::max(desc.radius * std::max(scale.x, std::max(scale.y, scale.z)), kMinExtent);
      s.shape = std::make_unique<btSphereShape>(r);
      break;
    }
    case ColliderShape::Kind::Capsule: {
      const int axisIndex = std::clamp(desc.direction, 0, 2);
      const float along = scale[axisIndex];
      const float across = std::max(scale[(axisIndex + 1) % 3], scale[(axisIndex + 2) % 3]);
      const float r = std::max(desc.radius * across, kMinExtent);
      const float cylinder = std::max(desc.height * along, 2.0f * r) - 2.0f * r;
      if (axisIndex == 0)
        s.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
      else if (axisIndex == 2)
        s.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
      else
        s.shape = std::make_unique<btCapsuleShape>(r, cylinder);
      break;
    }
    case ColliderShape::Kind::Mesh: {
      if (desc.mesh != nullptr && desc.mesh->shapeData() != nullptr)
        s.shape = detail::MakeMeshShape(*desc.mesh->shapeData(),
                                        detail::ToBt(glm::max(scale, Vector3(kMinExtent))));
      break;
    }
  }
  if (s.shape != nullptr) s.shape->setUserPointer(&c);
  s.scale = worldScale;
  s.shapeDirty = false;
}

void PhysicsWorld::Place(Collider& c, Rigidbody* body, bool standalone) {
  detail::ColliderState& s = *c.state_;
  s.placed = true;
  s.body = body;
  s.standalone = standalone;
  s.childIndex = -1;
  s.version = c.transform().version();
  s.placeSeq = impl_->nextPlace++;
  if (s.shape == nullptr) return;  // an empty mesh: registered, colliding with nothing
  if (!standalone) {
    detail::BodyState& b = *body->state_;
    b.children.push_back(&c);
    ClearCompound(b);
    return;
  }
  auto object = std::make_unique<btCollisionObject>();
  object->setCollisionShape(s.shape.get());
  object->setWorldTransform(ShapePose(c));
  int flags = object->getCollisionFlags();
  flags |= body != nullptr ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  if (c.isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  if (c.Shape().kind == ColliderShape::Kind::Mesh) flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  object->setCollisionFlags(flags);
  object->setFriction(kFriction);
  // Objects that follow a body move every step; static geometry stays put (and out of the
  // per-step bounds update) until code moves it.
  object->forceActivationState(body != nullptr ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
  s.link = detail::ObjectLink{};
  s.link.body = body;
  s.link.collider = &c;
  s.link.layers = 1u << (s.layer & 31);
  s.link.collidesWith = impl_->Row(s.layer);
  s.link.trigger = c.isTrigger();
  object->setUserPointer(&s.link);
  impl_->world.addCollisionObject(object.get());
  s.object = std::move(object);
  impl_->standalone.push_back(&c);
}

void PhysicsWorld::Unplace(Collider& c) {
  detail::ColliderState& s = *c.state_;
  if (!s.placed) return;
  if (s.object != nullptr) {
    WakeTouching(*s.object);  // what lay on it must fall
    impl_->world.removeCollisionObject(s.object.get());
    s.object.reset();
    impl_->standalone.erase(std::remove(impl_->standalone.begin(), impl_->standalone.end(), &c),
                            impl_->standalone.end());
  } else if (s.body != nullptr && s.body->state_ != nullptr) {
    detail::BodyState& b = *s.body->state_;
    ClearCompound(b);
    b.children.erase(std::remove(b.children.begin(), b.children.end(), &c), b.children.end());
  }
  s.placed = false;
  s.body = nullptr;
  s.childIndex = -1;
  attachDirty_ = true;
}

// ---- bodies ----------------------------------------------------------------------------------------

bool PhysicsWorld::CarriesWheels(const Rigidbody& rb) const {
  for (const WheelCollider* w : impl_->wheels)
    if (FindBody(*w) == &rb) return true;
  return false;
}

void PhysicsWorld::WakeTouching(const btCollisionObject& object) {
  btDispatcher& dispatcher = impl_->dispatcher;
  const int manifolds = dispatcher.getNumManifolds();
  for (int m = 0; m < manifolds; ++m) {
    btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
    if (manifold->getNumContacts() == 0) continue;
    const btCollisionObject* a = manifold->getBody0();
    const btCollisionObject* b = manifold->getBody1();
    if (a == &object) const_cast<btCollisionObject*>(b)->activate();
    if (b == &object) const_cast<btCollisionObject*>(a)->activate();
  }
}

void PhysicsWorld::CreateBody(Rigidbody& rb) {
  detail::BodyState& b = *rb.state_;
  b.compound = std::make_unique<btCompoundShape>(true, 0);
  btRigidBody::btRigidBodyConstructionInfo info(rb.mass_, nullptr, b.compound.get(), btVector3(1, 1, 1));
  // Born where it stands: a kinematic body's first step would read the move from the origin as
  // its velocity (and throw whatever it touches or holds by a joint).
  info.m_startWorldTransform = BodyFrame(rb);
  info.m_friction = kFriction;
  info.m_restitution = 0.0f;
  info.m_linearDamping = 0.0f;
  info.m_angularDamping = 0.0f;
  b.body = std::make_unique<btRigidBody>(info);
  if (rb.carried_ == nullptr) rb.carried_ = std::make_unique<detail::CarriedPose>();
  rb.carried_->Clear();
  b.body->setUserPointer(&b.link);
  b.body->setLinearVelocity(detail::ToBt(rb.velocity_));
  b.body->setAngularVelocity(detail::ToBt(rb.angularVelocity_));
  b.rebuild = true;
}

void PhysicsWorld::RebuildBody(Rigidbody& rb) {
  detail::BodyState& b = *rb.state_;
  btRigidBody& body = *b.body;
  detail::SettleCarriedPose(rb);
  detail::SettleCarriedVelocity(b);  // a falling figure's part leaves with the velocity it was carried at
  if (b.inWorld) {
    impl_->world.removeRigidBody(&body);
    b.inWorld = false;
  }
  // Children in registration order, so the compound (and every contact's child index) repeats.
  std::sort(b.children.begin(), b.children.end(), [](const Collider* x, const Collider* y) {
    return detail::PhysicsAccess::State(*x)->serial < detail::PhysicsAccess::State(*y)->serial;
  });
  ClearCompound(b);
  const btTransform frame = BodyFrame(rb);
  const btTransform toBody = frame.inverse();
  std::uint32_t layers = 0;
  std::uint32_t collides = 0;
  for (std::size_t i = 0; i < b.children.size(); ++i) {
    Collider* c = b.children[i];
    detail::ColliderState& s = *c->state_;
    s.local = toBody * ShapePose(*c);
    s.childIndex = static_cast<int>(i);
    s.version = c->transform().version();
    layers |= 1u << (s.layer & 31);
    collides |= impl_->Row(s.layer);
  }
  b.direct = b.children.size() == 1 && IsIdentity(b.children[0]->state_->local);
  if (b.direct) {
    b.children[0]->state_->local.setIdentity();
    body.setCollisionShape(b.children[0]->state_->shape.get());
  } else {
    for (Collider* c : b.children) b.compound->addChildShape(c->state_->local, c->state_->shape.get());
    body.setCollisionShape(b.compound.get());
  }
  b.inertia = ComputeInertia(b.children, rb.mass_);
  b.link = detail::ObjectLink{};
  b.link.body = &rb;
  b.link.isBody = true;
  b.link.layers = layers;
  b.link.collidesWith = collides;
  b.link.dynamic = !rb.isKinematic_;

  int flags = body.getCollisionFlags() &
              ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (rb.isKinematic_) {
    body.setMassProps(0.0f, btVector3(0, 0, 0));
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  } else {
    body.setMassProps(rb.mass_, detail::ToBt(b.inertia));
  }
  body.setCollisionFlags(flags);
  body.setFlags(rb.useGravity_ ? body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY
                               : body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
  if (!rb.useGravity_) body.setGravity(btVector3(0, 0, 0));
  body.setLinearFactor(detail::ToBt(rb.LinearFactor()));
  body.setAngularFactor(detail::ToBt(rb.AngularFactor()));
  body.setCenterOfMassTransform(frame);
  body.updateInertiaTensor();
  impl_->world.addRigidBody(&body);
  // A body on wheels is driven every step and a kinematic one follows its Transform: they stay
  // awake. Anything else at rest (a prop dropped on the road, a fallen rider) sleeps, costing no
  // step, until something touches it, code moves or pushes it, or what it lies on goes.
  if (rb.isKinematic_ || CarriesWheels(rb)) {
    body.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    body.forceActivationState(ACTIVE_TAG);
    body.setDeactivationTime(0.0f);
    body.setSleepingThresholds(kSleepSpeed, kSleepSpin);
  }
  b.inWorld = true;
  b.rebuild = false;
  b.dormant = false;
  b.version = rb.transform().version();
}

void PhysicsWorld::DropBody(Rigidbody& rb) {
  for (detail::JointHook* j : impl_->joints) j->OnBodyDropping(rb);
  detail::BodyState& b = *rb.state_;
  if (b.inWorld) {
    WakeTouching(*b.body);  // what rested on it must fall
    impl_->world.removeRigidBody(b.body.get());
    b.inWorld = false;
  }
  ClearCompound(b);
  for (Collider* c : b.children) {
    detail::ColliderState& s = *c->state_;
    s.placed = false;
    s.body = nullptr;
  }
  b.children.clear();
  // Colliders that followed this body as objects of their own go too (placed again later).
  for (std::size_t i = impl_->standalone.size(); i-- > 0;) {
    Collider* c = impl_->standalone[i];
    if (c->state_->body == &rb) Unplace(*c);
  }
  for (WheelCollider* w : impl_->wheels)
    if (w->body_ == &rb) w->body_ = nullptr;
  attachDirty_ = true;
}

void PhysicsWorld::MarkParked() {
  for (Rigidbody* rb : impl_->bodies) rb->state_->parked = false;
  for (const Ragdoll* r : impl_->ragdolls) {
    if (!r->ParksParts()) continue;
    for (const Ref<Rigidbody>& part : r->bodies_) {
      Rigidbody* rb = part.Get();
      // A part made dynamic by hand while the figure is posed stays in the simulation.
      if (rb != nullptr && rb->world_ == this && rb->state_ != nullptr && rb->isKinematic_)
        rb->state_->parked = true;
    }
  }
}

void PhysicsWorld::ParkBody(Rigidbody& rb) {
  // The body stays in the Bullet world, so the constraints on it (and its joints' rest pose) stay
  // too; with no shape of its own left, it meets nothing, no ray sees it and nobody updates its
  // bounds. Asleep, Bullet's step passes it by; it still follows its Transform, and its carried
  // velocity is made from the poses PreStep keeps when something reads it.
  detail::SettleCarriedPose(rb);
  detail::BodyState& b = *rb.state_;
  btRigidBody& body = *b.body;
  body.forceActivationState(ISLAND_SLEEPING);
  b.movedTo = body.getInterpolationWorldTransform();
  b.velocityOwed = false;
  b.link.layers = 0;
  b.link.collidesWith = 0;
  if (btBroadphaseProxy* proxy = body.getBroadphaseHandle())
    impl_->world.getPairCache()->cleanProxyFromPairs(proxy, &impl_->dispatcher);
  b.dormant = true;
}

// ---- poses -------------------------------------------------------------------------------------------

void PhysicsWorld::PushPoses() {
  btDiscreteDynamicsWorld& world = impl_->world;
  for (Rigidbody* rb : impl_->bodies) {
    detail::BodyState& b = *rb->state_;
    if (!b.inWorld) continue;
    const Transform& t = rb->transform();
    const bool moved = t.version() != b.version;
    if (b.dormant) {
      // Only the pose, no bounds: Bullet still reads a carried part's velocity from its moves, and
      // a joint built now starts from where the part is. Asleep, nothing reads it in the step, so
      // what it is made of is kept and it is made when read (CarriedPose).
      if (moved) {
        detail::CarriedPose& c = *rb->carried_;
        if (carriedPosesWait && b.body->getActivationState() == ISLAND_SLEEPING) {
          const std::uint8_t i = c.FreeSource();
          t.CapturePose(c.sources[i].pose);
          c.sources[i].centerOfMass = rb->centerOfMass_;
          c.world = i;
          c.worldWaits = true;
        } else {
          b.body->setWorldTransform(BodyFrame(*rb));
          c.worldWaits = false;
        }
      }
      b.version = t.version();
      continue;
    }
    bool childMoved = false;
    btTransform frame;
    if (moved) {
      frame = BodyFrame(*rb);
      b.body->activate();  // moved by code: a sleeping body looks around again
      if (rb->isKinematic_)
        b.body->setWorldTransform(frame);  // Bullet turns the move into the body's velocity
      else
        b.body->setCenterOfMassTransform(frame);  // a teleport: velocity kept
      b.version = t.version();
    }
    for (Collider* c : b.children) {
      detail::ColliderState& s = *c->state_;
      const std::uint64_t v = c->transform().version();
      if (v == s.version) continue;
      s.version = v;
      if (!moved) frame = BodyFrame(*rb);
      const btTransform local = frame.inverse() * ShapePose(*c);
      if (local == s.local || (b.direct && IsIdentity(local))) continue;
      s.local = local;
      if (b.direct) {
        // Off the body's frame now: the body needs its compound back.
        RebuildBody(*rb);
        break;
      }
      b.compound->updateChildTransform(s.childIndex, local, true);
      childMoved = true;
    }
    if (childMoved) {
      b.inertia = ComputeInertia(b.children, rb->mass_);
      if (!rb->isKinematic_) b.body->setMassProps(rb->mass_, detail::ToBt(b.inertia));
      b.body->updateInertiaTensor();
    }
    if (moved || childMoved) world.updateSingleAabb(b.body.get());
  }
  // Standalone objects that moved can only be among the noted ones; they go in the standalone
  // list's order (the broad phase's tree depends on the order of its updates).
  std::vector<Collider*>& moved = impl_->noted;
  moved.clear();
  for (const TransformWatch* w : impl_->journal.changed()) {
    auto* c = static_cast<Collider*>(w->owner);
    const detail::ColliderState& s = *c->state_;
    if (s.object != nullptr && c->transform().version() != s.version) moved.push_back(c);
  }
  impl_->journal.Clear();
  SortBy(moved, [](const Collider& c) { return c.state_->placeSeq; });
  for (Collider* c : moved) {
    detail::ColliderState& s = *c->state_;
    s.version = c->transform().version();
    s.object->setWorldTransform(ShapePose(*c));
    world.updateSingleAabb(s.object.get());
    if (s.body == nullptr) WakeTouching(*s.object);  // a sleeping body would not see static geometry move
  }
}

void PhysicsWorld::PreStep(float dt) {
  // Every suspension reads the state before any pushes; friction then goes wheel by wheel.
  for (WheelCollider* w : impl_->wheels) w->Suspend(*this, dt);
  for (WheelCollider* w : impl_->wheels) w->PushSuspension(dt);
  for (WheelCollider* w : impl_->wheels) w->Grip(dt);
  for (Rigidbody* rb : impl_->bodies) {
    detail::BodyState& b = *rb->state_;
    if (!b.inWorld) continue;
    if (b.dormant) {
      // What Bullet's step would compare for a kinematic body: where it was at the last step and
      // where it is now (its velocity is made from them when read, SettleCarriedVelocity).
      detail::CarriedPose& c = *rb->carried_;
      c.fromWaits = c.toWaits;
      c.from = c.to;
      if (!c.toWaits) b.movedFrom = b.movedTo;
      c.toWaits = c.worldWaits;
      c.to = c.world;
      if (!c.worldWaits) b.movedTo = b.body->getWorldTransform();
      b.movedDt = dt;
      b.velocityOwed = true;
      continue;
    }
    btRigidBody& body = *b.body;
    Vector3 v = detail::FromBt(body.getLinearVelocity());
    Vector3 w = detail::FromBt(body.getAngularVelocity());
    if (!rb->isKinematic_) {
      if (rb->force_ != Vector3(0.0f) || rb->torque_ != Vector3(0.0f) || rb->acceleration_ != Vector3(0.0f) ||
          rb->angularAcceleration_ != Vector3(0.0f))
        body.activate();  // pushed: awake for this step at least
      // Forces and accelerations of this step, then drag (velocity changes went in at once).
      const Vector3 turn = detail::FromBt(body.getInvInertiaTensorWorld() * detail::ToBt(rb->torque_));
      v += (rb->force_ / rb->mass_ + rb->acceleration_) * dt * rb->LinearFactor();
      w += (turn + rb->angularAcceleration_) * dt * rb->AngularFactor();
      v *= std::max(0.0f, 1.0f - rb->drag_ * dt);
      w *= std::max(0.0f, 1.0f - rb->angularDrag_ * dt);
      const float spin = glm::length(w);
      if (spin > rb->maxAngularVelocity_) w *= rb->maxAngularVelocity_ / spin;
      body.setLinearVelocity(detail::ToBt(v));
      body.setAngularVelocity(detail::ToBt(w));
    }
    rb->force_ = rb->torque_ = rb->acceleration_ = rb->angularAcceleration_ = Vector3(0.0f);
    b.preVelocity = v;
    b.preAngularVelocity = w;
    b.preCenter = detail::FromBt(body.getCenterOfMassPosition());
  }
}

void PhysicsWorld::WriteBack() {
  for (Rigidbody* rb : impl_->bodies) {
    detail::BodyState& b = *rb->state_;
    if (!b.inWorld || rb->isKinematic_) continue;
    const btTransform& frame = b.body->getWorldTransform();
    const Quaternion q = detail::FromBt(frame.getRotation());
    Transform& t = rb->transform();
    // x - (+0) is x for every x, so a centre at the origin needs no turn and no subtraction.
    const Vector3 origin = detail::FromBt(frame.getOrigin());
    t.SetPositionAndRotation(AtOrigin(rb->centerOfMass_) ? origin : origin - q * rb->centerOfMass_, q);
    b.version = t.version();
    // Shapes below moved with the body: nothing to push for them.
    for (Collider* c : b.children) c->state_->version = c->transform().version();
  }
}

}  // namespace engine
