// One physics step of a race's shape: six motorbike-shaped bodies (a body box held off the road by
// two wheel colliders each) riding a 2 km, 20,000-triangle road at up to 20 m/s. The same bodies on
// the same mesh are also stepped by Bullet alone (two ray-cast springs per body, no engine layer),
// in the same run, so the report shows both costs and what the engine adds (their ratio). Each
// reports heap allocations per step, Bullet's own included (both must be 0 once warm).
// BM_BankedRoadStep rides bodies like a race's motorbikes (two end spheres and a middle box) over a
// banked road whose triangles span its whole width, with the engine's mesh contact pass (/1) and
// with Bullet's own (/0): the two move alike, the difference is the narrow phase's cost.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "bare_bullet_road.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/physics/collider.h"
#include "engine/physics/detail/mesh_contact.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/triangle_mesh.h"
#include "engine/physics/wheel_collider.h"

namespace {

using engine::Vector3;

constexpr float kDt = 0.02f;
constexpr int kBikes = 6;
constexpr float kRoadLength = 2000.0f;
constexpr int kSegments = 5000;  // x 2 lanes x 2 triangles = 20,000 triangles
constexpr float kRoadWidth = 12.0f;
constexpr float kStartZ = 20.0f;
constexpr float kEndZ = 1950.0f;
constexpr float kTopSpeed = 20.0f;

// The bike's shape, shared by both versions.
constexpr float kMass = 150.0f;
const Vector3 kBodySize(0.4f, 0.6f, 1.6f);
constexpr float kWheelY = -0.35f;
constexpr float kWheelZ = 0.7f;
constexpr float kRadius = 0.32f;
constexpr float kTravel = 0.25f;
constexpr float kSpring = 20000.0f;
constexpr float kDamper = 2500.0f;
constexpr float kDriveTorque = 400.0f;

std::atomic<std::uint64_t> g_bulletAllocations{0};
void* CountingAlloc(std::size_t size) {
  g_bulletAllocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size);
}
void CountingFree(void* p) {
  std::free(p);
}

std::uint64_t AllAllocations() {
  return bench::AllocationCount() + g_bulletAllocations.load();
}

float RoadHeight(float z) {
  return 3.0f * std::sin(z / 40.0f) + 1.5f * std::sin(z / 13.0f);
}

struct RoadMesh {
  std::vector<Vector3> vertices;
  std::vector<std::uint32_t> indices;
};

RoadMesh BuildRoad() {
  RoadMesh m;
  for (int i = 0; i <= kSegments; ++i) {
    const float z = kRoadLength * static_cast<float>(i) / kSegments;
    for (int j = 0; j <= 2; ++j)
      m.vertices.emplace_back(-0.5f * kRoadWidth + 0.5f * kRoadWidth * j, RoadHeight(z), z);
  }
  for (int i = 0; i < kSegments; ++i) {
    for (int j = 0; j < 2; ++j) {
      const auto a = static_cast<std::uint32_t>(i * 3 + j);
      m.indices.insert(m.indices.end(), {a, a + 3, a + 1, a + 1, a + 3, a + 4});
    }
  }
  return m;
}

const RoadMesh& Road() {
  static const RoadMesh road = BuildRoad();
  return road;
}

float LaneX(int i) {
  return -5.0f + 2.0f * static_cast<float>(i);
}
float StartZ(int i) {
  return kStartZ + 3.0f * static_cast<float>(i);
}

// ---- the engine's version --------------------------------------------------------------------

// The bike's two ray-cast wheels, front then rear (the rear one is driven).
engine::WheelCollider* AddWheels(engine::Runtime& runtime, engine::GameObject& bike) {
  engine::WheelCollider* rearWheel = nullptr;
  for (float z : {kWheelZ, -kWheelZ}) {
    engine::GameObject* w = runtime.CreateGameObject("Wheel", &bike.transform());
    w->transform().SetLocalPosition(Vector3(0.0f, kWheelY, z));
    auto* wheel = w->AddComponent<engine::WheelCollider>();
    wheel->SetRadius(kRadius);
    wheel->SetSuspensionDistance(kTravel);
    wheel->SetSuspensionSpring(engine::JointSpring{kSpring, kDamper, 0.0f});
    if (z < 0.0f) rearWheel = wheel;
  }
  return rearWheel;
}

