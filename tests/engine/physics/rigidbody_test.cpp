/*
 * Checks how a rigid body answers forces, torques, gravity, drag, constraints and moves made
 * through its transform, against values worked out by hand. Most tests make a body, switch off
 * what would disturb the sum, act on it, step the world and compare its velocity or position.
 * Impulses and velocity changes are read back at once, while forces and accelerations show only
 * after the next step. A step is kDt, 0.02 s, so 50 steps make one second.
 */
#include "engine/physics/rigidbody.h"

#include <gtest/gtest.h>

#include "physics_test_support.h"

namespace engine::physics_test {
namespace {

// A weightless-world ball of radius 0.5: inertia 0.4 m r² about every axis.
class ForceModeTest : public PhysicsTest {
 protected:
  // Gravity and angular drag are off so that the force or torque under test is what changes the
  // velocities.
  Rigidbody* FreeBall(float mass) {
    Rigidbody* rb = Ball("Ball", Vector3(0.0f, 5.0f, 0.0f), mass);
    rb->SetUseGravity(false);
    rb->SetAngularDrag(0.0f);
    return rb;
  }
};

// One row of the mode tables, used for both pushes and torques: input is what is handed to the
// body, expected the linear or angular speed it should give.
struct ForceCase {
  ForceMode mode;
  float mass;
  float input;
  float expected;  // speed after one step
  bool immediate;  // visible before the step
};

TEST_F(ForceModeTest, EachModeGivesItsVelocityAlongAForce) {
  // F = 10: force dv = F/m dt, acceleration a dt, impulse J/m, velocity change dv.
  for (const ForceCase& c : std::vector<ForceCase>{{ForceMode::Force, 2.0f, 10.0f, 0.1f, false},
                                                   {ForceMode::Force, 4.0f, 10.0f, 0.05f, false},
                                                   {ForceMode::Acceleration, 2.0f, 10.0f, 0.2f, false},
                                                   {ForceMode::Acceleration, 4.0f, 10.0f, 0.2f, false},
                                                   {ForceMode::Impulse, 2.0f, 10.0f, 5.0f, true},
                                                   {ForceMode::Impulse, 4.0f, 10.0f, 2.5f, true},
                                                   {ForceMode::VelocityChange, 2.0f, 10.0f, 10.0f, true},
                                                   {ForceMode::VelocityChange, 4.0f, 10.0f, 10.0f, true}}) {
    Rigidbody* rb = FreeBall(c.mass);
    Step();  // in the world
    rb->AddForce(Vector3(c.input, 0.0f, 0.0f), c.mode);
    // Force and Acceleration wait for the step, so the velocity still reads zero here; Impulse and
    // VelocityChange have already acted.
    EXPECT_NEAR(rb->velocity().x, c.immediate ? c.expected : 0.0f, 1e-5f) << static_cast<int>(c.mode);
    const float x0 = rb->position().x;
    Step();
    EXPECT_NEAR(rb->velocity().x, c.expected, 1e-5f) << static_cast<int>(c.mode) << " mass " << c.mass;
    // The step moves the body with its new velocity: a force of 10 on 2 kg gives 0.1 m/s and, in
    // that same step, 0.002 m of travel.
    EXPECT_NEAR(rb->position().x - x0, c.expected * kDt, 1e-5f);
    // One step's worth only: the next step adds nothing.
    Step();
    EXPECT_NEAR(rb->velocity().x, c.expected, 1e-5f);
    // The next ball starts at the same point, so this one has to go first or the two would
    // overlap.
    runtime.DestroyImmediate(&rb->gameObject());
  }
}

TEST_F(ForceModeTest, EachModeGivesItsAngularVelocityAlongATorque) {
  // I = 0.4 * m * 0.25 = 0.1 m.
  for (const ForceCase& c : std::vector<ForceCase>{{ForceMode::Force, 2.0f, 1.0f, 0.1f, false},
                                                   {ForceMode::Force, 4.0f, 1.0f, 0.05f, false},
                                                   {ForceMode::Acceleration, 2.0f, 1.0f, 0.02f, false},
                                                   {ForceMode::Acceleration, 4.0f, 1.0f, 0.02f, false},
                                                   {ForceMode::Impulse, 2.0f, 0.5f, 2.5f, true},
                                                   {ForceMode::Impulse, 4.0f, 0.5f, 1.25f, true},
                                                   {ForceMode::VelocityChange, 2.0f, 3.0f, 3.0f, true},
                                                   {ForceMode::VelocityChange, 4.0f, 3.0f, 3.0f, true}}) {
    Rigidbody* rb = FreeBall(c.mass);
    Step();
    EXPECT_NEAR(rb->inertiaTensor().y, 0.1f * c.mass, 1e-5f);
    // For 2 kg the inertia is 0.2: a torque of 1 gives 1 / 0.2 * 0.02 = 0.1 rad/s after a step,
    // and an angular impulse of 0.5 gives 0.5 / 0.2 = 2.5 rad/s at once.
    rb->AddTorque(Vector3(0.0f, c.input, 0.0f), c.mode);
    EXPECT_NEAR(rb->angularVelocity().y, c.immediate ? c.expected : 0.0f, 1e-5f);
    Step();
    EXPECT_NEAR(rb->angularVelocity().y, c.expected, 1e-5f) << static_cast<int>(c.mode) << " mass " << c.mass;
    EXPECT_NEAR(rb->angularVelocity().x, 0.0f, 1e-6f);
    runtime.DestroyImmediate(&rb->gameObject());
  }
}

TEST_F(ForceModeTest, ForceAtAPositionAlsoTurnsTheBody) {
  Rigidbody* rb = FreeBall(2.0f);
  Step();
  // 1 m right of the centre, pushing forward: torque (1,0,0) x (0,0,10) = (0,-10,0).
  rb->AddForceAtPosition(Vector3(0.0f, 0.0f, 10.0f), rb->worldCenterOfMass() + Vector3(1.0f, 0.0f, 0.0f),
                         ForceMode::Impulse);
  EXPECT_NEAR(rb->velocity().z, 5.0f, 1e-5f);
  EXPECT_NEAR(rb->angularVelocity().y, -10.0f / 0.2f, 1e-3f);  // through I = 0.2
  // At the centre of mass a force only pushes.
  Rigidbody* other = FreeBall(2.0f);
  // The first ball is still in the world and began at this same point, so the second is moved
  // clear before the step.
  other->transform().SetPosition(Vector3(10.0f, 5.0f, 0.0f));
  Step();
  other->AddForceAtPosition(Vector3(0.0f, 0.0f, 10.0f), other->worldCenterOfMass(), ForceMode::Impulse);
  EXPECT_NEAR(glm::length(other->angularVelocity()), 0.0f, 1e-6f);
}

TEST_F(ForceModeTest, AngularSpeedIsCappedEachStep) {
  Rigidbody* rb = FreeBall(1.0f);
  rb->SetMaxAngularVelocity(7.0f);
  Step();
  rb->AddTorque(Vector3(0.0f, 50.0f, 0.0f), ForceMode::VelocityChange);
  Step();
  EXPECT_NEAR(glm::length(rb->angularVelocity()), 7.0f, 1e-4f);
}

TEST_F(PhysicsTest, ExplosionPushesAwayWithinItsRadiusOnly) {
  Rigidbody* near = Ball("Near", Vector3(2.0f, 0.0f, 0.0f), 2.0f);
  // At 5 m this ball is outside the explosion's radius of 4, so its velocity must stay exactly
  // zero.
  Rigidbody* far = Ball("Far", Vector3(0.0f, 0.0f, 5.0f), 2.0f);
  for (Rigidbody* rb : {near, far}) rb->SetUseGravity(false);
  Step();
  for (Rigidbody* rb : {near, far})
    rb->AddExplosionForce(40.0f, Vector3(0.0f), 4.0f, 0.0f, ForceMode::Impulse);
  // 40 * (1 - 2/4) / 2 kg = 10 m/s straight away from the centre.
  EXPECT_NEAR(near->velocity().x, 10.0f, 1e-4f);
  EXPECT_NEAR(near->velocity().y, 0.0f, 1e-5f);
  EXPECT_EQ(far->velocity(), Vector3(0.0f));
}

TEST_F(PhysicsTest, GravitySwitchesPerBody) {
  Rigidbody* falling = Ball("Falling", Vector3(0.0f, 50.0f, 0.0f));
  Rigidbody* floating = Ball("Floating", Vector3(5.0f, 50.0f, 0.0f));
  floating->SetUseGravity(false);
  // After one second of falling from rest the speed equals the acceleration, 9.81.
  Step(50);
  EXPECT_NEAR(falling->velocity().y, -9.81f, 1e-3f);
  EXPECT_EQ(floating->position(), Vector3(5.0f, 50.0f, 0.0f));
  floating->SetUseGravity(true);
  Step(50);
  EXPECT_NEAR(floating->velocity().y, -9.81f, 1e-3f);
  world.SetGravity(Vector3(0.0f, -2.0f, 0.0f));
  // The ball is already falling at about 19.6 m/s, so the new gravity is measured by the change
  // over one second.
  const float before = falling->velocity().y;
  Step(50);
  EXPECT_NEAR(falling->velocity().y - before, -2.0f, 1e-3f);
}

TEST_F(PhysicsTest, DragSlowsByItsRatePerStep) {
  Rigidbody* rb = Ball("Ball", Vector3(0.0f, 10.0f, 0.0f));
  rb->SetUseGravity(false);
  rb->SetDrag(1.0f);
  rb->SetVelocity(Vector3(10.0f, 0.0f, 0.0f));
  Step();
  // Drag takes a linear share each step, 10 * (1 - 0.02) = 9.8. Exponential decay would give about
  // 9.802, outside the tolerance.
  EXPECT_NEAR(rb->velocity().x, 10.0f * (1.0f - 1.0f * kDt), 1e-4f);
}

TEST_F(PhysicsTest, FrozenBodiesHoldStill) {
  Rigidbody* rb = Ball("Held", Vector3(0.0f, 10.0f, 0.0f));
  rb->SetConstraints(RigidbodyConstraints::FreezeAll);
  // Both changes are made while every axis is frozen and must be dropped, not stored: the last
  // check finds an x velocity of 3, with no trace of this 100.
  rb->AddForce(Vector3(100.0f, 0.0f, 0.0f), ForceMode::VelocityChange);
  rb->AddTorque(Vector3(0.0f, 5.0f, 0.0f), ForceMode::VelocityChange);
  Step(20);
  EXPECT_EQ(rb->position(), Vector3(0.0f, 10.0f, 0.0f));
  EXPECT_EQ(rb->angularVelocity(), Vector3(0.0f));
  rb->SetConstraints(RigidbodyConstraints::None);
  Step(20);
  EXPECT_LT(rb->position().y, 10.0f);
  // Only the frozen axis stays.
  rb->SetConstraints(RigidbodyConstraints::FreezePositionY);
  rb->AddForce(Vector3(3.0f, 3.0f, 0.0f), ForceMode::VelocityChange);
  // Read after the freeze. The body was falling by then, so neither that speed, nor gravity, nor
  // the upward 3 may move it from here.
  const float y = rb->position().y;
  Step(10);
  EXPECT_FLOAT_EQ(rb->position().y, y);
  EXPECT_NEAR(rb->velocity().x, 3.0f, 1e-5f);
}

TEST_F(PhysicsTest, KinematicBodyFollowsItsTransformAndPushes) {
  Ground();
  GameObject* platform = Object("Platform", Vector3(0.0f, 0.5f, 0.0f));
  Rigidbody* lift = platform->AddComponent<Rigidbody>();
  lift->SetIsKinematic(true);
  platform->AddComponent<BoxCollider>()->SetSize(Vector3(4.0f, 1.0f, 4.0f));
  // The crate starts 0.1 m above its resting height: the platform's top is at 1.0, and half the
  // crate's height puts its centre at 1.5.
  Rigidbody* box = Object("Crate", Vector3(0.0f, 1.6f, 0.0f))->AddComponent<Rigidbody>();
  box->gameObject().AddComponent<BoxCollider>();
  Step(50);
  // Resting on the platform, which neither falls nor moves.
  EXPECT_NEAR(box->position().y, 1.5f, 0.05f);
  EXPECT_EQ(platform->transform().position(), Vector3(0.0f, 0.5f, 0.0f));
  // A kinematic body ignores this; the platform must end where its transform was moved and nowhere
  // else.
  lift->AddForce(Vector3(0.0f, 1000.0f, 0.0f), ForceMode::VelocityChange);
  for (int i = 0; i < 50; ++i) {
    // 0.02 m each step is 1 m/s. Over 50 steps the platform climbs from 0.5 to 1.5 and has to
    // carry the crate from 1.5 to 2.5.
    platform->transform().Translate(Vector3(0.0f, 0.02f, 0.0f));
    Step();
  }
  EXPECT_NEAR(platform->transform().position().y, 1.5f, 1e-4f);
  EXPECT_NEAR(box->position().y, 2.5f, 0.05f);
}

TEST_F(PhysicsTest, CentreOfMassIsWhereTheBodyTurns) {
  GameObject* go = Object("Lever", Vector3(0.0f, 10.0f, 0.0f));
  Rigidbody* rb = go->AddComponent<Rigidbody>();
  go->AddComponent<BoxCollider>()->SetSize(Vector3(1.0f, 1.0f, 4.0f));
  rb->SetUseGravity(false);
  rb->SetAngularDrag(0.0f);
  rb->SetCenterOfMass(Vector3(0.0f, 0.0f, 1.0f));
  // Read before any step, so the new centre must count at once: the position plus the offset, as
  // the body is not turned.
  EXPECT_EQ(rb->worldCenterOfMass(), Vector3(0.0f, 10.0f, 1.0f));
  Step();
  rb->SetAngularVelocity(Vector3(0.0f, 1.0f, 0.0f));
  // Half a second at 1 rad/s turns the body by 0.5 rad, which swings an origin 1 m from the centre
  // of mass about 0.49 m.
  Step(25);
  // The centre of mass stays; the object's origin swings round it.
  EXPECT_NEAR(glm::length(rb->worldCenterOfMass() - Vector3(0.0f, 10.0f, 1.0f)), 0.0f, 1e-4f);
  EXPECT_GT(glm::length(go->transform().position() - Vector3(0.0f, 10.0f, 0.0f)), 0.3f);
  EXPECT_NEAR(glm::length(go->transform().position() - Vector3(0.0f, 10.0f, 1.0f)), 1.0f, 1e-4f);
}

TEST_F(PhysicsTest, CodeMovingATransformTeleportsTheBodyAndKeepsItsVelocity) {
  Rigidbody* rb = Ball("Ball", Vector3(0.0f, 100.0f, 0.0f));
  rb->SetUseGravity(false);
  rb->SetVelocity(Vector3(1.0f, 0.0f, 0.0f));
  Step();
  rb->transform().SetPosition(Vector3(50.0f, 100.0f, 0.0f));
  Step();
  // The step after the teleport adds one step of travel, 1 * 0.02, to the new place; the 50 m jump
  // must not be taken for speed.
  EXPECT_NEAR(rb->position().x, 50.0f + kDt, 1e-4f);
  EXPECT_NEAR(rb->velocity().x, 1.0f, 1e-6f);
}

}  // namespace
}  // namespace engine::physics_test
