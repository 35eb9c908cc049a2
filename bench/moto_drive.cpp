// One physics step of six motorbikes riding the test road: each motorbike's drive step (follower
// projection, wheels, correction channels, cap) as its control runs it and its rider's step (lean,
// move-along pose; the ragdoll parts ride along posed), then the physics step with their ray-cast
// wheels. Beside it the same six bodies on the same road triangles stepped by Bullet
// alone: two ray-cast springs each and a velocity steered along the road, no engine layer. Each
// reports the heap allocations made after the first second of riding (Bullet's own included), in
// all and per step, and the game's version those of its drive steps alone; the summary after the
// table repeats them. The motorbikes weave across their lanes and pass each other, so Bullet meets
// new body pairs now and then: the target is none at all. The riders sit posed on their motorbikes.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "alloc_counter.h"
#include "bare_bullet_road.h"
#include "engine/animation/animation_components.h"
#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/physics/physics_components.h"
#include "engine/physics/physics_world.h"
#include "engine/render/render_components.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_manager.h"
#include "engine/spline/road_mesh.h"
#include "engine/spline/spline_components.h"
#include "engine/spline/spline_computer.h"
#include "game/flow/flow_components.h"
#include "game/race/moto/moto_drive_components.h"
#include "game/race/moto/moto_rider_components.h"
#include "game/race/moto/rider_controller.h"
#include "game/race/road/road_components.h"
#include "game/race/road/road_width.h"
#include "tests/game/race/moto/drive_rider.h"

namespace {

using engine::Vector3;

constexpr float kDt = 0.02f;
constexpr int kBikes = 6;
constexpr int kWarmSteps = 50;  // the first second: buffers grow, motorbikes leave the grid
constexpr float kStart = 20.0f;
constexpr float kWrapAt = 2200.0f;  // back to the start before the road ends

// Moto01..Moto06 at upgrade level 0: handling, top speed (MPH), acceleration.
struct Row {
  const char* name;
  float handling, maxSpeed, acc;
};
constexpr Row kRows[kBikes] = {{"Moto01", 0.45f, 120.0f, 4000.0f}, {"Moto02", 0.45f, 135.0f, 4000.0f},
                               {"Moto03", 0.45f, 150.0f, 4000.0f}, {"Moto04", 0.45f, 165.0f, 4000.0f},
                               {"Moto05", 0.45f, 180.0f, 4000.0f}, {"Moto06", 0.45f, 195.0f, 4000.0f}};

float Lane(int i) {
  return -5.0f + 2.0f * static_cast<float>(i);
}
float StartAt(int i) {
  return kStart + 4.0f * static_cast<float>(i);
}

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

// ---- the game's version -----------------------------------------------------------------------

struct EngineRide {
  engine::Runtime runtime;
  engine::PhysicsWorld world{runtime};
  engine::SplineComputer* road = nullptr;
  std::vector<std::unique_ptr<RaceGame::Moto::test::DriveRider>> riders;
  std::vector<RaceGame::Moto::RiderController*> figures;  // the rider sitting on each motorbike
  int step = 0;
  std::uint64_t driveAllocations = 0;  // made by the drive steps (the rest is the physics step's)

  EngineRide() {
    engine::ComponentRegistry& r = engine::ComponentRegistry::Instance();
    engine::RegisterPhysicsComponents(r);
    engine::RegisterSplineComponents(r);
    engine::RegisterEngineRenderComponents(r);
    RaceGame::Road::RegisterRoadComponents(r);
    RaceGame::Moto::RegisterMotoDriveComponents(r);
    engine::RegisterEngineAnimationComponents(r);
    RaceGame::Moto::RegisterMotoRiderComponents(r);
    RaceGame::Flow::RegisterFlowComponents(r);  // the rider prefabs carry their pool node
    if (engine::SceneManager::LoadScene("Tests/TestRoad") == nullptr) std::abort();
    road = runtime.FindObjectOfType<engine::SplineComputer>();
    const auto* width = runtime.FindObjectOfType<RaceGame::Road::RoadWidth>();
    std::vector<RaceGame::Moto::MotoDriveControl*> drives;
    for (int i = 0; i < kBikes; ++i) {
      const engine::SplineSample at = road->spline().EvaluateAtDistance(StartAt(i));
      engine::GameObject* go = engine::Resources::Instantiate(
          engine::Resources::LoadPrefab(std::string("Tests/Moto/") + kRows[i].name), nullptr,
          at.position + at.right * Lane(i), at.rotation);
      if (go == nullptr) std::abort();
      drives.push_back(go->GetComponent<RaceGame::Moto::MotoDriveControl>());
      engine::GameObject* figure = engine::Resources::Instantiate(
          engine::Resources::LoadPrefab(std::string("Level/Driver/Npc02_") + kRows[i].name),
          &go->transform());
      if (figure == nullptr) std::abort();
      figures.push_back(figure->GetComponent<RaceGame::Moto::RiderController>());
      if (figures.back() == nullptr) std::abort();
    }
    runtime.Tick();  // the followers start
    for (int i = 0; i < kBikes; ++i) {
      const Row& row = kRows[i];
      riders.push_back(std::make_unique<RaceGame::Moto::test::DriveRider>(
          *drives[static_cast<std::size_t>(i)], *road, width, row.handling, row.maxSpeed, row.acc));
      riders.back()->Place(StartAt(i), Lane(i));
      figures[static_cast<std::size_t>(i)]->Init(*drives[static_cast<std::size_t>(i)]);
    }
  }

