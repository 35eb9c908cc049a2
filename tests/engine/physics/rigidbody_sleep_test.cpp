// Bodies at rest fall asleep and cost the step nothing; whatever could set them going wakes them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "physics_test_support.h"

namespace engine::physics_test {
namespace {

constexpr int kSettle = 200;  // four seconds: past the two seconds of rest a body needs to sleep

// Adds a ball that is already asleep to the shared physics fixture, so a test can begin at the
// event that should wake it.
class SleepTest : public PhysicsTest {
 protected:
  // A ball left on the ground until it sleeps.
  Rigidbody* SleepingBall(const Vector3& at = Vector3(0.0f, 0.5f, 0.0f)) {
    Rigidbody* rb = Ball("Ball", at);
    Step(kSettle);
    // EXPECT, not ASSERT: a fatal gtest assertion needs a function that returns void, and this one
    // returns the ball.
    EXPECT_TRUE(rb->IsSleeping());
    return rb;
  }
};

TEST_F(SleepTest, ABodyAtRestSleepsWhereItLiesAndFallsWhenTheGroundGoes) {
  BoxCollider* ground = Ground();
  Rigidbody* rb = Ball("Ball", Vector3(0.0f, 2.0f, 0.0f));
  // 25 steps are half a second. The ball has 1.5 m to fall before it touches the ground, which
  // takes about 0.55 s, so it is still in the air here.
  Step(25);
  EXPECT_FALSE(rb->IsSleeping()) << "still falling or settling";
  Step(kSettle);
  ASSERT_TRUE(rb->IsSleeping());
  const Vector3 rest = rb->position();
  EXPECT_NEAR(rest.y, 0.5f, 0.02f);
  Step(250);
  EXPECT_EQ(rb->position(), rest) << "asleep, it does not creep";
  ground->set_enabled(false);
  // Half a second of free fall is about 1.2 m, taking the centre from 0.5 to about -0.7, past the
  // bound below.
  Step(25);
  EXPECT_FALSE(rb->IsSleeping());
  EXPECT_LT(rb->position().y, -0.5f);
}

TEST_F(SleepTest, StaticGroundMovedByCodeWakesWhatLiesOnIt) {
  BoxCollider* ground = Ground();
  Rigidbody* rb = SleepingBall();
  ground->transform().SetPosition(Vector3(0.0f, -10.0f, 0.0f));
  Step(25);
  EXPECT_LT(rb->position().y, -0.5f);
}

struct WakeCase {
  std::string what;
  std::function<void(Rigidbody&)> act;
};

TEST_F(SleepTest, CodeThatMovesOrPushesASleepingBodyWakesIt) {
  Ground();
  const std::vector<WakeCase> cases = {
      {"velocity", [](Rigidbody& rb) { rb.SetVelocity(Vector3(3.0f, 0.0f, 0.0f)); }},
      {"angular velocity", [](Rigidbody& rb) { rb.SetAngularVelocity(Vector3(0.0f, 0.0f, -6.0f)); }},
      {"force", [](Rigidbody& rb) { rb.AddForce(Vector3(400.0f, 0.0f, 0.0f)); }},
      {"velocity change",
       [](Rigidbody& rb) { rb.AddForce(Vector3(3.0f, 0.0f, 0.0f), ForceMode::VelocityChange); }},
      {"lifted",
       [](Rigidbody& rb) { rb.transform().SetPosition(rb.position() + Vector3(0.0f, 3.0f, 0.0f)); }},
      {"woken",
       [](Rigidbody& rb) {
         // Waking alone would leave the ball lying where it was; the move gives the check on
         // movement something to see.
         rb.WakeUp();
         rb.transform().Translate(Vector3(0.0f, 3.0f, 0.0f));
       }},
  };
  // Each case puts a new ball to sleep at the same spot, and the last one is destroyed first so
  // that the two never overlap.
  for (const WakeCase& c : cases) {
    Rigidbody* rb = SleepingBall();
    const Vector3 before = rb->position();
    const Quaternion turned = rb->rotation();
    c.act(*rb);
    Step(5);
    EXPECT_FALSE(rb->IsSleeping()) << c.what;
    // Either travel or turning counts. The absolute dot of two unit quaternions is the cosine of
    // half the angle between them, so 0.99 is about 16 degrees; the sign is dropped because q and
    // -q are the same rotation.
    const bool moved =
        glm::length(rb->position() - before) > 0.05f || std::fabs(glm::dot(rb->rotation(), turned)) < 0.99f;
    EXPECT_TRUE(moved) << c.what << ": the body goes on from where it slept";
    runtime.DestroyImmediate(&rb->gameObject());
  }
}

TEST_F(SleepTest, ABodyRollingIntoASleepingOneWakesAndPushesIt) {
  Ground();
  Rigidbody* sleeper = SleepingBall(Vector3(5.0f, 0.5f, 0.0f));
  Rigidbody* roller = Ball("Roller", Vector3(0.0f, 0.5f, 0.0f));
  roller->SetVelocity(Vector3(6.0f, 0.0f, 0.0f));
  Step(100);  // it slows to a roll and meets the sleeper about 0.9 s in
  EXPECT_FALSE(sleeper->IsSleeping());
  EXPECT_GT(sleeper->position().x, 5.3f);
}

TEST_F(SleepTest, WheeledAndKinematicBodiesNeverSleep) {
  Ground();
  // A box held up by one wheel: standing still on its spring for ten seconds.
  GameObject* cart = Object("Cart", Vector3(0.0f, 0.8f, 0.0f));
  Rigidbody* carried = cart->AddComponent<Rigidbody>();
  carried->SetMass(50.0f);
  // A single wheel cannot keep the box upright, so its rotation is frozen.
  carried->SetConstraints(RigidbodyConstraints::FreezeRotation);
  cart->AddComponent<BoxCollider>()->SetSize(Vector3(0.4f, 0.2f, 0.4f));
  WheelCollider* wheel =
      Object("Wheel", Vector3(0.0f, -0.1f, 0.0f), &cart->transform())->AddComponent<WheelCollider>();
  wheel->SetRadius(0.3f);
  wheel->SetSuspensionDistance(0.3f);
  Rigidbody* held = Ball("Held", Vector3(10.0f, 0.5f, 0.0f));
  held->SetIsKinematic(true);
  Step(500);
  // Without ground contact the cart would not be standing on its spring, and its staying awake
  // would prove nothing about wheels.
  EXPECT_TRUE(wheel->isGrounded());
  EXPECT_FALSE(carried->IsSleeping());
  EXPECT_FALSE(held->IsSleeping());
}

}  // namespace
}  // namespace engine::physics_test
