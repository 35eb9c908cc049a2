// The drive step's velocity batch: whatever run of velocity changes goes through it, the body ends
// with bit-for-bit the velocities the same calls made one at a time on the body leave, frozen axes,
// kinematic bodies and refused (non-finite) values included; reads in the middle see the same.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "game/race/moto/body_velocity_batch.h"
#include "game/race/moto/rigidbody_fix_vector3.h"

namespace RaceGame::Moto::test {
namespace {

using engine::ForceMode;
using engine::RigidbodyConstraints;
using engine::Vector3;

constexpr float kDt = 0.02f;
constexpr float kHuge = std::numeric_limits<float>::max();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Compares the bytes, which is stricter than ==: 0.0 and -0.0 count as different, and a NaN
// matches only a NaN with the same bits.
bool SameBits(const Vector3& a, const Vector3& b) {
  return std::memcmp(&a, &b, sizeof(Vector3)) == 0;
}

// One operation, done either straight on a body or through a batch on it.
struct Op {
  // ReadV changes nothing and ignores `value`. It marks a place where the batch is asked for its
  // velocity before it is flushed.
  enum Kind { AddV, AddW, SetV, SetW, ReadV } kind;
  Vector3 value{0.0f};
};

struct Case {
  std::string name;
  RigidbodyConstraints constraints = RigidbodyConstraints::None;
  bool kinematic = false;
  std::vector<Op> ops;
};

std::vector<Case> Cases() {
  // Adds, sets and reads are mixed on purpose. A set has to replace the adds held before it, a
  // read has to include them, and the -0.0 and 1e-7 show up any difference in the order of
  // rounding.
  const std::vector<Op> mixed = {
      {Op::AddV, Vector3(0.3f, -1.7f, 2.9f)},      {Op::AddW, Vector3(0.01f, 0.2f, -0.3f)},
      {Op::AddV, Vector3(-0.0f, 1e-7f, -3.1f)},    {Op::ReadV, {}},
      {Op::AddW, Vector3(1.1f, -0.7f, 0.33f)},     {Op::SetV, Vector3(5.5f, 0.1f, -0.25f)},
      {Op::AddV, Vector3(0.123f, 0.456f, 0.789f)}, {Op::ReadV, {}},
      {Op::AddW, Vector3(-2.0f, 1e-3f, 4.0f)},     {Op::SetW, Vector3(0.5f, 0.25f, -0.125f)},
      {Op::AddW, Vector3(0.7f, 0.7f, 0.7f)},
  };
  // A refused value must leave the velocity as it was, so that the operations after it carry on
  // from there. The first kHuge is still finite and is accepted. The second takes the sum past the
  // largest float, so it is the result that is refused and not the value passed in.
  const std::vector<Op> refused = {
      {Op::AddV, Vector3(1.0f, 2.0f, 3.0f)},
      {Op::AddV, Vector3(kInf, 0.0f, 0.0f)},
      {Op::AddW, Vector3(0.0f, std::numeric_limits<float>::quiet_NaN(), 0.0f)},
      {Op::AddV, Vector3(kHuge, 0.0f, 0.0f)},
      {Op::AddV, Vector3(kHuge, 0.0f, 0.0f)},  // the sum overflows
      {Op::SetW, Vector3(-kInf, 1.0f, 1.0f)},
      {Op::AddW, Vector3(0.5f, -0.5f, 0.25f)},
      {Op::ReadV, {}},
      {Op::AddV, Vector3(-0.5f, 0.25f, 0.125f)},
  };
  // The same mixed run goes over four kinds of body, so a difference between them points to the
  // constraints or the kinematic flag and not to the operations.
  return {
      {"free body", RigidbodyConstraints::None, false, mixed},
      {"frozen axes", RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotationX, false,
       mixed},
      {"everything frozen", RigidbodyConstraints::FreezeAll, false, mixed},
      {"kinematic body", RigidbodyConstraints::None, true, mixed},
      {"refused values", RigidbodyConstraints::None, false, refused},
  };
}

class BatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime = std::make_unique<engine::Runtime>();
    engine::PhysicsSettings settings;
    // Without gravity a physics step adds no velocity of its own to compare around.
    settings.gravity = Vector3(0.0f);
    physics = std::make_unique<engine::PhysicsWorld>(*runtime, settings);
  }
  void TearDown() override {
    // The physics world was built on a reference to the runtime, so it has to go first.
    physics.reset();
    runtime.reset();
  }
  engine::Rigidbody* MakeBody(const std::string& name, const Case& c) {
    engine::GameObject* go = runtime->CreateGameObject(name);
    go->AddComponent<engine::BoxCollider>();
    engine::Rigidbody* body = go->AddComponent<engine::Rigidbody>();
    body->SetMass(3.0f);
    // The velocities are set while the body is still free, before the constraints and the
    // kinematic flag. They are not zero, so a batch that started from zero instead of from the
    // body would be noticed.
    body->SetVelocity(Vector3(1.25f, -0.5f, 7.75f));
    body->SetAngularVelocity(Vector3(0.1f, -0.2f, 0.3f));
    body->SetConstraints(c.constraints);
    body->SetIsKinematic(c.kinematic);
    return body;
  }

