// The world as a whole: repeatable runs, scene authoring through the registry, lifetimes.
#include "engine/physics/physics_world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/core/component_registry.h"
#include "engine/physics/detail/bullet_allocator.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_components.h"
#include "engine/scene/fields.h"
#include "physics_test_support.h"

namespace engine::physics_test {
namespace {

// Everything the simulation touches in one scene: wheels on a mesh, a falling ball, a trigger.
std::vector<float> RunScene() {
  // Everything is built locally, so two calls share no scene objects. Locals are destroyed in
  // reverse order, which takes the world down before the runtime it was given.
  Runtime runtime;
  PhysicsWorld world(runtime);
  GameObject* floor = runtime.CreateGameObject("Floor");
  floor->AddComponent<MeshCollider>()->SetSharedMesh(FlatGrid(100.0f, 20));
  GameObject* bike = runtime.CreateGameObject("Bike");
  bike->transform().SetPosition(Vector3(0.0f, 0.8f, 0.0f));
  Rigidbody* body = bike->AddComponent<Rigidbody>();
  body->SetMass(150.0f);
  // Both wheels sit on the centreline (x = 0) and the bike rides along z, so nothing else would
  // hold it upright against rolling sideways.
  body->SetConstraints(RigidbodyConstraints::FreezeRotationZ);
  bike->AddComponent<BoxCollider>()->SetSize(Vector3(0.4f, 0.5f, 1.6f));
  // Index 0 becomes the front wheel (z = 0.7) and index 1 the rear one (z = -0.7); the drive loop
  // and the rpm reading below depend on this order.
  std::vector<WheelCollider*> wheels;
  for (float z : {0.7f, -0.7f}) {
    GameObject* w = runtime.CreateGameObject("Wheel", &bike->transform());
    w->transform().SetLocalPosition(Vector3(0.0f, -0.25f, z));
    wheels.push_back(w->AddComponent<WheelCollider>());
    wheels.back()->SetRadius(0.3f);
  }
  GameObject* ball = runtime.CreateGameObject("Ball");
  ball->transform().SetPosition(Vector3(0.3f, 4.0f, 6.0f));
  ball->AddComponent<Rigidbody>();
  ball->AddComponent<SphereCollider>();
  GameObject* gate = runtime.CreateGameObject("Gate");
  gate->transform().SetPosition(Vector3(0.0f, 1.0f, 8.0f));
  gate->AddComponent<BoxCollider>()->SetIsTrigger(true);
  auto* log = gate->AddComponent<ContactLog>();

  // At 0.02 s a step this is 6 s: the rear wheel drives for the first 3 s and then coasts, while
  // the front wheel swaps between 5 and -5 every 25 steps, so the inputs keep changing but are the
  // same in each run.
  for (int i = 0; i < 300; ++i) {
    wheels[1]->SetMotorTorque(i < 150 ? 120.0f : 0.0f);
    wheels[0]->SetSteerAngle(i % 50 < 25 ? 5.0f : -5.0f);
    world.PhysicsStep(kDt);
  }
  // The result holds seven floats for the bike, seven for the ball, then the front wheel's rpm and
  // the trigger count: 16 values. The bike comes first, so index 2 is its z.
  std::vector<float> out;
  for (GameObject* go : {bike, ball}) {
    const Vector3 p = go->transform().position();
    const Quaternion q = go->transform().rotation();
    out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
  }
  out.push_back(wheels[0]->rpm());
  out.push_back(static_cast<float>(log->triggerEnter));
  return out;
}

// Compares raw bytes rather than values, so even a 0 against a -0 fails. The sizes are asserted
// first because memcmp reads the same number of bytes from both vectors.
TEST(PhysicsDeterminismTest, TheSameRunGivesTheSameBits) {
  const std::vector<float> a = RunScene();
  const std::vector<float> b = RunScene();
  ASSERT_EQ(a.size(), b.size());
  EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
  // The bike starts at z = 0. Without this check, two runs in which nothing moved would also
  // match.
  EXPECT_GT(a[2], 1.0f);  // the bike rode forward
}

// Reads named numbers and flags, as a scene loader does.
class MapReader final : public Fields {
 public:
  // A name that is in neither map leaves the caller's variable untouched, so a test lists just the
  // fields it wants to change and the others keep their current values.
  std::map<std::string, float> numbers;
  std::map<std::string, bool> flags;
  bool IsReading() const override { return true; }
  void Field(std::string_view name, bool& v) override {
    if (auto it = flags.find(std::string(name)); it != flags.end()) v = it->second;
  }
  void Field(std::string_view name, int& v) override {
    // Integers share the float map and are cut to whole numbers, so 126.0f arrives as 126.
    if (auto it = numbers.find(std::string(name)); it != numbers.end()) v = static_cast<int>(it->second);
  }
  void Field(std::string_view name, float& v) override {
    if (auto it = numbers.find(std::string(name)); it != numbers.end()) v = it->second;
  }
  // The overloads with empty bodies leave the value as it was, so entries in the maps can reach
  // bool, int and float fields only.
  void Field(std::string_view, double&) override {}
  void Field(std::string_view, std::string&) override {}
  void Field(std::string_view, Vector2&) override {}
  void Field(std::string_view, Vector3&) override {}
  void Field(std::string_view, Vector4&) override {}
  void Field(std::string_view, Quaternion&) override {}
  void Field(std::string_view, Color&) override {}
  void Field(std::string_view, AnimationCurve&) override {}
  void Field(std::string_view, ResourcePath&) override {}
  void Field(std::string_view, CallbackList&) override {}
  void Field(std::string_view, Ref<GameObject>&) override {}

