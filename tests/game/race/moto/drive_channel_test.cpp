// The drive model's correction channels: each step takes back (1 - dt) of the last value and adds
// the new one in full, so a value held step after step builds up by dt x value per step; velocity
// channels work on the body at once, force channels through the next physics step.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "game/race/moto/rigidbody_fix_vector3.h"

namespace RaceGame::Moto::test {
namespace {

using engine::ForceMode;
using engine::Vector3;

// Handed to the channels and to PhysicsStep alike: with 0.02 a channel takes back 0.98 of its last
// value before adding the next, so a held value gains 2% of itself per step.
constexpr float kDt = 0.02f;

void ExpectVec(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class ChannelTest : public ::testing::Test {
 protected:
  // Gravity and angular drag are zero, so whatever velocity the tests read back can only come from
  // the channels.
  void SetUp() override {
    runtime = std::make_unique<engine::Runtime>();
    engine::PhysicsSettings settings;
    settings.gravity = Vector3(0.0f);
    physics = std::make_unique<engine::PhysicsWorld>(*runtime, settings);
    body = runtime->CreateGameObject("Body")->AddComponent<engine::Rigidbody>();
    body->SetMass(4.0f);
    body->SetAngularDrag(0.0f);
  }
  // The world was built on the runtime, so it has to go first.
  void TearDown() override {
    physics.reset();
    runtime.reset();
  }

  std::unique_ptr<engine::Runtime> runtime;
  std::unique_ptr<engine::PhysicsWorld> physics;
  // Belongs to the object made in the runtime, not to the fixture. The last test destroys that
  // object, after which this pointer must not be used.
  engine::Rigidbody* body = nullptr;
};

TEST_F(ChannelTest, AHeldVelocityIsCarriedInFullPlusDtOfEveryEarlierStep) {
  RigidbodyFix_Vector3 channel(body, Vector3(0.0f));
  const Vector3 v(0.0f, 0.0f, 10.0f);
  channel.AddForce(v, ForceMode::VelocityChange, kDt);
  ExpectVec(body->velocity(), v);
  // The first repeat gives 10 - 9.8 + 10 = 10.2 and the fifth 11.0: growth is linear, because each
  // step takes back only the share of the value just before it.
  for (int step = 1; step <= 5; ++step) {
    channel.AddForce(v, ForceMode::VelocityChange, kDt);
    ExpectVec(body->velocity(), v * (1.0f + kDt * static_cast<float>(step)));
  }
  // The channel remembers the last value handed in, not the sum it has left on the body.
  ExpectVec(channel.change, v);
}

TEST_F(ChannelTest, AValueThatStopsLeavesOnlyItsDtShare) {
  RigidbodyFix_Vector3 channel(body, Vector3(0.0f));
  channel.AddForce(Vector3(5.0f, 0.0f, 0.0f), ForceMode::VelocityChange, kDt);
  channel.AddForce(Vector3(0.0f), ForceMode::VelocityChange, kDt);
  // 5 - 4.9 + 0 leaves 0.1. The remembered value is now zero, so later steps have nothing more to
  // take back and the 0.1 stays on the body.
  ExpectVec(body->velocity(), Vector3(5.0f * kDt, 0.0f, 0.0f));
  ExpectVec(channel.change, Vector3(0.0f));
}

TEST_F(ChannelTest, WithoutTakingBackTheNewValueIsAddedOnTop) {
  RigidbodyFix_Vector3 channel(body, Vector3(0.0f));
  channel.AddForce(Vector3(0.0f, 2.0f, 0.0f), ForceMode::VelocityChange, kDt);
  // The final argument switches the taking back off: 2 + 2 = 4, where the default would give 2 -
  // 1.96 + 2 = 2.04.
  channel.AddForce(Vector3(0.0f, 2.0f, 0.0f), ForceMode::VelocityChange, kDt, false);
  ExpectVec(body->velocity(), Vector3(0.0f, 4.0f, 0.0f));
}

TEST_F(ChannelTest, UpdateVelocityMatchesAVelocityChangeAndRemoveLastTickKeepsTheValue) {
  body->SetVelocity(Vector3(1.0f, 0.0f, 0.0f));
  RigidbodyFix_Vector3 channel(body, Vector3(0.0f));
  channel.UpdateVelocity(Vector3(0.0f, -3.0f, 0.0f), kDt);
  channel.UpdateVelocity(Vector3(0.0f, -6.0f, 0.0f), kDt);
  // The second update takes back 2.94 of the 3 and adds 6, giving -6.06 on Y. The body's own X
  // velocity is left alone, since the channel works by differences and never sets the velocity
  // outright.
  ExpectVec(body->velocity(), Vector3(1.0f, -3.0f * kDt - 6.0f, 0.0f));

  channel.RemoveLastTick(kDt, ForceMode::VelocityChange);
  // 5.88 of the 6 comes back: -6.06 + 5.88 = -0.18, which is the two 2% shares, 0.12 and 0.06.
  ExpectVec(body->velocity(), Vector3(1.0f, -6.0f * kDt - 3.0f * kDt, 0.0f));
  SCOPED_TRACE("taking back leaves the value to take back next time");
  ExpectVec(channel.change, Vector3(0.0f, -6.0f, 0.0f));
}

TEST_F(ChannelTest, TorqueChannelsTurnTheBody) {
  RigidbodyFix_Vector3 channel(body, Vector3(0.0f));
  channel.AddTorque(Vector3(0.0f, 1.5f, 0.0f), ForceMode::VelocityChange, kDt);
  channel.AddTorque(Vector3(0.0f, 1.5f, 0.0f), ForceMode::VelocityChange, kDt);
  ExpectVec(body->angularVelocity(), Vector3(0.0f, 1.5f * (1.0f + kDt), 0.0f));
}

TEST_F(ChannelTest, ForceChannelsActThroughThePhysicsStep) {
  RigidbodyFix_Vector3 channel(body, Vector3(0.0f));
  channel.AddForce(Vector3(8.0f, 0.0f, 0.0f), ForceMode::Force, kDt);  // 8 N on 4 kg
  EXPECT_EQ(body->velocity(), Vector3(0.0f)) << "a force waits for the step";
  physics->PhysicsStep(kDt);
  // 8 N on 4 kg is 2 m/s², so one step of 0.02 s gives 0.04 m/s.
  ExpectVec(body->velocity(), Vector3(2.0f * kDt, 0.0f, 0.0f));
  channel.AddForce(Vector3(8.0f, 0.0f, 0.0f), ForceMode::Force, kDt);  // takes back 0.98 of 8 N
  physics->PhysicsStep(kDt);
  // The net force of the second step is 8 - 7.84 = 0.16 N, which adds only 0.0008 m/s to the 0.04.
  ExpectVec(body->velocity(), Vector3(2.0f * kDt + 2.0f * kDt * kDt, 0.0f, 0.0f));
}

// Covers both ways to have no body: a channel built without one, and a channel whose body is
// destroyed later. In the second case rb turns false by itself, so a channel may outlive its body.
TEST_F(ChannelTest, AChannelWithoutABodyDoesNothing) {
  RigidbodyFix_Vector3 channel;
  channel.AddForce(Vector3(1.0f), ForceMode::VelocityChange, kDt);
  channel.UpdateVelocity(Vector3(1.0f), kDt);
  channel.AddTorque(Vector3(1.0f), ForceMode::VelocityChange, kDt);
  channel.RemoveLastTick(kDt, ForceMode::VelocityChange);
  ExpectVec(channel.change, Vector3(0.0f));

  RigidbodyFix_Vector3 gone(body, Vector3(0.0f));
  runtime->DestroyImmediate(&body->gameObject());
  gone.AddForce(Vector3(1.0f), ForceMode::VelocityChange, kDt);
  EXPECT_FALSE(gone.rb);
}

}  // namespace
}  // namespace RaceGame::Moto::test
