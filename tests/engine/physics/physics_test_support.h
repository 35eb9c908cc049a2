#pragma once
// Shared pieces of the physics tests: a runtime with its physics world, object builders, meshes and
// a component that records the collision and trigger callbacks it receives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/physics/collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/triangle_mesh.h"
#include "engine/physics/wheel_collider.h"

namespace engine::physics_test {

inline constexpr float kDt = 0.02f;

/// Records every physics callback; `label` names the object in the shared event list.
class ContactLog final : public Component {
 public:
  int collisionEnter = 0, collisionStay = 0, collisionExit = 0;
  int triggerEnter = 0, triggerStay = 0, triggerExit = 0;
  std::vector<std::string>* events = nullptr;
  // The last collision enter, copied (the record is valid during the callback only).
  Collider* enterCollider = nullptr;
  Rigidbody* enterBody = nullptr;
  Vector3 enterRelativeVelocity{0.0f};
  std::vector<ContactPoint> enterContacts;
  std::vector<Collider*> triggerOthers;

  void OnCollisionEnter(const Collision& c) override {
    ++collisionEnter;
    enterCollider = c.collider;
    enterBody = c.rigidbody;
    enterRelativeVelocity = c.relativeVelocity;
    enterContacts.assign(c.contacts.begin(), c.contacts.end());
    Note("CollisionEnter", c.collider);
  }
  void OnCollisionStay(const Collision& c) override {
    ++collisionStay;
    (void)c;
  }
  void OnCollisionExit(const Collision& c) override {
    ++collisionExit;
    Note("CollisionExit", c.collider);
  }
  void OnTriggerEnter(Collider& other) override {
    ++triggerEnter;
    triggerOthers.push_back(&other);
    Note("TriggerEnter", &other);
  }
  void OnTriggerStay(Collider&) override { ++triggerStay; }
  void OnTriggerExit(Collider& other) override {
    ++triggerExit;
    Note("TriggerExit", &other);
  }

 private:
  void Note(const char* what, Collider* other) {
    if (events != nullptr) events->push_back(name() + " " + what + " " + (other ? other->name() : "?"));
  }
};

/// Throws from every trigger enter (the run must go on).
class ThrowingReceiver final : public Component {
 public:
  void OnTriggerEnter(Collider&) override { throw std::runtime_error("receiver failed on purpose"); }
};

/// A fresh runtime and physics world per test.
class PhysicsTest : public ::testing::Test {
 protected:
  Runtime runtime;
  PhysicsWorld world{runtime};

  void Step(int steps = 1) {
    for (int i = 0; i < steps; ++i) world.PhysicsStep(kDt);
  }

  GameObject* Object(const std::string& name, const Vector3& position = Vector3(0.0f),
                     Transform* parent = nullptr) {
    GameObject* go = runtime.CreateGameObject(name, parent);
    if (parent == nullptr)
      go->transform().SetPosition(position);
    else
      go->transform().SetLocalPosition(position);
    return go;
  }

  /// A static box whose top face is at y = 0.
  BoxCollider* Ground(const std::string& name = "Ground", float size = 40.0f) {
    GameObject* go = Object(name, Vector3(0.0f, -0.5f, 0.0f));
    BoxCollider* box = go->AddComponent<BoxCollider>();
    box->SetSize(Vector3(size, 1.0f, size));
    return box;
  }

  /// A dynamic ball of radius 0.5.
  Rigidbody* Ball(const std::string& name, const Vector3& position, float mass = 1.0f) {
    GameObject* go = Object(name, position);
    Rigidbody* rb = go->AddComponent<Rigidbody>();
    rb->SetMass(mass);
    go->AddComponent<SphereCollider>();
    return rb;
  }
};

/// A flat grid of `cells` x `cells` squares (two triangles each) of `size` metres, at y = 0,
/// facing up, centred on the origin.
inline std::shared_ptr<const TriangleMesh> FlatGrid(float size, int cells, const std::string& name = "grid") {
  std::vector<Vector3> vertices;
  std::vector<std::uint32_t> indices;
  const int n = cells + 1;
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x)
      vertices.emplace_back(-0.5f * size + size * static_cast<float>(x) / static_cast<float>(cells), 0.0f,
                            -0.5f * size + size * static_cast<float>(z) / static_cast<float>(cells));
  for (int z = 0; z < cells; ++z) {
    for (int x = 0; x < cells; ++x) {
      const auto i = static_cast<std::uint32_t>(z * n + x);
      const auto row = static_cast<std::uint32_t>(n);
      indices.insert(indices.end(), {i, i + row, i + 1, i + 1, i + row, i + row + 1});
    }
  }
  return TriangleMesh::Create(std::move(vertices), std::move(indices), name);
}

