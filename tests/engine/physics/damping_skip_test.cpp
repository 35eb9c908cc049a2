// The world leaves Bullet's damping out for bodies it would not change (no damping of Bullet's:
// the engine's drag is its own). A world stepping so must move every body, and pair every collider,
// exactly as one running Bullet's damping on every body.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/physics/detail/damping_pass.h"
#include "engine/physics/detail/sparse_broadphase_probe.h"
#include "physics_test_support.h"

namespace engine::physics_test {
namespace {

// Restores the default when a run ends, whatever happened in it.
struct DampingChoice {
  explicit DampingChoice(bool on) { detail::UseDampingSkip(on); }
  ~DampingChoice() { detail::UseDampingSkip(true); }
};

struct DampingRecord {
  std::vector<float> bodies;  // every body after every step (13 floats and asleep)
  std::vector<int> pairs;     // every step's pair array as unique ids, -1 after each step
  std::uint64_t skips = 0;    // bodies whose damping was left out
};

// Motorbikes landing on a mesh and riding along it; crates dropped turned, which tumble and
// settle; a kinematic paddle sweeping past the crates; a ball rolling down between them.
DampingRecord RaceWithDamping(bool skip) {
  DampingChoice choice(skip);
  DampingRecord run;
  const std::uint64_t skipsBefore = detail::DampingSkips();
  Runtime runtime;
  PhysicsWorld world(runtime);
  GameObject* road = runtime.CreateGameObject("Road");
  road->AddComponent<MeshCollider>()->SetSharedMesh(FlatGrid(80.0f, 16, "damping road"));
  std::vector<Rigidbody*> bodies;
  for (int i = 0; i < 3; ++i)
    bodies.push_back(AddSphereBoxBike(
        runtime, Vector3(-20.0f, 0.8f + 0.4f * static_cast<float>(i), -4.0f + 4.0f * i),
        Vector3(9.0f + static_cast<float>(i), 0.0f, 0.5f - 0.5f * i), Vector3(0.0f, 0.3f, 0.2f)));
  for (int i = 0; i < 6; ++i)
    bodies.push_back(AddCrate(
        runtime, Vector3(0.0f, 2.0f + 0.3f * static_cast<float>(i), -5.0f + 2.0f * static_cast<float>(i)),
        glm::angleAxis(0.2f + 0.3f * static_cast<float>(i), glm::normalize(Vector3(1.0f, 1.0f, 0.0f)))));
  GameObject* ball = runtime.CreateGameObject("Ball");
  ball->transform().SetPosition(Vector3(4.0f, 3.0f, 0.0f));
  Rigidbody* ballBody = ball->AddComponent<Rigidbody>();
  ball->AddComponent<SphereCollider>()->SetRadius(0.4f);
  ballBody->SetVelocity(Vector3(-2.0f, 0.0f, 0.3f));
  bodies.push_back(ballBody);
  GameObject* paddle = runtime.CreateGameObject("Paddle");
  paddle->transform().SetPosition(Vector3(3.0f, 0.6f, -8.0f));
  Rigidbody* paddleBody = paddle->AddComponent<Rigidbody>();
  paddleBody->SetIsKinematic(true);
  paddle->AddComponent<BoxCollider>()->SetSize(Vector3(0.5f, 1.0f, 2.0f));

  detail::BroadphaseReading reading;
  for (int step = 0; step < 300; ++step) {
    paddle->transform().SetPosition(Vector3(3.0f, 0.6f, -8.0f + 0.06f * static_cast<float>(step)));
    world.PhysicsStep(kDt);
    for (Rigidbody* rb : bodies) RecordBody(run.bodies, *rb, true);
    detail::ReadBroadphase(world, reading);
    run.pairs.insert(run.pairs.end(), reading.pairs.begin(), reading.pairs.end());
    run.pairs.push_back(-1);
  }
  run.skips = detail::DampingSkips() - skipsBefore;
  return run;
}

TEST(DampingSkipTest, BodiesMoveAndPairExactlyAsWithBulletsDampingOnEveryBody) {
  const DampingRecord bullet = RaceWithDamping(false);
  const DampingRecord ours = RaceWithDamping(true);
  EXPECT_TRUE(SameBits(bullet.bodies, ours.bodies, 10 * 14));
  EXPECT_EQ(bullet.pairs, ours.pairs);
  EXPECT_EQ(bullet.skips, 0u);
  // Every awake dynamic body was left alone every step (the bikes, crates and ball, not the
  // kinematic paddle).
  EXPECT_GT(ours.skips, 300u * 4u);
  // The run did what it is meant to: the bikes rode on.
  ASSERT_EQ(ours.bodies.size(), 300u * 10u * 14u);
  const std::size_t last = ours.bodies.size() - 10 * 14;
  for (int bike = 0; bike < 3; ++bike)
    EXPECT_GT(ours.bodies[last + 14 * bike], -15.0f) << "bike " << bike << " rode on";
  // The crates were dropped turned: they tumbled and came to rest on the road.
  for (int crate = 3; crate < 9; ++crate)
    EXPECT_LT(ours.bodies[last + 14 * crate + 1], 1.0f) << "crate " << crate << " landed";
}

}  // namespace
}  // namespace engine::physics_test