struct EngineRace {
  engine::Runtime runtime;
  engine::PhysicsWorld world{runtime};
  std::vector<engine::Rigidbody*> bodies;
  std::vector<engine::WheelCollider*> rear;

  EngineRace() {
    const RoadMesh& road = Road();
    engine::GameObject* roadObject = runtime.CreateGameObject("Road");
    roadObject->AddComponent<engine::MeshCollider>()->SetSharedMesh(
        engine::TriangleMesh::Create(road.vertices, road.indices, "bench road"));
    for (int i = 0; i < kBikes; ++i) {
      engine::GameObject* bike = runtime.CreateGameObject("Bike" + std::to_string(i));
      bike->transform().SetPosition(Vector3(LaneX(i), RoadHeight(StartZ(i)) + 0.9f, StartZ(i)));
      auto* rb = bike->AddComponent<engine::Rigidbody>();
      rb->SetMass(kMass);
      // Upright and heading down the road; the drive model's balancing is not part of this cost.
      rb->SetConstraints(engine::RigidbodyConstraints::FreezeRotationY |
                         engine::RigidbodyConstraints::FreezeRotationZ);
      bike->AddComponent<engine::BoxCollider>()->SetSize(kBodySize);
      rear.push_back(AddWheels(runtime, *bike));
      bodies.push_back(rb);
    }
  }

  void Step() {
    // What a race's fixed update does to the bikes: throttle up to the top speed, cap the speed, and
    // back to the start at the end of the road.
    for (int i = 0; i < kBikes; ++i) {
      engine::Rigidbody* rb = bodies[static_cast<std::size_t>(i)];
      const Vector3 v = rb->velocity();
      rear[static_cast<std::size_t>(i)]->SetMotorTorque(v.z < kTopSpeed ? kDriveTorque : 0.0f);
      if (glm::length(v) > kTopSpeed) rb->SetVelocity(v * (kTopSpeed / glm::length(v)));  // the speed cap
      const Vector3 p = rb->position();
      if (p.z > kEndZ) rb->SetPosition(Vector3(p.x, p.y - RoadHeight(p.z) + RoadHeight(kStartZ), kStartZ));
    }
    world.PhysicsStep(kDt);
  }

  float MeanSpeed() const {
    float sum = 0.0f;
    for (const engine::Rigidbody* rb : bodies) sum += rb->velocity().z;
    return sum / kBikes;
  }
};

// ---- a banked road of full-width triangles, compound bodies -------------------------------------

constexpr float kBankSlope = 0.18f;  // rise across per metre (about 10 degrees)

RoadMesh BuildBankedRoad() {
  RoadMesh m;
  for (int i = 0; i <= kSegments; ++i) {
    const float z = kRoadLength * static_cast<float>(i) / kSegments;
    for (float x : {-0.5f * kRoadWidth, 0.5f * kRoadWidth})
      m.vertices.emplace_back(x, RoadHeight(z) + kBankSlope * x, z);
  }
  for (int i = 0; i < kSegments; ++i) {
    const auto a = static_cast<std::uint32_t>(i * 2);
    m.indices.insert(m.indices.end(), {a, a + 2, a + 1, a + 1, a + 2, a + 3});
  }
  return m;
}

struct BankedRace {
  engine::Runtime runtime;
  std::unique_ptr<engine::PhysicsWorld> world;
  std::vector<engine::Rigidbody*> bodies;
  std::vector<engine::WheelCollider*> rear;

