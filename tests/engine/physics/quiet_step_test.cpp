// Steps in which nothing touches and no joint is live skip Bullet's solver: the world gives each
// body the impulse of its forces and the gyroscopic term itself. Every run here is made twice,
// with that shortcut and with Bullet's solver, and every body's pose and velocities must agree
// to the bit at every step: falling, spinning about an unstable axis, pushed by forces, moving
// kinematically past a body, landing (when the solver takes over) and settling.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/detail/quiet_solve.h"
#include "physics_test_support.h"

namespace engine::physics_test {
namespace {

/// Every body's state after every step, as raw floats.
using Track = std::vector<float>;

struct Outcome {
  Track track;
  bool bookLanded = false;  // the spinning box came down on the ground (the solver had work)
};

Outcome Fly(bool shortcut) {
  detail::UseQuietSolve(shortcut);
  Outcome out;
  {
    Runtime runtime;
    PhysicsWorld world(runtime);
    AddGround(runtime);

    // A box of three different extents spun about its middle axis: the gyroscopic term shows.
    GameObject* bookGo = runtime.CreateGameObject("Book");
    bookGo->transform().SetPosition(Vector3(0.0f, 6.0f, 0.0f));
    Rigidbody* book = bookGo->AddComponent<Rigidbody>();
    book->SetMass(2.0f);
    bookGo->AddComponent<BoxCollider>()->SetSize(Vector3(0.2f, 0.6f, 1.2f));

    // A body without gravity, pushed by a force and a torque each step, far from everything.
    GameObject* probeGo = runtime.CreateGameObject("Probe");
    probeGo->transform().SetPosition(Vector3(10.0f, 8.0f, 0.0f));
    Rigidbody* probe = probeGo->AddComponent<Rigidbody>();
    probe->SetUseGravity(false);
    probe->SetDrag(0.3f);
    probeGo->AddComponent<SphereCollider>();

    // A kinematic paddle sliding past a floating ball: their bounds meet, their shapes do not.
    GameObject* paddleGo = runtime.CreateGameObject("Paddle");
    paddleGo->transform().SetPosition(Vector3(-6.0f, 3.0f, -2.0f));
    Rigidbody* paddle = paddleGo->AddComponent<Rigidbody>();
    paddle->SetIsKinematic(true);
    paddleGo->AddComponent<BoxCollider>()->SetSize(Vector3(1.0f, 1.0f, 3.0f));
    GameObject* ballGo = runtime.CreateGameObject("Ball");
    ballGo->transform().SetPosition(Vector3(-4.9f, 3.0f, 0.0f));
    Rigidbody* ball = ballGo->AddComponent<Rigidbody>();
    ball->SetUseGravity(false);
    ballGo->AddComponent<SphereCollider>()->SetRadius(0.25f);

    const std::vector<Rigidbody*> bodies = {book, probe, paddle, ball};
    for (int step = 0; step < 240; ++step) {
      if (step == 0) {
        book->SetAngularVelocity(Vector3(0.05f, 6.0f, 0.02f));
        book->SetVelocity(Vector3(0.3f, 0.0f, -0.2f));
        ball->SetVelocity(Vector3(0.0f, 0.0f, 0.01f));
      }
      probe->AddForce(Vector3(0.7f, -0.2f, 0.4f));
      probe->AddTorque(Vector3(0.01f, 0.03f, -0.02f));
      paddle->MovePosition(Vector3(-6.0f, 3.0f, -2.0f + 0.02f * static_cast<float>(step)));
      world.PhysicsStep(kDt);
      for (const Rigidbody* rb : bodies) RecordBody(out.track, *rb, false);
    }
    out.bookLanded = book->position().y < 1.0f;
  }
  detail::UseQuietSolve(true);
  return out;
}

TEST(QuietStepTest, BodiesMoveToTheSameBitsWithAndWithoutTheShortcut) {
  const Outcome shortcut = Fly(true);
  const Outcome solver = Fly(false);
  ASSERT_TRUE(SameBits(shortcut.track, solver.track, 4 * 13));
  // The run went through both kinds of step: free flight, then contact with the ground.
  EXPECT_TRUE(shortcut.bookLanded);
}

}  // namespace
}  // namespace engine::physics_test