  std::unique_ptr<engine::Runtime> runtime;
  std::unique_ptr<engine::PhysicsWorld> physics;
};

TEST_F(BatchTest, ARunThroughTheBatchLeavesTheBodyAsTheCallsOneByOne) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    engine::Rigidbody* direct = MakeBody("Direct", c);
    engine::Rigidbody* batched = MakeBody("Batched", c);
    physics->PhysicsStep(kDt);  // both in the world, as in a race
    // Both bodies must still match after the step, otherwise a difference at the end would say
    // nothing about the batch.
    ASSERT_TRUE(SameBits(direct->velocity(), batched->velocity()));
    {
      // The batch lives in a block of its own because its destructor writes the held velocities to
      // the body. The comparisons after the block read the finished result.
      BodyVelocityBatch batch(batched);
      for (const Op& op : c.ops) {
        switch (op.kind) {
          case Op::AddV:
            // VelocityChange acts on the velocity at once and leaves out the mass of 3, so each
            // call has a direct counterpart in the batch.
            direct->AddForce(op.value, ForceMode::VelocityChange);
            batch.AddVelocity(op.value);
            break;
          case Op::AddW:
            direct->AddTorque(op.value, ForceMode::VelocityChange);
            batch.AddAngularVelocity(op.value);
            break;
          case Op::SetV:
            direct->SetVelocity(op.value);
            batch.SetVelocity(op.value);
            break;
          case Op::SetW:
            direct->SetAngularVelocity(op.value);
            batch.SetAngularVelocity(op.value);
            break;
          case Op::ReadV:
            EXPECT_TRUE(SameBits(batch.velocity(), direct->velocity())) << "a read in the middle of the run";
            break;
        }
      }
    }  // flushed here
    EXPECT_TRUE(SameBits(batched->velocity(), direct->velocity()));
    EXPECT_TRUE(SameBits(batched->angularVelocity(), direct->angularVelocity()));
    // Both bodies are removed at once, so the next case does not share the world with them.
    runtime->DestroyImmediate(&direct->gameObject());
    runtime->DestroyImmediate(&batched->gameObject());
  }
}

TEST_F(BatchTest, NothingReachesTheBodyBeforeTheFlushAndTheBodyIsReadAgainAfterIt) {
  const Case c{"free body", RigidbodyConstraints::None, false, {}};
  engine::Rigidbody* body = MakeBody("Body", c);
  const Vector3 before = body->velocity();
  BodyVelocityBatch batch(body);
  batch.AddVelocity(Vector3(1.0f, 0.0f, 0.0f));
  EXPECT_TRUE(SameBits(body->velocity(), before)) << "held in the batch";
  batch.Flush();
  EXPECT_EQ(body->velocity(), before + Vector3(1.0f, 0.0f, 0.0f));

  // Changed from outside after the flush: the batch starts from the body's new velocity.
  body->SetVelocity(Vector3(0.0f, 2.0f, 0.0f));
  // The batch must not keep its copy from before the flush. That copy had x = 1.25 + 1 = 2.25,
  // while the body now has (0, 2, 0), so the result has to be (0, 2.5, 0).
  batch.AddVelocity(Vector3(0.0f, 0.5f, 0.0f));
  batch.Flush();
  EXPECT_EQ(body->velocity(), Vector3(0.0f, 2.5f, 0.0f));
  batch.Flush();  // a second flush with nothing held changes nothing
  EXPECT_EQ(body->velocity(), Vector3(0.0f, 2.5f, 0.0f));
}

TEST_F(BatchTest, ABatchWithoutABodyDoesNothing) {
  BodyVelocityBatch batch(nullptr);
  batch.AddVelocity(Vector3(1.0f));
  batch.SetAngularVelocity(Vector3(1.0f));
  // The add before it is dropped too: without a body the batch reads as zero, not as the 1 that
  // was added.
  EXPECT_EQ(batch.velocity(), Vector3(0.0f));
  batch.Flush();
}