inline bool Finite(const Vector3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
inline bool Finite(const Quaternion& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

/// A static box in `runtime` whose top face is at y = 0, for runs made outside the fixture (two
/// runtimes stepped the same way and compared).
inline BoxCollider* AddGround(Runtime& runtime, float size = 40.0f) {
  GameObject* go = runtime.CreateGameObject("Ground");
  go->transform().SetPosition(Vector3(0.0f, -0.5f, 0.0f));
  BoxCollider* box = go->AddComponent<BoxCollider>();
  box->SetSize(Vector3(size, 1.0f, size));
  return box;
}

/// A compound body shaped like a motorbike, 150 kg: two end spheres 1.4 m apart and a box between
/// them, on child objects, set moving.
inline Rigidbody* AddSphereBoxBike(Runtime& runtime, const Vector3& at, const Vector3& velocity,
                                   const Vector3& angularVelocity) {
  GameObject* body = runtime.CreateGameObject("Bike");
  body->transform().SetPosition(at);
  Rigidbody* rb = body->AddComponent<Rigidbody>();
  rb->SetMass(150.0f);
  for (float x : {-0.7f, 0.7f}) {
    GameObject* end = runtime.CreateGameObject("End", &body->transform());
    end->transform().SetLocalPosition(Vector3(x, 0.0f, 0.0f));
    end->AddComponent<SphereCollider>()->SetRadius(0.3f);
  }
  GameObject* middle = runtime.CreateGameObject("Middle", &body->transform());
  middle->transform().SetLocalPosition(Vector3(0.0f, 0.2f, 0.0f));
  middle->AddComponent<BoxCollider>()->SetSize(Vector3(1.0f, 0.5f, 0.4f));
  rb->SetVelocity(velocity);
  rb->SetAngularVelocity(angularVelocity);
  return rb;
}

/// A 1 m crate of 20 kg standing at `at`, turned by `rotation`.
inline Rigidbody* AddCrate(Runtime& runtime, const Vector3& at, const Quaternion& rotation) {
  GameObject* crate = runtime.CreateGameObject("Crate");
  crate->transform().SetPosition(at);
  crate->transform().SetRotation(rotation);
  Rigidbody* rb = crate->AddComponent<Rigidbody>();
  rb->SetMass(20.0f);
  crate->AddComponent<BoxCollider>()->SetSize(Vector3(1.0f));
  return rb;
}

/// Appends a body's position, rotation, velocity and angular velocity (13 floats), and with
/// `withSleep` a 1 or 0 for whether it sleeps: the record two ways of stepping are compared on.
inline void RecordBody(std::vector<float>& track, const Rigidbody& rb, bool withSleep) {
  const Vector3 p = rb.position();
  const Quaternion q = rb.transform().rotation();
  const Vector3 v = rb.velocity();
  const Vector3 w = rb.angularVelocity();
  for (float f : {p.x, p.y, p.z, q.x, q.y, q.z, q.w, v.x, v.y, v.z, w.x, w.y, w.z}) track.push_back(f);
  if (withSleep) track.push_back(rb.IsSleeping() ? 1.0f : 0.0f);
}

/// Whether two records hold the same bits (a -0 is not a +0, a NaN matches only itself); on the
/// first difference, says which step (of `perStep` values) and which value it is.
inline ::testing::AssertionResult SameBits(const std::vector<float>& a, const std::vector<float>& b,
                                           std::size_t perStep) {
  if (a.size() != b.size())
    return ::testing::AssertionFailure() << a.size() << " values against " << b.size();
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0)
      return ::testing::AssertionFailure()
             << "step " << i / perStep << ", value " << i % perStep << ": " << a[i] << " against " << b[i];
  return ::testing::AssertionSuccess();
}

}  // namespace engine::physics_test
