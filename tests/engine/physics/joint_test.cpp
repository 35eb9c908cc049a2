// Joints: what each kind holds and frees, limits, and how a joint lives through its bodies and its
// world coming and going.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/log.h"
#include "engine/core/mathf.h"
#include "engine/physics/joint.h"
#include "physics_test_support.h"

namespace engine::physics_test {
namespace {

class JointTest : public PhysicsTest {
 protected:
  /// A 1 kg box of 0.2 x 1 x 0.2 m whose centre is at `position`.
  Rigidbody* Stick(const std::string& name, const Vector3& position) {
    GameObject* go = Object(name, position);
    go->AddComponent<BoxCollider>()->SetSize(Vector3(0.2f, 1.0f, 0.2f));
    return go->AddComponent<Rigidbody>();
  }

  /// Angle in degrees between the stick's long axis and straight down.
  static float SwingDegrees(const Rigidbody& stick) {
    const Vector3 along = stick.transform().rotation() * axis::Up;
    return std::acos(Mathf::Clamp(glm::dot(along, axis::Up), -1.0f, 1.0f)) * Mathf::Rad2Deg;
  }
};

TEST_F(JointTest, ABallJointHoldsAPendulumToItsPivot) {
  // Hung from the world at its top end, then kicked sideways: it swings, the top stays put.
  Rigidbody* stick = Stick("Pendulum", Vector3(0.0f, 5.0f, 0.0f));
  auto* joint = stick->gameObject().AddComponent<BallJoint>();
  joint->SetAnchor(Vector3(0.0f, 0.5f, 0.0f));
  Step();
  ASSERT_TRUE(joint->IsConnected());
  stick->SetVelocity(Vector3(3.0f, 0.0f, 1.0f));
  float maxGap = 0.0f;
  float maxSwing = 0.0f;
  for (int i = 0; i < 200; ++i) {
    Step();
    maxGap = std::max(maxGap, glm::length(joint->WorldAnchor() - Vector3(0.0f, 5.5f, 0.0f)));
    maxSwing = std::max(maxSwing, SwingDegrees(*stick));
  }
  EXPECT_LT(maxGap, 0.02f);
  EXPECT_GT(maxSwing, 30.0f);  // it did swing
  EXPECT_TRUE(Finite(stick->transform().position()));
  EXPECT_NEAR(glm::length(joint->ConnectedWorldAnchor() - Vector3(0.0f, 5.5f, 0.0f)), 0.0f, 1e-5f);
}

TEST_F(JointTest, AHingeTurnsOnlyAboutItsAxisAndStopsAtItsLimits) {
  // Hinged about z at its top end and pushed both ways: it swings in the x-y plane only, and no
  // further than 30 degrees.
  Rigidbody* stick = Stick("Door", Vector3(0.0f, 5.0f, 0.0f));
  auto* hinge = stick->gameObject().AddComponent<HingeJoint>();
  hinge->SetAnchor(Vector3(0.0f, 0.5f, 0.0f));
  hinge->SetAxis(Vector3(0.0f, 0.0f, 1.0f));
  hinge->SetUseLimits(true);
  hinge->SetLimits({-30.0f, 30.0f});
  Step();
  float maxSwing = 0.0f;
  float maxOffPlane = 0.0f;
  for (int kick = 0; kick < 2; ++kick) {
    stick->SetVelocity(Vector3(kick == 0 ? 6.0f : -6.0f, 0.0f, 2.0f));  // the z part must not take
    for (int i = 0; i < 100; ++i) {
      Step();
      maxSwing = std::max(maxSwing, SwingDegrees(*stick));
      maxOffPlane = std::max(maxOffPlane, std::fabs(stick->transform().position().z));
    }
  }
  EXPECT_GT(maxSwing, 20.0f);
  EXPECT_LT(maxSwing, 40.0f);  // the limit gives a little under a hard kick
  EXPECT_LT(maxOffPlane, 0.02f);
}

TEST_F(JointTest, ACharacterJointKeepsItsSwingInsideTheCone) {
  Rigidbody* top = Stick("Upper", Vector3(0.0f, 5.0f, 0.0f));
  top->SetIsKinematic(true);
  Rigidbody* low = Stick("Lower", Vector3(0.0f, 4.0f, 0.0f));
  auto* joint = low->gameObject().AddComponent<CharacterJoint>();
  joint->SetConnectedBody(top);
  joint->SetAnchor(Vector3(0.0f, 0.5f, 0.0f));
  joint->SetAxis(Vector3(0.0f, 1.0f, 0.0f));
  joint->SetSwingAxis(Vector3(1.0f, 0.0f, 0.0f));
  joint->SetLimits(10.0f, 25.0f, 25.0f);
  Step();
  ASSERT_TRUE(joint->IsConnected());
  // The kinematic top was born where it stands: its first step moves nothing it holds.
  EXPECT_NEAR(glm::length(low->transform().position() - Vector3(0.0f, 4.0f, 0.0f)), 0.0f, 1e-3f);
  low->SetVelocity(Vector3(5.0f, 0.0f, 3.0f));
  float maxSwing = 0.0f;
  float maxGap = 0.0f;
  for (int i = 0; i < 150; ++i) {
    Step();
    maxSwing = std::max(maxSwing, SwingDegrees(*low));
    maxGap = std::max(maxGap, glm::length(joint->WorldAnchor() - joint->ConnectedWorldAnchor()));
  }
  EXPECT_GT(maxSwing, 15.0f);
  EXPECT_LT(maxSwing, 31.0f);
  EXPECT_LT(maxGap, 0.02f);
  // The connected anchor was taken from the rest pose: the top of the lower stick, in the upper
  // stick's space its bottom end.
  EXPECT_NEAR(glm::length(joint->connectedAnchor() - Vector3(0.0f, -0.5f, 0.0f)), 0.0f, 1e-5f);
}

TEST_F(JointTest, AJointLetsGoWhileABodyIsAwayAndHoldsTheSameRestPoseWhenItReturns) {
  Rigidbody* top = Stick("Upper", Vector3(0.0f, 5.0f, 0.0f));
  top->SetIsKinematic(true);
  Rigidbody* low = Stick("Lower", Vector3(0.0f, 4.0f, 0.0f));
  auto* joint = low->gameObject().AddComponent<BallJoint>();
  joint->SetConnectedBody(top);
  joint->SetAnchor(Vector3(0.0f, 0.5f, 0.0f));
  Step();
  ASSERT_TRUE(joint->IsConnected());

  top->gameObject().SetActive(false);  // its Bullet body goes away (and its collider with it)
  EXPECT_FALSE(joint->IsConnected());
  Step(25);  // the lower stick falls freely
  EXPECT_LT(low->transform().position().y, 3.0f);

  // Back: the joint rebuilds with the rest pose recorded first, so the stick is pulled back to the
  // top's lower end rather than held where it fell.
  top->gameObject().SetActive(true);
  low->SetVelocity(Vector3(0.0f));
  low->transform().SetPosition(Vector3(0.0f, 4.0f, 0.0f));
  Step();
  EXPECT_TRUE(joint->IsConnected());
  Step(100);
  EXPECT_LT(glm::length(joint->WorldAnchor() - Vector3(0.0f, 4.5f, 0.0f)), 0.02f);
}

TEST_F(JointTest, DestroyingEitherSideOrTheWorldFirstLeavesNothingDangling) {
  Rigidbody* top = Stick("Upper", Vector3(0.0f, 5.0f, 0.0f));
  Rigidbody* low = Stick("Lower", Vector3(0.0f, 4.0f, 0.0f));
  auto* joint = low->gameObject().AddComponent<HingeJoint>();
  joint->SetConnectedBody(top);
  joint->SetAnchor(Vector3(0.0f, 0.5f, 0.0f));
  Step();
  ASSERT_TRUE(joint->IsConnected());
  runtime.DestroyImmediate(&top->gameObject());
  EXPECT_FALSE(joint->IsConnected());
  Step(10);  // a destroyed connected body frees the joint: nothing to hold, nothing to crash
  EXPECT_FALSE(joint->IsConnected());
  EXPECT_TRUE(Finite(low->transform().position()));

  // A second pair whose joint outlives the world it was built in.
  auto runtime2 = std::make_unique<Runtime>();
  auto world2 = std::make_unique<PhysicsWorld>(*runtime2);
  GameObject* a = runtime2->CreateGameObject("A");
  a->AddComponent<BoxCollider>();
  a->AddComponent<Rigidbody>();
  GameObject* b = runtime2->CreateGameObject("B");
  b->transform().SetPosition(Vector3(0.0f, -1.0f, 0.0f));
  b->AddComponent<BoxCollider>();
  b->AddComponent<Rigidbody>();
  auto* j2 = b->AddComponent<BallJoint>();
  j2->SetConnectedBody(a->GetComponent<Rigidbody>());
  world2->PhysicsStep(kDt);
  ASSERT_TRUE(j2->IsConnected());
  world2.reset();
  EXPECT_FALSE(j2->IsConnected());
  runtime2.reset();  // the joint and the bodies go after the world: no constraint left to free twice
}

TEST_F(JointTest, AJointWithoutABodyOnItsObjectWarnsOnceAndHoldsNothing) {
  LogCapture log;
  GameObject* go = Object("Loose", Vector3(0.0f, 1.0f, 0.0f));
  auto* joint = go->AddComponent<BallJoint>();
  Step(3);
  EXPECT_FALSE(joint->IsConnected());
  EXPECT_EQ(log.Of(LogLevel::Warning).size(), 1u);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Loose"));
}

TEST(JointWorldLateTest, AJointEnabledBeforeTheWorldJoinsItAtTheNextFixedStep) {
  Runtime runtime;
  GameObject* go = runtime.CreateGameObject("Hung");
  go->transform().SetPosition(Vector3(0.0f, 3.0f, 0.0f));
  go->AddComponent<SphereCollider>();
  go->AddComponent<Rigidbody>();
  auto* joint = go->AddComponent<BallJoint>();
  joint->SetAnchor(Vector3(0.0f, 1.0f, 0.0f));
  PhysicsWorld world(runtime);  // made after the joint
  runtime.RunSeconds(1.0);
  EXPECT_TRUE(joint->IsConnected());
  // Held by its anchor one metre above: the ball hangs at that distance below the pivot.
  EXPECT_NEAR(glm::length(go->transform().position() - Vector3(0.0f, 4.0f, 0.0f)), 1.0f, 0.02f);
}

}  // namespace
}  // namespace engine::physics_test