// The correction channels through a batch: the same values as on the body, channel by channel;
// a channel on another body than the batch's, or of another force mode, acts on its body at once.
TEST_F(BatchTest, ChannelsThroughTheBatchMatchChannelsOnTheBody) {
  const Case c{"free body", RigidbodyConstraints::None, false, {}};
  engine::Rigidbody* direct = MakeBody("Direct", c);
  engine::Rigidbody* batched = MakeBody("Batched", c);
  engine::Rigidbody* other = MakeBody("Other", c);
  physics->PhysicsStep(kDt);
  // Each d channel has a b twin with the same starting value. The twins are called in the same
  // order on their own bodies, as the results depend on that order down to the last bit.
  RigidbodyFix_Vector3 d1(direct, Vector3(0.5f, 0.0f, -0.25f)), d2(direct, Vector3(0.0f, 0.1f, 0.0f));
  RigidbodyFix_Vector3 d3(direct, Vector3(0.0f, -2.0f, 0.0f));
  RigidbodyFix_Vector3 b1(batched, Vector3(0.5f, 0.0f, -0.25f)), b2(batched, Vector3(0.0f, 0.1f, 0.0f));
  RigidbodyFix_Vector3 b3(batched, Vector3(0.0f, -2.0f, 0.0f));
  RigidbodyFix_Vector3 elsewhere(other, Vector3(0.0f));
  const Vector3 otherBefore = other->velocity();
  // The channels live through all three steps while a new batch is made in each, so whatever a
  // channel carries over must not depend on the batch. The force changes too: z is 1.9, then 0.95,
  // then about 0.63.
  for (int step = 0; step < 3; ++step) {
    const Vector3 f(0.1f * step + 0.3f, -0.7f, 1.9f / (step + 1));
    d1.AddForce(f, ForceMode::VelocityChange, kDt);
    d2.AddTorque(f * 0.5f, ForceMode::VelocityChange, kDt);
    d3.UpdateVelocity(Vector3(0.0f, -9.8f * kDt * step, 0.0f), kDt);
    d3.RemoveLastTick(kDt, ForceMode::VelocityChange);
    d1.AddForce(f, ForceMode::VelocityChange, kDt, false);
    {
      BodyVelocityBatch batch(batched);
      b1.AddForce(f, ForceMode::VelocityChange, kDt, batch);
      b2.AddTorque(f * 0.5f, ForceMode::VelocityChange, kDt, batch);
      b3.UpdateVelocity(Vector3(0.0f, -9.8f * kDt * step, 0.0f), kDt, batch);
      b3.RemoveLastTick(kDt, ForceMode::VelocityChange, batch);
      b1.AddForce(f, ForceMode::VelocityChange, kDt, batch, false);
      // This channel belongs to another body than the batch, so the batch must neither hold its
      // change nor add it to its own body.
      elsewhere.AddForce(Vector3(0.0f, 0.0f, 1.0f), ForceMode::VelocityChange, kDt, batch);
    }
    EXPECT_TRUE(SameBits(batched->velocity(), direct->velocity())) << "step " << step;
    EXPECT_TRUE(SameBits(batched->angularVelocity(), direct->angularVelocity())) << "step " << step;
    // The channels' own records are compared as well as the bodies, since equal velocities alone
    // would not show that the channels are in the same state for the next step.
    EXPECT_TRUE(SameBits(b1.change, d1.change) && SameBits(b2.change, d2.change) &&
                SameBits(b3.change, d3.change));
  }
  // The three calls with the same force add 1 + 2 * 0.02 = 1.04 and not 3, so the channel does not
  // add it in full each time.
  EXPECT_NEAR(other->velocity().z, otherBefore.z + 1.0f + 2.0f * kDt, 1e-4f) << "the other body, directly";

  // A force of another mode waits for the physics step, batch or not.
  BodyVelocityBatch batch(batched);
  const Vector3 held = batched->velocity();
  // No physics step follows, so the force has had no chance to act. The velocity must be the same
  // after the flush, which shows that the batch did not take the force for a velocity change.
  b1.AddForce(Vector3(30.0f, 0.0f, 0.0f), ForceMode::Force, kDt, batch);
  batch.Flush();
  EXPECT_TRUE(SameBits(batched->velocity(), held));
}

}  // namespace
}  // namespace RaceGame::Moto::test