 protected:
  void EnumField(std::string_view, int&, const EnumNames&) override {}
  void ComponentRefField(std::string_view, ObjectId&, bool (*)(Component*)) override {}
  bool BeginRecord(std::string_view) override { return false; }
  void EndRecord() override {}
  bool BeginList(std::string_view, std::size_t&) override { return false; }
  void EndList() override {}
  void BeginElement(std::size_t) override {}
  void EndElement() override {}
};

// Goes through the registry by name, as a loader would: register, find the type, add the
// component, then run its `fields` function with a reader.
TEST_F(PhysicsTest, RegisteredTypesAreAuthoredThroughTheirFields) {
  ComponentRegistry& registry = ComponentRegistry::Instance();
  RegisterPhysicsComponents(registry);
  for (const char* name :
       {"Rigidbody", "BoxCollider", "SphereCollider", "CapsuleCollider", "MeshCollider", "WheelCollider"}) {
    const ComponentType* type = registry.Find(name);
    ASSERT_NE(type, nullptr) << name;
    EXPECT_EQ(type->steps & kStepPhysicsEvents, 0u) << name << " takes no callbacks of its own";
  }
  GameObject* go = Object("Authored", Vector3(0.0f));
  // The loop above has already asserted that Find returns a type for this name, so it can be
  // dereferenced here. The cast gives null if the registry built some other component.
  auto* sphere = dynamic_cast<SphereCollider*>(registry.Add(*go, *registry.Find("SphereCollider")));
  ASSERT_NE(sphere, nullptr);
  MapReader reader;
  reader.numbers["radius"] = 2.0f;
  reader.flags["isTrigger"] = true;
  registry.Find("SphereCollider")->fields(*sphere, reader);
  // The ray starts at y = 10 and the sphere's top is at y = 2 once the radius is 2, hence a
  // distance of 8. No step runs in between, so the query must see the new radius at once, and it
  // must report a trigger.
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vector3(0.0f, 10.0f, 0.0f), Vector3(0.0f, -1.0f, 0.0f), hit));
  EXPECT_NEAR(hit.distance, 8.0f, 1e-3f);
  EXPECT_TRUE(sphere->isTrigger());
  // A bad value falls back to a usable one.
  reader.numbers["radius"] = -1.0f;
  registry.Find("SphereCollider")->fields(*sphere, reader);
  EXPECT_FLOAT_EQ(sphere->radius(), 0.5f);