  explicit BankedRace(bool enginePass) {
    engine::detail::UseMeshContactPass(enginePass);
    world = std::make_unique<engine::PhysicsWorld>(runtime);
    engine::detail::UseMeshContactPass(true);
    static const RoadMesh road = BuildBankedRoad();
    engine::GameObject* roadObject = runtime.CreateGameObject("Road");
    roadObject->AddComponent<engine::MeshCollider>()->SetSharedMesh(
        engine::TriangleMesh::Create(road.vertices, road.indices, "bench banked road"));
    for (int i = 0; i < kBikes; ++i) {
      engine::GameObject* bike = runtime.CreateGameObject("Bike" + std::to_string(i));
      const float x = LaneX(i);
      bike->transform().SetPosition(Vector3(x, RoadHeight(StartZ(i)) + kBankSlope * x + 0.9f, StartZ(i)));
      auto* rb = bike->AddComponent<engine::Rigidbody>();
      rb->SetMass(kMass);
      rb->SetConstraints(engine::RigidbodyConstraints::FreezeRotationY |
                         engine::RigidbodyConstraints::FreezeRotationZ);
      engine::GameObject* middle = runtime.CreateGameObject("Middle", &bike->transform());
      middle->AddComponent<engine::BoxCollider>()->SetSize(kBodySize);
      for (float z : {kWheelZ, -kWheelZ}) {
        engine::GameObject* end = runtime.CreateGameObject("End", &bike->transform());
        end->transform().SetLocalPosition(Vector3(0.0f, 0.0f, z));
        end->AddComponent<engine::SphereCollider>()->SetRadius(0.25f);
      }
      rear.push_back(AddWheels(runtime, *bike));
      bodies.push_back(rb);
    }
  }

  void Step() {
    for (int i = 0; i < kBikes; ++i) {
      engine::Rigidbody* rb = bodies[static_cast<std::size_t>(i)];
      Vector3 v = rb->velocity();
      rear[static_cast<std::size_t>(i)]->SetMotorTorque(v.z < kTopSpeed ? kDriveTorque : 0.0f);
      v.x = 0.0f;  // tyres hold the bike in its lane across the bank
      if (glm::length(v) > kTopSpeed) v *= kTopSpeed / glm::length(v);
      rb->SetVelocity(v);
      const Vector3 p = rb->position();
      if (p.z > kEndZ) rb->SetPosition(Vector3(p.x, p.y - RoadHeight(p.z) + RoadHeight(kStartZ), kStartZ));
    }
    world->PhysicsStep(kDt);
  }

  float MeanSpeed() const {
    float sum = 0.0f;
    for (const engine::Rigidbody* rb : bodies) sum += rb->velocity().z;
    return sum / kBikes;
  }
};

struct BankedRaceBullet final : BankedRace {
  BankedRaceBullet() : BankedRace(false) {}
};
struct BankedRaceEngine final : BankedRace {
  BankedRaceEngine() : BankedRace(true) {}
};

// ---- Bullet alone --------------------------------------------------------------------------------

struct BulletRace {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  bench::BareBulletRoad bareRoad;
  btBoxShape bodyShape{btVector3(0.5f * kBodySize.x, 0.5f * kBodySize.y, 0.5f * kBodySize.z)};
  std::vector<std::unique_ptr<btRigidBody>> bodies;

  BulletRace() {
    const RoadMesh& road = Road();
    bareRoad.AddTo(world, road.vertices, road.indices);
    world.setGravity(btVector3(0.0f, -9.81f, 0.0f));
    btVector3 inertia(0, 0, 0);
    bodyShape.calculateLocalInertia(kMass, inertia);
    for (int i = 0; i < kBikes; ++i) {
      btRigidBody::btRigidBodyConstructionInfo info(kMass, nullptr, &bodyShape, inertia);
      info.m_startWorldTransform.setOrigin(btVector3(LaneX(i), RoadHeight(StartZ(i)) + 0.9f, StartZ(i)));
      auto body = std::make_unique<btRigidBody>(info);
      body->setAngularFactor(btVector3(1.0f, 0.0f, 0.0f));
      body->setActivationState(DISABLE_DEACTIVATION);
      world.addRigidBody(body.get());
      bodies.push_back(std::move(body));
    }
  }

  ~BulletRace() {
    for (auto& body : bodies) world.removeRigidBody(body.get());
    world.removeCollisionObject(&bareRoad.object);
  }
  BulletRace(const BulletRace&) = delete;
  BulletRace& operator=(const BulletRace&) = delete;