  void Step() {
    // What the race manager's fixed update does: every motorbike's drive step, full throttle, a
    // slow weave across its lane.
    const float weave = std::sin(static_cast<float>(step) * 0.02f);
    const std::uint64_t before = AllAllocations();
    for (int i = 0; i < kBikes; ++i) {
      RaceGame::Moto::test::DriveRider& rider = *riders[static_cast<std::size_t>(i)];
      if (rider.Follower().progressDistance > kWrapAt) rider.Place(StartAt(i), Lane(i));
      const float h = weave * ((i % 2) != 0 ? 1.0f : -1.0f);
      // The stand-in control records every landing spark and obstacle for the tests: the ride keeps
      // only this step's (the records keep their capacity), as the game's effects do.
      rider.effects.grounded.clear();
      rider.obstacles.clear();
      rider.DriveLogic(h, 1.0f);
      figures[static_cast<std::size_t>(i)]->FixedLogic(rider.drive(), h);
    }
    driveAllocations += AllAllocations() - before;
    world.PhysicsStep(kDt);
    ++step;
  }

  float MeanSpeed() const {
    float sum = 0.0f;
    for (const auto& r : riders) sum += glm::length(r->Body().velocity());
    return sum / kBikes;
  }
};

// ---- Bullet alone --------------------------------------------------------------------------------

// The Moto01 prefab's mass, springs and wheel base, shared by the six; the body's origin is its
// centre of mass and the rays start there.
constexpr float kMass = 230.0f;
constexpr float kWheelZ = 0.68f;
constexpr float kReach = 0.9f;  // longest ray, metres
constexpr float kRest = 0.75f;  // ray length at which the spring pushes nothing
constexpr float kSpring = 36800.0f;
constexpr float kDamper = 3680.0f;
const Vector3 kBodyHalf(0.18f, 0.21f, 0.5f);

struct BulletRide {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<Vector3> vertices;
  std::vector<std::uint32_t> indices;
  bench::BareBulletRoad bareRoad;
  btBoxShape bodyShape{btVector3(kBodyHalf.x, kBodyHalf.y, kBodyHalf.z)};
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<float> distance;
  engine::Spline spline;  // the road's centre line, to steer along
  float topSpeed[kBikes] = {};

  explicit BulletRide(const EngineRide& source) : spline(source.road->spline()) {
    const auto* mesh = source.runtime.FindObjectOfType<engine::RoadMesh>();
    mesh->mesh().Extract(~0u, vertices, indices);
    bareRoad.AddTo(world, vertices, indices);
    world.setGravity(btVector3(0.0f, -9.81f, 0.0f));
    btVector3 inertia(0, 0, 0);
    bodyShape.calculateLocalInertia(kMass, inertia);
    for (int i = 0; i < kBikes; ++i) {
      btRigidBody::btRigidBodyConstructionInfo info(kMass, nullptr, &bodyShape, inertia);
      info.m_startWorldTransform = Pose(StartAt(i), i);
      auto body = std::make_unique<btRigidBody>(info);
      body->setAngularFactor(btVector3(0.0f, 0.0f, 0.0f));  // turned along the road by hand
      body->setActivationState(DISABLE_DEACTIVATION);
      world.addRigidBody(body.get());
      bodies.push_back(std::move(body));
      distance.push_back(StartAt(i));
      topSpeed[i] = kRows[i].maxSpeed / 2.2369363f;
    }
  }
  ~BulletRide() {
    for (auto& body : bodies) world.removeRigidBody(body.get());
    world.removeCollisionObject(&bareRoad.object);
  }
  BulletRide(const BulletRide&) = delete;
  BulletRide& operator=(const BulletRide&) = delete;

  btTransform Pose(float at, int i) const {
    const engine::SplineSample s = spline.EvaluateAtDistance(at);
    const Vector3 p = s.position + s.right * Lane(i) + s.up * kRest;
    return btTransform(btQuaternion(s.rotation.x, s.rotation.y, s.rotation.z, s.rotation.w),
                       btVector3(p.x, p.y, p.z));
  }

