// The contact solver's rows are the engine's, four lanes at a time, in place of Bullet's scalar
// ones. Each run here is made twice, with the engine's rows and with Bullet's, and every body's
// pose, velocities and sleep must agree to the bit after every step: boxes sliding down a ramp
// (friction held at its bounds), a stack knocked over by a ball, a hinged chain with limits
// swinging from a kinematic hook, and a pair of bodies on a character joint landing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/physics/detail/row_solve.h"
#include "engine/physics/joint.h"
#include "physics_test_support.h"

namespace engine::physics_test {
namespace {

struct Solved {
  std::vector<float> track;  // every body after every step, as raw floats (and 1 for asleep)
  float slid = 0.0f;         // how far the first ramp box slid along x
  float toppled = 0.0f;      // how far the top box of the stack moved
  float swing = 0.0f;        // the largest sideways reach of the chain's last link
};

Rigidbody* Box(Runtime& runtime, const Vector3& at, const Vector3& size, float mass = 1.0f) {
  GameObject* go = runtime.CreateGameObject("Box");
  go->transform().SetPosition(at);
  Rigidbody* rb = go->AddComponent<Rigidbody>();
  rb->SetMass(mass);
  go->AddComponent<BoxCollider>()->SetSize(size);
  return rb;
}

Solved Solve(bool engineRows) {
  detail::UseEngineRows(engineRows);
  Solved out;
  {
    Runtime runtime;
    PhysicsWorld world(runtime);
    AddGround(runtime);
    std::vector<Rigidbody*> bodies;

    // A ramp tilted 25 degrees, with two boxes on it: one slides, one (lighter, turned) tumbles.
    GameObject* ramp = runtime.CreateGameObject("Ramp");
    ramp->transform().SetPosition(Vector3(-8.0f, 2.0f, 0.0f));
    ramp->transform().SetRotation(glm::angleAxis(glm::radians(25.0f), Vector3(0.0f, 0.0f, 1.0f)));
    ramp->AddComponent<BoxCollider>()->SetSize(Vector3(8.0f, 0.5f, 4.0f));
    Rigidbody* slider = Box(runtime, Vector3(-6.5f, 4.2f, -1.0f), Vector3(0.6f, 0.4f, 0.6f));
    slider->transform().SetRotation(glm::angleAxis(glm::radians(25.0f), Vector3(0.0f, 0.0f, 1.0f)));
    bodies.push_back(slider);
    Rigidbody* tumbler = Box(runtime, Vector3(-6.0f, 4.8f, 1.0f), Vector3(0.3f, 0.9f, 0.5f), 0.4f);
    tumbler->transform().SetRotation(glm::angleAxis(glm::radians(40.0f), Vector3(0.3f, 0.1f, 0.9f)));
    bodies.push_back(tumbler);

    // A stack of four boxes and a ball thrown at it.
    for (int level = 0; level < 4; ++level)
      bodies.push_back(Box(
          runtime,
          Vector3(4.0f + 0.03f * static_cast<float>(level), 0.4f + 0.8f * static_cast<float>(level), 0.0f),
          Vector3(0.8f)));
    GameObject* ballGo = runtime.CreateGameObject("Ball");
    ballGo->transform().SetPosition(Vector3(1.0f, 2.1f, 0.1f));
    Rigidbody* ball = ballGo->AddComponent<Rigidbody>();
    ball->SetMass(3.0f);
    ballGo->AddComponent<SphereCollider>()->SetRadius(0.35f);
    ball->SetVelocity(Vector3(7.0f, 1.0f, 0.0f));
    bodies.push_back(ball);

    // A chain of three links on limited hinges, hanging from a kinematic hook and started sideways.
    GameObject* hookGo = runtime.CreateGameObject("Hook");
    hookGo->transform().SetPosition(Vector3(0.0f, 6.0f, 6.0f));
    Rigidbody* hook = hookGo->AddComponent<Rigidbody>();
    hook->SetIsKinematic(true);
    hookGo->AddComponent<SphereCollider>()->SetRadius(0.1f);
    Rigidbody* above = hook;
    for (int link = 0; link < 3; ++link) {
      Rigidbody* rb = Box(runtime, Vector3(0.0f, 5.4f - 1.0f * static_cast<float>(link), 6.0f),
                          Vector3(0.2f, 0.8f, 0.2f), 0.5f);
      HingeJoint* hinge = rb->gameObject().AddComponent<HingeJoint>();
      hinge->SetConnectedBody(above);
      hinge->SetAnchor(Vector3(0.0f, 0.5f, 0.0f));
      hinge->SetAxis(Vector3(0.0f, 0.0f, 1.0f));
      hinge->SetUseLimits(true);
      hinge->SetLimits(JointLimits{-30.0f, 30.0f});
      bodies.push_back(rb);
      above = rb;
    }
    above->SetVelocity(Vector3(6.0f, 0.0f, 0.0f));

    // Two bodies on a character joint, dropped turned onto the ground.
    Rigidbody* torso = Box(runtime, Vector3(8.0f, 3.0f, 5.0f), Vector3(0.5f, 0.8f, 0.3f), 2.0f);
    torso->transform().SetRotation(glm::angleAxis(glm::radians(50.0f), Vector3(1.0f, 0.0f, 0.2f)));
    Rigidbody* limb = Box(runtime, Vector3(8.0f, 2.2f, 5.0f), Vector3(0.2f, 0.7f, 0.2f), 0.5f);
    CharacterJoint* shoulder = limb->gameObject().AddComponent<CharacterJoint>();
    shoulder->SetConnectedBody(torso);
    shoulder->SetAnchor(Vector3(0.0f, 0.4f, 0.0f));
    shoulder->SetLimits(20.0f, 35.0f, 25.0f);
    bodies.push_back(torso);
    bodies.push_back(limb);

    const float sliderStart = slider->position().x;
    const Vector3 topStart = bodies[5]->position();
    for (int step = 0; step < 200; ++step) {
      world.PhysicsStep(kDt);
      for (const Rigidbody* rb : bodies) RecordBody(out.track, *rb, true);
      out.swing = std::max(out.swing, std::abs(above->position().x));
    }
    out.slid = std::abs(slider->position().x - sliderStart);
    out.toppled = glm::length(bodies[5]->position() - topStart);
  }
  detail::UseEngineRows(true);
  return out;
}

TEST(SolverRowsTest, BodiesMoveToTheSameBitsAsWithBulletsOwnRows) {
  const Solved ours = Solve(true);
  const Solved bullet = Solve(false);
  ASSERT_TRUE(SameBits(ours.track, bullet.track, 12 * 14));
  // The scenes did what they are for: a box slid down the ramp, the stack fell, the chain swung.
  EXPECT_GT(ours.slid, 1.0f);
  EXPECT_GT(ours.toppled, 0.5f);
  EXPECT_GT(ours.swing, 0.5f);
}

}  // namespace
}  // namespace engine::physics_test