  auto* rb = dynamic_cast<Rigidbody*>(registry.Add(*Object("Body"), *registry.Find("Rigidbody")));
  ASSERT_NE(rb, nullptr);
  // Assigning whole maps drops the sphere's entries. 126 is 2 + 4 + 8 + 16 + 32 + 64, which must
  // read back as FreezeAll; it has to come through a numeric overload, as EnumField here ignores
  // its value.
  reader.numbers = {{"mass", 7.0f}, {"constraints", 126.0f}};
  reader.flags = {{"useGravity", false}};
  registry.Find("Rigidbody")->fields(*rb, reader);
  EXPECT_FLOAT_EQ(rb->mass(), 7.0f);
  EXPECT_FALSE(rb->useGravity());
  EXPECT_EQ(rb->constraints(), RigidbodyConstraints::FreezeAll);
}

// One runtime lives through no world, a first world, no world again and a second one. The
// components must keep their own state across the gaps and link up again each time.
TEST(PhysicsWorldLifetimeTest, ComponentsOutliveTheirWorldAndJoinTheNextOne) {
  Runtime runtime;
  GameObject* go = runtime.CreateGameObject("Early");
  Rigidbody* rb = go->AddComponent<Rigidbody>();
  SphereCollider* sphere = go->AddComponent<SphereCollider>();
  // Set while no world exists, so the component itself has to hold the velocity until one picks it
  // up.
  rb->SetVelocity(Vector3(1.0f, 0.0f, 0.0f));
  EXPECT_EQ(PhysicsWorld::For(runtime), nullptr);
  EXPECT_FALSE(Physics::Raycast(Vector3(0.0f, 10.0f, 0.0f), Vector3(0.0f, -1.0f, 0.0f)));
  {
    // Made after the components: it picks them up.
    PhysicsWorld world(runtime);
    EXPECT_EQ(PhysicsWorld::Current(), &world);
    EXPECT_EQ(sphere->attachedRigidbody(), rb);
    EXPECT_TRUE(Physics::Raycast(Vector3(0.0f, 10.0f, 0.0f), Vector3(0.0f, -1.0f, 0.0f)));
    rb->SetUseGravity(false);
    world.PhysicsStep(kDt);
    // One step at 1 m/s for 0.02 s moves the body 0.02 along x.
    EXPECT_NEAR(go->transform().position().x, kDt, 1e-6f);
  }
  // The closing brace destroyed the world but not the runtime, so the components are still valid
  // to ask.
  EXPECT_EQ(PhysicsWorld::Current(), nullptr);
  EXPECT_EQ(sphere->attachedRigidbody(), nullptr);
  EXPECT_NEAR(rb->velocity().x, 1.0f, 1e-6f);  // kept for the next world
  PhysicsWorld again(runtime);
  EXPECT_EQ(sphere->attachedRigidbody(), rb);
  again.PhysicsStep(kDt);
  // The second world carries on from x = 0.02 with the kept velocity, giving 0.04; a restart from
  // the origin or a lost velocity would show here.
  EXPECT_NEAR(go->transform().position().x, 2.0f * kDt, 1e-6f);
}