  void Step() {
    for (auto& body : bodies) {
      btTransform& t = body->getWorldTransform();
      const btVector3 up = t.getBasis().getColumn(1);
      const btVector3 forward = t.getBasis().getColumn(2);
      bool grounded = false;
      for (float z : {kWheelZ, -kWheelZ}) {
        const btVector3 top = t * btVector3(0.0f, kWheelY, z);
        const btVector3 end = top - up * (kTravel + kRadius);
        btCollisionWorld::ClosestRayResultCallback ray(top, end);
        world.rayTest(top, end, ray);
        if (!ray.hasHit()) continue;
        grounded = true;
        const float compression = kTravel - (ray.m_closestHitFraction * (kTravel + kRadius) - kRadius);
        const btVector3 rel = top - body->getCenterOfMassPosition();
        const btVector3& n = ray.m_hitNormalWorld;
        const float closing = -body->getVelocityInLocalPoint(rel).dot(n) / std::max(up.dot(n), 0.1f);
        const float load = std::max(0.0f, kSpring * compression + kDamper * closing);
        body->applyImpulse(up * (load * kDt), rel);
      }
      if (grounded) {
        // Drive the rear wheel's pull up to the top speed; tyres hold the bike in its lane.
        btVector3 v = body->getLinearVelocity();
        if (v.z() < kTopSpeed) body->applyCentralImpulse(forward * (kDriveTorque / kRadius * kDt));
        v = body->getLinearVelocity();
        v.setX(0.0f);
        if (v.length() > kTopSpeed) v *= kTopSpeed / v.length();
        body->setLinearVelocity(v);
      }
      const btVector3 p = t.getOrigin();
      if (p.z() > kEndZ)
        t.setOrigin(btVector3(p.x(), p.y() - RoadHeight(p.z()) + RoadHeight(kStartZ), kStartZ));
    }
    world.stepSimulation(kDt, 0, kDt);
  }

  float MeanSpeed() const {
    float sum = 0.0f;
    for (const auto& body : bodies) sum += body->getLinearVelocity().z();
    return sum / kBikes;
  }
};

template <class Race>
void RunRace(benchmark::State& state) {
  engine::Log::SetConsole(false);
  Race race;
  for (int i = 0; i < 250; ++i) race.Step();  // warm: up to speed, buffers grown
  const std::uint64_t before = AllAllocations();
  for (auto _ : state) race.Step();
  const double steps = static_cast<double>(state.iterations());
  state.counters["allocs_per_step"] = static_cast<double>(AllAllocations() - before) / steps;
  state.counters["mean_speed"] = race.MeanSpeed();
  state.counters["race_s_per_wall_s"] = benchmark::Counter(kDt * steps, benchmark::Counter::kIsRate);
}

void BM_EngineStep(benchmark::State& state) {
  RunRace<EngineRace>(state);
}
void BM_BulletStep(benchmark::State& state) {
  RunRace<BulletRace>(state);
}
void BM_BankedRoadStep(benchmark::State& state) {
  if (state.range(0) != 0)
    RunRace<BankedRaceEngine>(state);
  else
    RunRace<BankedRaceBullet>(state);
}
BENCHMARK(BM_EngineStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BulletStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BankedRoadStep)->ArgName("pass")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Prints, after the table, what one engine step costs against one Bullet-alone step.
class RatioReporter final : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      const std::string name = run.benchmark_name();
      if (name.rfind("BM_EngineStep", 0) == 0) engine_ = run.GetAdjustedRealTime();
      if (name.rfind("BM_BulletStep", 0) == 0) bullet_ = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    if (engine_ > 0.0 && bullet_ > 0.0)
      std::printf(
          "physics step, 6 bikes on 20,000 triangles: engine %.2f us, Bullet alone %.2f us, ratio %.2f\n",
          engine_, bullet_, engine_ / bullet_);
  }

 private:
  double engine_ = 0.0;
  double bullet_ = 0.0;
};

}  // namespace

int main(int argc, char** argv) {
  // Bullet's blocks come from the engine's recycling pool, which takes fresh ones with operator
  // new (counted); this counts any still taken through Bullet's default allocator.
  btAlignedAllocSetCustom(CountingAlloc, CountingFree);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
