/*
 * Drops a small sprung cart onto a flat mesh floor and compares what its wheels report with values
 * worked out by hand. The cart cases build the scene, and most then step it so that the springs
 * settle before a torque, push, steer angle or new position is applied. Ground state, slip and
 * force are read after a further step, while the steering pose is also read with no step at all.
 * The last case needs no scene and evaluates a friction curve directly.
 */
#include "engine/physics/wheel_collider.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/core/mathf.h"

#include "physics_test_support.h"

namespace engine::physics_test {
namespace {

constexpr float kMass = 100.0f;
// Travel plus radius gives a wheel's reach below its attachment point: 0.3 + 0.3 = 0.6.
constexpr float kTravel = 0.3f;
constexpr float kRadius = 0.3f;

// A box cart on four wheels over a triangle-mesh floor at y = 0.
class WheelTest : public PhysicsTest {
 protected:
  MeshCollider* floor = nullptr;
  Rigidbody* cart = nullptr;
  // Filled in the order of the positions in Build, so wheels[0] is the one at x = -0.6, z = 0.8.
  // The pointers do not keep the wheels alive, so the list has to be cleared whenever the cart is
  // destroyed.
  std::vector<WheelCollider*> wheels;

  // At the default height the attachment points are 0.9 - 0.2 = 0.7 above the floor, 0.1 beyond
  // reach, so the cart starts with a short drop and needs steps before its wheels carry it. Build
  // appends to `wheels` and overwrites `floor` and `cart`: a test that calls it again must first
  // destroy both objects and clear the list.
  void Build(const JointSpring& spring, float height = 0.9f) {
    floor = Object("Floor")->AddComponent<MeshCollider>();
    floor->SetSharedMesh(FlatGrid(200.0f, 40, "floor"));
    GameObject* root = Object("Cart", Vector3(0.0f, height, 0.0f));
    cart = root->AddComponent<Rigidbody>();
    cart->SetMass(kMass);
    root->AddComponent<BoxCollider>()->SetSize(Vector3(1.2f, 0.4f, 2.0f));
    // These points lie on the two long lower edges of the box, since 0.6 and 0.2 are half its
    // width and height. Their symmetry about the centre gives each wheel a quarter of the weight.
    for (const Vector3& at : {Vector3(-0.6f, -0.2f, 0.8f), Vector3(0.6f, -0.2f, 0.8f),
                              Vector3(-0.6f, -0.2f, -0.8f), Vector3(0.6f, -0.2f, -0.8f)}) {
      GameObject* w = Object("Wheel", at, &root->transform());
      WheelCollider* wheel = w->AddComponent<WheelCollider>();
      wheel->SetRadius(kRadius);
      wheel->SetSuspensionDistance(kTravel);
      wheel->SetSuspensionSpring(spring);
      wheels.push_back(wheel);
    }
  }