/// A motorbike-shaped compound body (a box and two balls on child objects) on its own.
Rigidbody* CompoundBike(Runtime& runtime, const std::string& name, const Vector3& at) {
  GameObject* go = runtime.CreateGameObject(name);
  go->transform().SetPosition(at);
  Rigidbody* rb = go->AddComponent<Rigidbody>();
  rb->SetMass(200.0f);
  // Rotation is frozen so that the body keeps its attitude through every crash, which lets a
  // caller reset it by position and velocity alone.
  rb->SetConstraints(RigidbodyConstraints::FreezeRotation);
  go->AddComponent<BoxCollider>()->SetSize(Vector3(0.36f, 0.42f, 1.0f));
  // The end balls have no Rigidbody of their own and belong to the parent's body. Their radius of
  // 0.21 equals half the box height, so all undersides are level: 0.04 above the floor for a body
  // placed at y = 0.25.
  for (float z : {0.5f, -0.5f}) {
    GameObject* end = runtime.CreateGameObject(name + "End", &go->transform());
    end->transform().SetLocalPosition(Vector3(0.0f, 0.0f, z));
    end->AddComponent<SphereCollider>()->SetRadius(0.21f);
  }
  return rb;
}

// A first round fills the pool, then six more must run on the blocks it already has. Without the
// pool its counter would say nothing, so the test is skipped.
TEST(PhysicsAllocationTest, BodiesMeetingAndPartingAgainAndAgainTakeNothingNewFromTheHeap) {
  if (!detail::BulletPoolActive()) GTEST_SKIP() << "sanitizer builds leave Bullet on its own allocator";
  Runtime runtime;
  PhysicsWorld world(runtime);
  // Floor tiles side by side: riding across them forms and drops body-mesh pairs too.
  const auto tile = FlatGrid(4.0f, 4, "tile");
  // The 4 m tiles are centred at x = -6, -2, 2 and 6, so they join edge to edge from -8 to 8, with
  // both starting points on them.
  for (int i = 0; i < 4; ++i) {
    GameObject* t = runtime.CreateGameObject("Tile");
    t->transform().SetPosition(Vector3(-6.0f + 4.0f * static_cast<float>(i), 0.0f, 0.0f));
    t->AddComponent<MeshCollider>()->SetSharedMesh(tile);
  }
  Rigidbody* a = CompoundBike(runtime, "A", Vector3(-5.0f, 0.25f, 0.0f));
  Rigidbody* b = CompoundBike(runtime, "B", Vector3(5.0f, 0.25f, 0.3f));
  std::vector<std::string> events;
  a->gameObject().AddComponent<ContactLog>()->events = &events;
  const auto meetings = [&] {
    int n = 0;
    // Tests for a prefix, so hits on B's end balls, logged as "BEnd", count as well, while
    // contacts with the tiles do not. The total covers all rounds so far.
    for (const std::string& e : events) n += e.rfind("A CollisionEnter B", 0) == 0 ? 1 : 0;
    return n;
  };
  // Each round the two ride at each other, crash, and are put back apart.
  const auto round = [&] {
    a->transform().SetPosition(Vector3(-5.0f, 0.25f, 0.0f));
    b->transform().SetPosition(Vector3(5.0f, 0.25f, 0.3f));
    a->SetVelocity(Vector3(8.0f, 0.0f, 0.0f));
    b->SetVelocity(Vector3(-8.0f, 0.0f, 0.0f));
    // They close 10 m at 16 m/s, so without friction they would meet after about 30 of the 60
    // steps, leaving the rest for parting.
    for (int i = 0; i < 60; ++i) world.PhysicsStep(kDt);
  };
  round();
  ASSERT_GE(meetings(), 1) << "they met";
  events.reserve(1000);
  // The baseline is taken after the first meeting, when the pool has already served a full round
  // of pairs.
  const std::uint64_t fresh = detail::BulletPoolFreshBlocks();
  for (int i = 0; i < 6; ++i) round();
  // One meeting from the first round plus six more; a pair may touch more than once in a round, so
  // this is a lower bound.
  EXPECT_GE(meetings(), 7) << "and met again every round";
  EXPECT_EQ(detail::BulletPoolFreshBlocks(), fresh) << "every new pair took blocks the last ones gave back";
}

}  // namespace
}  // namespace engine::physics_test