  void Step() {
    for (int i = 0; i < kBikes; ++i) {
      btRigidBody& body = *bodies[static_cast<std::size_t>(i)];
      float& at = distance[static_cast<std::size_t>(i)];
      if (at > kWrapAt) {
        at = StartAt(i);
        body.setWorldTransform(Pose(at, i));
        body.setLinearVelocity(btVector3(0, 0, 0));
      }
      // Ride along the road at the top speed, pulled onto the lane; the springs carry it.
      const engine::SplineSample s = spline.EvaluateAtDistance(at);
      btTransform& t = body.getWorldTransform();
      t.setRotation(btQuaternion(s.rotation.x, s.rotation.y, s.rotation.z, s.rotation.w));
      const btVector3 up = t.getBasis().getColumn(1);
      const Vector3 lane = s.position + s.right * Lane(i) + s.up * kRest;
      const btVector3 offset = btVector3(lane.x, lane.y, lane.z) - t.getOrigin();
      const btVector3 forward(s.forward.x, s.forward.y, s.forward.z);
      const btVector3 side(s.right.x, s.right.y, s.right.z);
      btVector3 v = body.getLinearVelocity();
      v += forward * (topSpeed[i] - v.dot(forward)) +
           side * (offset.dot(side) / 0.05f - v.dot(side));  // the lane pull
      body.setLinearVelocity(v);
      for (float z : {kWheelZ, -kWheelZ}) {
        const btVector3 top = t * btVector3(0.0f, 0.0f, z);
        const btVector3 end = top - up * kReach;
        btCollisionWorld::ClosestRayResultCallback ray(top, end);
        world.rayTest(top, end, ray);
        if (!ray.hasHit()) continue;
        const float compression = kRest - ray.m_closestHitFraction * kReach;
        const btVector3 rel = top - body.getCenterOfMassPosition();
        const float closing = -body.getVelocityInLocalPoint(rel).dot(ray.m_hitNormalWorld);
        const float load = std::max(0.0f, kSpring * compression + kDamper * closing);
        body.applyImpulse(up * (load * kDt), rel);
      }
      at += v.dot(forward) * kDt;
    }
    world.stepSimulation(kDt, 0, kDt);
  }

  float MeanSpeed() const {
    float sum = 0.0f;
    for (const auto& body : bodies) sum += body->getLinearVelocity().length();
    return sum / kBikes;
  }
};

template <class Ride>
void Measure(benchmark::State& state, Ride& ride) {
  for (int i = 0; i < kWarmSteps; ++i) ride.Step();
  const std::uint64_t before = AllAllocations();
  std::uint64_t driveBefore = 0;
  if constexpr (requires { ride.driveAllocations; }) driveBefore = ride.driveAllocations;
  for (auto _ : state) ride.Step();
  // Read before the counters below are stored (storing one allocates).
  const std::uint64_t made = AllAllocations() - before;
  std::uint64_t driveMade = 0;
  if constexpr (requires { ride.driveAllocations; }) driveMade = ride.driveAllocations - driveBefore;
  const double steps = static_cast<double>(state.iterations());
  state.counters["allocs_after_1s"] = static_cast<double>(made);
  state.counters["allocs_per_step_after_1s"] = static_cast<double>(made) / steps;
  if constexpr (requires { ride.driveAllocations; })
    state.counters["drive_allocs_after_1s"] = static_cast<double>(driveMade);
  state.counters["mean_speed"] = ride.MeanSpeed();
  state.counters["race_s_per_wall_s"] = benchmark::Counter(kDt * steps, benchmark::Counter::kIsRate);
}

void BM_DriveStep(benchmark::State& state) {
  EngineRide ride;
  Measure(state, ride);
}
void BM_BulletStep(benchmark::State& state) {
  const EngineRide source;  // only for its road's triangles and centre line
  BulletRide ride(source);
  Measure(state, ride);
}
BENCHMARK(BM_DriveStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BulletStep)->Unit(benchmark::kMicrosecond);

// Prints, after the table, what one step of the game's six motorbikes costs against Bullet alone.
class RatioReporter final : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      const std::string name = run.benchmark_name();
      Figures* f = name.rfind("BM_DriveStep", 0) == 0    ? &drive_
                   : name.rfind("BM_BulletStep", 0) == 0 ? &bullet_
                                                         : nullptr;
      if (f == nullptr) continue;
      f->us = run.GetAdjustedRealTime();
      f->steps = static_cast<double>(run.iterations);
      f->allocs = Counter(run, "allocs_after_1s");
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    if (drive_.us > 0.0 && bullet_.us > 0.0)
      std::printf(
          "six motorbikes with their riders on the test road: drive model, wheels and riders %.2f us, "
          "Bullet alone %.2f us, ratio %.2f\n",
          drive_.us, bullet_.us, drive_.us / bullet_.us);
    for (const auto& [label, f] :
         {std::pair{"the game's step", &drive_}, std::pair{"Bullet alone", &bullet_}})
      if (f->steps > 0.0)
        std::printf("heap allocations after the first second, %s: %.0f in %.0f steps (%.6f per step)\n",
                    label, f->allocs, f->steps, f->allocs / f->steps);
  }

 private:
  struct Figures {
    double us = 0.0;
    double steps = 0.0;
    double allocs = 0.0;
  };
  static double Counter(const Run& run, const char* name) {
    const auto it = run.counters.find(name);
    return it != run.counters.end() ? it->second.value : 0.0;
  }
  Figures drive_;
  Figures bullet_;
};

}  // namespace

int main(int argc, char** argv) {
  // Bullet's blocks come from the engine's recycling pool, which takes fresh ones with operator
  // new (counted); this counts any still taken through Bullet's default allocator.
  btAlignedAllocSetCustom(CountingAlloc, CountingFree);
  engine::Log::SetConsole(false);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