  // Compression read from the wheel's world pose: attachment point minus wheel centre.
  float PoseCompression(const WheelCollider& w) const {
    // The centre hangs below the attachment point by the travel still out, so a distance of 0.25
    // means 0.3 - 0.25 = 0.05 of compression. A length has no sign, so the result cannot exceed
    // kTravel.
    Vector3 p;
    Quaternion q;
    w.GetWorldPose(p, q);
    return kTravel - glm::length(w.transform().position() - p);
  }
};

struct RestCase {
  float spring, damper, target;
};

TEST_F(WheelTest, AtRestEachWheelIsCompressedByItsShareOfTheWeight) {
  for (const RestCase& c : std::vector<RestCase>{{5000.0f, 1500.0f, 0.0f}, {8000.0f, 2000.0f, 0.5f}}) {
    Build(JointSpring{c.spring, c.damper, c.target});
    Step(300);
    // The target is a fraction of the travel at which the spring pushes with no force; the load
    // compresses it further. Each wheel carries 100 * 9.81 / 4 = 245.25. The first case gives
    // 245.25 / 5000 = 0.049, the second 0.5 * 0.3 + 245.25 / 8000 = 0.181.
    const float expected = c.target * kTravel + kMass * 9.81f / 4.0f / c.spring;
    for (const WheelCollider* w : wheels) {
      ASSERT_TRUE(w->isGrounded());
      EXPECT_NEAR(PoseCompression(*w), expected, 0.03f * expected) << "spring " << c.spring;
      EXPECT_NEAR(w->compression(), expected, 0.03f * expected);
      WheelHit hit;
      ASSERT_TRUE(w->GetGroundHit(hit));
      EXPECT_NEAR(hit.force, kMass * 9.81f / 4.0f, 0.03f * kMass * 9.81f / 4.0f);
    }
    EXPECT_LT(glm::length(cart->velocity()), 0.01f);
    runtime.DestroyImmediate(&cart->gameObject());
    runtime.DestroyImmediate(&floor->gameObject());
    // Build appends, so without this the next case would also read the destroyed wheels.
    wheels.clear();
  }
}

TEST_F(WheelTest, AWheelIsGroundedOnlyWithinReachOfTheMesh) {
  Build(JointSpring{5000.0f, 1500.0f, 0.0f});
  floor->gameObject().set_tag("Drive");
  Step(100);
  for (const WheelCollider* w : wheels) {
    ASSERT_TRUE(w->isGrounded());
    WheelHit hit;
    ASSERT_TRUE(w->GetGroundHit(hit));
    EXPECT_EQ(hit.collider, floor);
    EXPECT_TRUE(hit.collider->CompareTag("Drive"));  // what the drive model asks of its ground
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f);
    EXPECT_EQ(w->attachedRigidbody(), cart);
  }
  // Lifted clear of the floor: airborne, the wheel hangs at full travel.
  cart->SetIsKinematic(true);
  // The attachment points are now at 2.8, and a reach of 0.6 ends well above the floor.
  cart->SetPosition(Vector3(0.0f, 3.0f, 0.0f));
  Step();
  for (const WheelCollider* w : wheels) {
    EXPECT_FALSE(w->isGrounded());
    WheelHit hit;
    EXPECT_FALSE(w->GetGroundHit(hit));
    EXPECT_NEAR(PoseCompression(*w), 0.0f, 1e-5f);
  }
  // Just within reach (attachment 0.5 above the floor, reach 0.6).
  cart->SetPosition(Vector3(0.0f, 0.7f, 0.0f));
  Step();
  for (const WheelCollider* w : wheels) EXPECT_TRUE(w->isGrounded());
  // The cart's own box never counts as ground.
  cart->SetPosition(Vector3(0.0f, 0.9f, 20.0f));
  floor->set_enabled(false);
  Step();
  for (const WheelCollider* w : wheels) EXPECT_FALSE(w->isGrounded());
}

TEST_F(WheelTest, MotorTorqueDrivesForwardAndTheBrakeStopsTheCart) {
  Build(JointSpring{5000.0f, 1500.0f, 0.0f});
  Step(100);
  for (WheelCollider* w : wheels) w->SetMotorTorque(60.0f);
  Step();
  WheelHit hit;
  ASSERT_TRUE(wheels[0]->GetGroundHit(hit));
  // Forward slip is positive when the tyre runs faster than the ground under it and negative when
  // it lags behind.
  EXPECT_GT(hit.forwardSlip, 0.0f);  // spinning up under drive
  Step(49);
  EXPECT_GT(cart->velocity().z, 1.0f);
  EXPECT_GT(wheels[0]->rpm(), 0.0f);
  EXPECT_NEAR(cart->velocity().x, 0.0f, 0.05f);

  for (WheelCollider* w : wheels) {
    w->SetMotorTorque(0.0f);
    // The largest finite torque must lock the wheel, not overflow or throw it into reverse; the
    // exact zero rpm at the end depends on that.
    w->SetBrakeTorque(std::numeric_limits<float>::max());
  }
  Step();
  ASSERT_TRUE(wheels[0]->GetGroundHit(hit));
  EXPECT_LT(hit.forwardSlip, 0.0f);  // locked while the cart still rolls
  Step(250);
  EXPECT_LT(glm::length(cart->velocity()), 0.1f);
  EXPECT_EQ(wheels[0]->rpm(), 0.0f);
}

TEST_F(WheelTest, SideGripHoldsTheCartAgainstASidewaysPush) {
  Build(JointSpring{5000.0f, 1500.0f, 0.0f});
  Step(100);
  cart->SetVelocity(Vector3(2.0f, 0.0f, 0.0f));
  Step(100);
  EXPECT_LT(std::abs(cart->velocity().x), 0.05f);
}

TEST_F(WheelTest, SteeringTurnsTheRollingDirection) {
  Build(JointSpring{5000.0f, 1500.0f, 0.0f});
  Step(100);
  wheels[0]->SetSteerAngle(30.0f);
  Step();
  WheelHit hit;
  ASSERT_TRUE(wheels[0]->GetGroundHit(hit));
  // Thirty degrees turns forward towards +x: sin 30 = 0.5 and cos 30 = sqrt(0.75).
  EXPECT_NEAR(hit.forwardDir.x, 0.5f, 1e-3f);
  EXPECT_NEAR(hit.forwardDir.z, std::sqrt(0.75f), 1e-3f);
  Vector3 p;
  Quaternion q;
  wheels[0]->GetWorldPose(p, q);
  // Spin would tip this forward vector out of the wheel's level plane and shorten its x, so the
  // check relies on the cart standing still.
  EXPECT_NEAR((q * axis::Forward).x, 0.5f, 1e-3f);
}

TEST_F(WheelTest, ThePoseTurnsByExactlyTheSteerAngleSetLast) {
  Build(JointSpring{5000.0f, 1500.0f, 0.0f});
  // A tilted body makes the order of the turns matter: steering has to be applied about the body's
  // own up axis.
  cart->transform().SetRotation(glm::angleAxis(0.7f, glm::normalize(Vector3(0.2f, 1.0f, -0.3f))));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Set one after another on the same wheel: each pose follows the latest; bad angles steer straight.
  struct SteerCase {
    float set, expected;
  };
  // Infinity follows 720.25, so a wheel that ignored the bad value and kept its last angle would
  // fail here.
  for (const SteerCase& c : std::vector<SteerCase>{{30.0f, 30.0f},
                                                   {-0.0f, -0.0f},
                                                   {-45.5f, -45.5f},
                                                   {1e-7f, 1e-7f},
                                                   {nan, 0.0f},
                                                   {720.25f, 720.25f},
                                                   {inf, 0.0f},
                                                   {0.0f, 0.0f}}) {
    wheels[0]->SetSteerAngle(c.set);
    Vector3 p;
    Quaternion q;
    wheels[0]->GetWorldPose(p, q);
    const Quaternion body = wheels[0]->transform().rotation();
    // No step has run, so the spin angle is zero. The products are formed in this order because
    // the comparisons below are exact and rounding depends on the order; even the negated
    // quaternion, which is the same rotation, would fail.
    const Quaternion expected =
        body * glm::angleAxis(c.expected * Mathf::Deg2Rad, axis::Up) * glm::angleAxis(0.0f, axis::Right);
    EXPECT_EQ(q.w, expected.w) << c.set;
    EXPECT_EQ(q.x, expected.x) << c.set;
    EXPECT_EQ(q.y, expected.y) << c.set;
    EXPECT_EQ(q.z, expected.z) << c.set;
  }
}

struct TorqueCase {
  float motor, brake;
};

TEST_F(WheelTest, EveryValueStaysFiniteUnderAnyTorque) {
  const float big = std::numeric_limits<float>::max();
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const TorqueCase& c : std::vector<TorqueCase>{{big, 0.0f},
                                                     {-big, 0.0f},
                                                     {0.0f, big},
                                                     {big, big},
                                                     {-big, big},
                                                     {inf, inf},
                                                     {-inf, nan},
                                                     {nan, -big}}) {
    // Each torque pair gets a new cart, so a bad value left by one case cannot spoil the next.
    Build(JointSpring{5000.0f, 1500.0f, 0.0f});
    Step(50);
    for (int i = 0; i < 200; ++i) {
      for (WheelCollider* w : wheels) {
        w->SetMotorTorque(c.motor);
        w->SetBrakeTorque(c.brake);
      }
      // Half of the time in the air, where nothing holds the spin back.
      if (i == 100) cart->AddForce(Vector3(0.0f, 8.0f, 0.0f), ForceMode::VelocityChange);
      Step();
      // Checked after every step, so a failure names the first step that went wrong.
      ASSERT_TRUE(Finite(cart->position())) << c.motor << " / " << c.brake << " step " << i;
      ASSERT_TRUE(Finite(cart->velocity()));
      ASSERT_TRUE(Finite(cart->angularVelocity()));
      for (const WheelCollider* w : wheels) {
        ASSERT_TRUE(std::isfinite(w->rpm()));
        Vector3 p;
        Quaternion q;
        w->GetWorldPose(p, q);
        ASSERT_TRUE(Finite(p));
        ASSERT_TRUE(Finite(q));
        WheelHit hit;
        if (w->GetGroundHit(hit)) {
          ASSERT_TRUE(std::isfinite(hit.force));
          ASSERT_TRUE(std::isfinite(hit.forwardSlip));
          ASSERT_TRUE(std::isfinite(hit.sidewaysSlip));
          ASSERT_TRUE(Finite(hit.point));
          ASSERT_TRUE(Finite(hit.normal));
        }
      }
    }
    // A finite speed can still be absurd, so this also bounds what the extreme torques may do to
    // the cart.
    EXPECT_LT(glm::length(cart->velocity()), 200.0f) << c.motor << " / " << c.brake;
    runtime.DestroyImmediate(&cart->gameObject());
    runtime.DestroyImmediate(&floor->gameObject());
    wheels.clear();
  }
}

TEST(WheelFrictionCurveTest, RisesToTheExtremumAndSettlesOnTheAsymptote) {
  // The values are extremum slip and value, asymptote slip and value, then stiffness. At slip 0.6,
  // midway between 0.4 and 0.8, the result is (1.0 + 0.5) / 2 * 2 = 1.5; beyond 0.8 it stays at
  // 0.5 * 2 = 1, even for infinite slip.
  const WheelFrictionCurve c{0.4f, 1.0f, 0.8f, 0.5f, 2.0f};
  EXPECT_FLOAT_EQ(c.Evaluate(0.0f), 0.0f);
  EXPECT_FLOAT_EQ(c.Evaluate(0.2f), 1.0f);   // half way up, times stiffness 2
  EXPECT_FLOAT_EQ(c.Evaluate(-0.4f), 2.0f);  // either sign
  EXPECT_FLOAT_EQ(c.Evaluate(0.6f), 1.5f);   // eased half way down
  EXPECT_FLOAT_EQ(c.Evaluate(5.0f), 1.0f);
  EXPECT_FLOAT_EQ(c.Evaluate(std::numeric_limits<float>::infinity()), 1.0f);
}

}  // namespace
}  // namespace engine::physics_test
