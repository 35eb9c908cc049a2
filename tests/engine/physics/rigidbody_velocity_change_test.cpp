// Velocity changes added to a body: frozen axes stay still, a change that would leave the velocity
// non-finite is refused, and a sleeping body is woken by one.
#include <gtest/gtest.h>

#include <limits>

#include "physics_test_support.h"

namespace engine::physics_test {
namespace {

class VelocityChangeTest : public PhysicsTest {};

TEST_F(VelocityChangeTest, ChangesAddUpOnFreeAxesAndFrozenAxesStayStill) {
  Rigidbody* rb = Ball("Ball", Vector3(0.0f, 5.0f, 0.0f));
  rb->SetUseGravity(false);
  Step();
  rb->AddForce(Vector3(1.0f, 2.0f, 3.0f), ForceMode::VelocityChange);
  rb->AddForce(Vector3(0.5f, -1.0f, 0.25f), ForceMode::VelocityChange);
  // No step lies between the changes and this check, so they must add up at once. The values are
  // exact in binary, which allows an exact comparison.
  EXPECT_EQ(rb->velocity(), Vector3(1.5f, 1.0f, 3.25f));
  rb->AddTorque(Vector3(0.25f, 0.5f, -1.0f), ForceMode::VelocityChange);
  rb->AddTorque(Vector3(0.25f, 0.5f, -1.0f), ForceMode::VelocityChange);
  EXPECT_EQ(rb->angularVelocity(), Vector3(0.5f, 1.0f, -2.0f));

  rb->SetConstraints(RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotationX);
  // Freezing an axis clears the speed it already had, without waiting for a step.
  EXPECT_EQ(rb->velocity(), Vector3(1.5f, 0.0f, 3.25f));
  rb->AddForce(Vector3(1.0f, 7.0f, -1.0f), ForceMode::VelocityChange);
  rb->AddTorque(Vector3(3.0f, 1.0f, 1.0f), ForceMode::VelocityChange);
  // The free axes add up, 1.5 + 1 and 3.25 - 1, while the 7 on the frozen y axis is dropped.
  EXPECT_EQ(rb->velocity(), Vector3(2.5f, 0.0f, 2.25f));
  EXPECT_EQ(rb->angularVelocity(), Vector3(0.0f, 2.0f, -1.0f));
}

TEST_F(VelocityChangeTest, AChangeThatWouldOverflowIsRefusedAndTheVelocityKept) {
  Rigidbody* rb = Ball("Ball", Vector3(0.0f, 5.0f, 0.0f));
  rb->SetUseGravity(false);
  Step();
  const float big = std::numeric_limits<float>::max();
  rb->AddForce(Vector3(big, 0.0f, 1.0f), ForceMode::VelocityChange);
  rb->AddForce(Vector3(big, 0.0f, 1.0f), ForceMode::VelocityChange);  // the sum is no longer finite
  // The change is refused as a whole: z stays 1 and does not become 2, although its own sum would
  // be finite.
  EXPECT_EQ(rb->velocity(), Vector3(big, 0.0f, 1.0f));
  rb->AddTorque(Vector3(0.0f, -big, 0.0f), ForceMode::VelocityChange);
  rb->AddTorque(Vector3(0.0f, -big, 0.0f), ForceMode::VelocityChange);
  EXPECT_EQ(rb->angularVelocity(), Vector3(0.0f, -big, 0.0f));
}

TEST_F(VelocityChangeTest, ASleepingBodyWakesAndMovesWithTheChange) {
  Ground();
  Rigidbody* rb = Ball("Ball", Vector3(0.0f, 0.5f, 0.0f));
  // Four seconds, past the two seconds of rest that sleep needs.
  Step(200);
  ASSERT_TRUE(rb->IsSleeping());
  rb->AddForce(Vector3(2.0f, 0.0f, 0.0f), ForceMode::VelocityChange);
  // The change itself wakes the body, before any step is made.
  EXPECT_FALSE(rb->IsSleeping());
  // 0.2 s at 2 m/s is at most 0.4 m, so the bound of 0.1 leaves room for friction with the ground.
  Step(10);
  EXPECT_GT(rb->position().x, 0.1f);
}

}  // namespace
}  // namespace engine::physics_test
