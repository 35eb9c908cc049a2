// The engine's world runs Bullet's island pass with each manifold's island read once for the
// sort. Each run here is made twice, with that pass and with Bullet's own, and every body's pose,
// velocities and sleep must agree to the bit after every step: stacks that land, settle and fall
// asleep, a kinematic pusher that wakes one of them, a jointed pair, and a ball that leaves the
// world for a while and comes back.
#include <gtest/gtest.h>

#include <vector>

#include "engine/physics/detail/island_pass.h"
#include "engine/physics/joint.h"
#include "physics_test_support.h"

namespace engine::physics_test {
namespace {

struct Outcome {
  std::vector<float> track;  // every body after every step, as raw floats (and 1 for asleep)
  int asleepBeforePush = 0;  // stacked boxes asleep before the pusher comes
  int awakeAfterPush = 0;    // and awake as it goes through
};

Rigidbody* Body(Runtime& runtime, const Vector3& at, bool ball) {
  GameObject* go = runtime.CreateGameObject(ball ? "Ball" : "Box");
  go->transform().SetPosition(at);
  Rigidbody* rb = go->AddComponent<Rigidbody>();
  if (ball)
    go->AddComponent<SphereCollider>()->SetRadius(0.5f);
  else
    go->AddComponent<BoxCollider>()->SetSize(Vector3(0.8f));
  return rb;
}

Outcome Settle(bool keyed) {
  detail::UseKeyedIslandPass(keyed);
  Outcome out;
  {
    Runtime runtime;
    PhysicsWorld world(runtime);
    AddGround(runtime);

    std::vector<Rigidbody*> bodies;
    // Three stacks of three boxes, each a little off the one below.
    for (int s = 0; s < 3; ++s)
      for (int level = 0; level < 3; ++level)
        bodies.push_back(
            Body(runtime,
                 Vector3(3.0f * static_cast<float>(s) + 0.05f * static_cast<float>(level),
                         0.45f + 0.85f * static_cast<float>(level), 0.02f * static_cast<float>(s)),
                 false));
    // Two balls joined at a point between them, dropped together.
    Rigidbody* left = Body(runtime, Vector3(-3.0f, 2.0f, -4.0f), true);
    Rigidbody* right = Body(runtime, Vector3(-1.8f, 2.4f, -4.0f), true);
    BallJoint* joint = left->gameObject().AddComponent<BallJoint>();
    joint->SetConnectedBody(right);
    joint->SetAnchor(Vector3(0.6f, 0.2f, 0.0f));
    bodies.push_back(left);
    bodies.push_back(right);
    // A lone ball, and a kinematic box that later sweeps through the first stack.
    Rigidbody* lone = Body(runtime, Vector3(-6.0f, 3.0f, 4.0f), true);
    bodies.push_back(lone);
    Rigidbody* pusher = Body(runtime, Vector3(-2.0f, 0.6f, 0.0f), false);
    pusher->SetIsKinematic(true);
    bodies.push_back(pusher);

    for (int step = 0; step < 340; ++step) {
      if (step == 120) lone->gameObject().SetActive(false);
      if (step == 150) lone->gameObject().SetActive(true);
      if (step >= 220 && step < 300)
        pusher->MovePosition(Vector3(-2.0f + 0.05f * static_cast<float>(step - 219), 0.6f, 0.0f));
      world.PhysicsStep(kDt);
      for (const Rigidbody* rb : bodies) RecordBody(out.track, *rb, true);
      for (int box = 0; box < 9; ++box) {
        const bool asleep = bodies[static_cast<std::size_t>(box)]->IsSleeping();
        if (step == 215 && asleep) ++out.asleepBeforePush;
        if (step == 290 && !asleep) ++out.awakeAfterPush;
      }
    }
  }
  detail::UseKeyedIslandPass(true);
  return out;
}

TEST(IslandPassTest, BodiesMoveAndSleepToTheSameBitsAsWithBulletsOwnPass) {
  const Outcome ours = Settle(true);
  const Outcome bullet = Settle(false);
  ASSERT_TRUE(SameBits(ours.track, bullet.track, 13 * 14));
  // The run went through what it is meant to: the stacks slept, and the pusher woke some of them.
  EXPECT_GT(ours.asleepBeforePush, 3);
  EXPECT_GT(ours.awakeAfterPush, 0);
}

}  // namespace
}  // namespace engine::physics_test
