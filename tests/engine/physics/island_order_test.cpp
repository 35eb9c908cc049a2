// The engine's island pass keeps the last step's manifold order while the manifolds' islands are
// listed as before, and sorts them again when they are not. Here balls roll over a floor of tiles
// (their manifolds with the tiles are made and let go of as they cross, so the list changes while
// the islands may not), boxes rest on the tiles and on each other (many manifolds of one island),
// and two balls meet and part. Each run is made with the engine's pass and with Bullet's own, and
// every body's pose, velocities and sleep must agree to the bit after every step.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/physics/detail/island_pass.h"
#include "physics_test_support.h"

namespace engine::physics_test {
namespace {

constexpr int kSteps = 300;
constexpr int kTiles = 8;
constexpr float kTile = 2.0f;

struct Rolled {
  std::vector<float> track;   // every body after every step, as raw floats (and 1 for asleep)
  long long kept = 0;         // steps that kept the last order
  long long sorted = 0;       // steps that sorted again
  float farthestBall = 0.0f;  // the farthest x reached
};

Rigidbody* Body(Runtime& runtime, const Vector3& at, bool ball) {
  GameObject* go = runtime.CreateGameObject(ball ? "Ball" : "Box");
  go->transform().SetPosition(at);
  Rigidbody* rb = go->AddComponent<Rigidbody>();
  if (ball)
    go->AddComponent<SphereCollider>()->SetRadius(0.4f);
  else
    go->AddComponent<BoxCollider>()->SetSize(Vector3(0.7f));
  return rb;
}

Rolled Roll(bool keyed) {
  detail::UseKeyedIslandPass(keyed);
  const long long keptBefore = detail::KeptIslandOrders();
  const long long sortedBefore = detail::SortedIslandOrders();
  Rolled out;
  {
    Runtime runtime;
    PhysicsWorld world(runtime);
    // A floor of square static tiles along x, each its own collider.
    for (int t = 0; t < kTiles; ++t) {
      GameObject* tile = runtime.CreateGameObject("Tile");
      tile->transform().SetPosition(Vector3(kTile * static_cast<float>(t), -0.5f, 0.0f));
      tile->AddComponent<BoxCollider>()->SetSize(Vector3(kTile, 1.0f, 8.0f));
    }
    std::vector<Rigidbody*> bodies;
    // Balls rolling along the tiles in three lanes, at different speeds; two lanes meet.
    const float lanes[3] = {-2.5f, 0.0f, 0.3f};
    const float speeds[3] = {3.0f, 2.2f, -1.5f};
    const float starts[3] = {0.0f, 1.0f, 12.0f};
    for (int b = 0; b < 3; ++b) {
      Rigidbody* ball = Body(runtime, Vector3(starts[b], 0.4f, lanes[b]), true);
      ball->SetVelocity(Vector3(speeds[b], 0.0f, 0.0f));
      bodies.push_back(ball);
    }
    // Pairs of stacked boxes standing across the joins of tiles.
    for (int s = 0; s < 3; ++s) {
      const float x = kTile * (1.5f + 2.0f * static_cast<float>(s));
      bodies.push_back(Body(runtime, Vector3(x, 0.35f, 2.5f), false));
      bodies.push_back(Body(runtime, Vector3(x + 0.1f, 1.05f, 2.52f), false));
    }

    for (int step = 0; step < kSteps; ++step) {
      world.PhysicsStep(kDt);
      for (const Rigidbody* rb : bodies) RecordBody(out.track, *rb, true);
    }
    for (int b = 0; b < 3; ++b) out.farthestBall = std::max(out.farthestBall, bodies[b]->position().x);
  }
  out.kept = detail::KeptIslandOrders() - keptBefore;
  out.sorted = detail::SortedIslandOrders() - sortedBefore;
  detail::UseKeyedIslandPass(true);
  return out;
}

// A plank slides over a floor of small tiles. At this length its bounds (margins included) leave a
// tile behind in the same step as they reach the next one, so a manifold is let go of and another
// made in one step while the islands listed stay the same: the kept order must then be applied to
// the new list (one island, four or five manifolds with points).
Rolled Slide(bool keyed) {
  detail::UseKeyedIslandPass(keyed);
  const long long keptBefore = detail::KeptIslandOrders();
  Rolled out;
  {
    Runtime runtime;
    PhysicsWorld world(runtime);
    constexpr float kSmall = 0.5f;
    for (int t = 0; t < 40; ++t) {
      GameObject* tile = runtime.CreateGameObject("Tile");
      tile->transform().SetPosition(Vector3(kSmall * static_cast<float>(t), -0.5f, 0.0f));
      tile->AddComponent<BoxCollider>()->SetSize(Vector3(kSmall, 1.0f, 4.0f));
    }
    GameObject* go = runtime.CreateGameObject("Plank");
    go->transform().SetPosition(Vector3(1.75f, 0.1f, 0.0f));
    Rigidbody* plank = go->AddComponent<Rigidbody>();
    go->AddComponent<BoxCollider>()->SetSize(Vector3(2.3f, 0.2f, 1.0f));
    plank->SetVelocity(Vector3(7.0f, 0.0f, 0.0f));
    for (int step = 0; step < 150; ++step) {
      world.PhysicsStep(kDt);
      RecordBody(out.track, *plank, true);
    }
    out.farthestBall = plank->position().x;
  }
  out.kept = detail::KeptIslandOrders() - keptBefore;
  detail::UseKeyedIslandPass(true);
  return out;
}

TEST(IslandOrderTest, APlankLeavingAndReachingTilesMovesAsWithBulletsOwnPass) {
  const Rolled ours = Slide(true);
  const Rolled bullet = Slide(false);
  ASSERT_TRUE(SameBits(ours.track, bullet.track, 14));
  EXPECT_GT(ours.kept, 0);
  // It slid over several tiles.
  EXPECT_GT(ours.farthestBall, 4.0f);
}

TEST(IslandOrderTest, KeptAndSortedOrdersMoveBodiesAsBulletsOwnPassDoes) {
  const Rolled ours = Roll(true);
  const Rolled bullet = Roll(false);
  ASSERT_TRUE(SameBits(ours.track, bullet.track, 9 * 14));
  // Both ways were taken: the order was kept in some steps and made again in others.
  EXPECT_GT(ours.kept, 0);
  EXPECT_GT(ours.sorted, 1);
  EXPECT_EQ(bullet.kept + bullet.sorted, 0);
  // A ball crossed several tiles.
  EXPECT_GT(ours.farthestBall, 3.0f * kTile);
}

}  // namespace
}  // namespace engine::physics_test
