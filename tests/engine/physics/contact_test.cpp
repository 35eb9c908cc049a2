// Collision and trigger notifications: how often they begin and end, what they carry, who hears
// them, and when in the step they arrive.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/log.h"
#include "physics_test_support.h"

namespace engine::physics_test {
namespace {

TEST_F(PhysicsTest, ADroppedBallBeginsOneCollisionAndEndsItWhenLifted) {
  BoxCollider* ground = Ground();
  auto* groundLog = ground->gameObject().AddComponent<ContactLog>();
  Rigidbody* ball = Ball("Ball", Vector3(0.0f, 2.0f, 0.0f));
  auto* ballLog = ball->gameObject().AddComponent<ContactLog>();
  Step(100);
  EXPECT_EQ(ballLog->collisionEnter, 1);
  EXPECT_EQ(groundLog->collisionEnter, 1);
  EXPECT_GT(ballLog->collisionStay, 30);
  EXPECT_EQ(ballLog->collisionExit, 0);

  // What the ball heard: the ground, static, below it, rushing up at it.
  EXPECT_EQ(ballLog->enterCollider, ground);
  EXPECT_EQ(ballLog->enterBody, nullptr);
  // An ASSERT, not an EXPECT, because the next line takes element 0 and an empty list must end the
  // test first.
  ASSERT_FALSE(ballLog->enterContacts.empty());
  const ContactPoint& p = ballLog->enterContacts[0];
  EXPECT_NEAR(p.normal.y, 1.0f, 1e-3f);
  EXPECT_NEAR(p.point.y, 0.0f, 0.05f);
  EXPECT_LT(p.separation, 0.03f);  // stopped at or just short of the surface
  EXPECT_EQ(p.thisCollider, ball->gameObject().GetComponent<SphereCollider>());
  EXPECT_EQ(p.otherCollider, ground);
  // Relative velocity is the other side's minus the hearer's: the ground's 0 minus the ball's
  // roughly -5.4 m/s gives a positive y here, and the ground's own log has the opposite sign.
  EXPECT_GT(ballLog->enterRelativeVelocity.y, 4.0f);  // fell about 1.5 m
  // And what the ground heard: the ball and its body, the normal toward the ground.
  EXPECT_EQ(groundLog->enterBody, ball);
  ASSERT_FALSE(groundLog->enterContacts.empty());
  EXPECT_NEAR(groundLog->enterContacts[0].normal.y, -1.0f, 1e-3f);
  EXPECT_LT(groundLog->enterRelativeVelocity.y, -4.0f);

  // Lifting the ball ends the contact within a single step. The second fall then adds one enter,
  // and the exit count staying at 1 shows that the landing does not flicker between touching and
  // apart.
  ball->SetPosition(Vector3(0.0f, 5.0f, 0.0f));
  Step();
  EXPECT_EQ(ballLog->collisionExit, 1);
  EXPECT_EQ(groundLog->collisionExit, 1);
  Step(150);
  EXPECT_EQ(ballLog->collisionEnter, 2);
  EXPECT_EQ(ballLog->collisionExit, 1);
}

// A body with three box colliders on child objects rides through a trigger volume.
class TriggerPassTest : public PhysicsTest {
 protected:
  Rigidbody* body = nullptr;
  ContactLog* bodyLog = nullptr;
  std::vector<ContactLog*> partLogs;
  BoxCollider* gate = nullptr;
  ContactLog* gateLog = nullptr;
  // One list shared by the logs of the body and the gate, so entries from both objects stand in
  // the order they were heard. The part logs are not connected to it.
  std::vector<std::string> events;

  // The cars are 0.8 m long with centres at z -1, 0 and 1, so gaps of 0.2 m keep them apart. The
  // gate spans z 4 to 8, and with gravity off the train stays level with it at y 1.
  void SetUp() override {
    GameObject* root = Object("Train", Vector3(0.0f, 1.0f, 0.0f));
    body = root->AddComponent<Rigidbody>();
    body->SetUseGravity(false);
    bodyLog = root->AddComponent<ContactLog>();
    bodyLog->events = &events;
    for (int i = 0; i < 3; ++i) {
      GameObject* part = Object("Car" + std::to_string(i), Vector3(0.0f, 0.0f, -1.0f + static_cast<float>(i)),
                                &root->transform());
      part->AddComponent<BoxCollider>()->SetSize(Vector3(0.8f));
      partLogs.push_back(part->AddComponent<ContactLog>());
    }
    GameObject* finish = Object("Finish", Vector3(0.0f, 1.0f, 6.0f));
    gate = finish->AddComponent<BoxCollider>();
    gate->SetSize(Vector3(4.0f, 4.0f, 4.0f));
    gate->SetIsTrigger(true);
    gateLog = finish->AddComponent<ContactLog>();
    gateLog->events = &events;
  }

  // The velocity is set again before every step, so the train covers 0.1 m per step whatever a
  // contact did to it. Ride(1.2f) makes 60 steps and brings the root to z 6.
  void Ride(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kDt); ++i) {
      body->SetVelocity(Vector3(0.0f, 0.0f, 5.0f));
      Step();
    }
  }
};

TEST_F(TriggerPassTest, EachColliderOfTheBodyEntersAndExitsOnce) {
  // The gate has no body, while each car's collider finds the Rigidbody on its parent object.
  EXPECT_EQ(gate->attachedRigidbody(), nullptr);
  for (const ContactLog* log : partLogs)
    EXPECT_EQ(log->gameObject().GetComponent<BoxCollider>()->attachedRigidbody(), body);
  // 150 steps carry the root to z 15. The rear car then begins at 13.6, well past the gate's far
  // face at 8, so every pair has had time to end.
  Ride(3.0f);
  EXPECT_EQ(gateLog->triggerEnter, 3);
  EXPECT_EQ(gateLog->triggerExit, 3);
  // A car overlaps the gate for about 4.8 m of travel, some 48 steps, so stays far outnumber
  // enters.
  EXPECT_GT(gateLog->triggerStay, 3);
  // The body's object hears every pair, each part only its own.
  EXPECT_EQ(bodyLog->triggerEnter, 3);
  EXPECT_EQ(bodyLog->triggerExit, 3);
  for (const ContactLog* log : partLogs) {
    EXPECT_EQ(log->triggerEnter, 1);
    EXPECT_EQ(log->triggerExit, 1);
    ASSERT_EQ(log->triggerOthers.size(), 1u);
    EXPECT_EQ(log->triggerOthers[0], gate);
  }
  // Triggers never push: the body kept its speed and collided with nothing.
  EXPECT_NEAR(body->velocity().z, 5.0f, 1e-4f);
  EXPECT_EQ(bodyLog->collisionEnter, 0);
  // The front car enters first.
  const auto first = std::find(events.begin(), events.end(), "Finish TriggerEnter Car2");
  const auto last = std::find(events.begin(), events.end(), "Finish TriggerEnter Car0");
  EXPECT_LT(first, last);
}

TEST_F(TriggerPassTest, DisablingTheTriggerEndsItsPairsOnceAndEnablingBeginsThemAgain) {
  Ride(1.2f);  // all three inside
  ASSERT_EQ(gateLog->triggerEnter, 3);
  gate->set_enabled(false);
  Step();
  EXPECT_EQ(gateLog->triggerExit, 3);
  EXPECT_EQ(bodyLog->triggerExit, 3);
  // Further steps with the trigger off must not report the same exits again.
  Step(5);
  EXPECT_EQ(gateLog->triggerExit, 3);
  // The train has coasted about 0.6 m since the ride, which puts the front car's nose near the
  // gate's far face at z 8. Stopping it keeps all three cars inside for the enters to come.
  body->SetVelocity(Vector3(0.0f));
  gate->set_enabled(true);
  Step();
  // Counts add up over the test: three enters from the ride and three from enabling the gate
  // again.
  EXPECT_EQ(gateLog->triggerEnter, 6);
}

TEST_F(TriggerPassTest, DeactivatingTheBodyEndsItsPairsForTheTrigger) {
  Ride(1.2f);
  ASSERT_EQ(gateLog->triggerEnter, 3);
  body->gameObject().SetActive(false);
  Step();
  EXPECT_EQ(gateLog->triggerExit, 3);
  EXPECT_EQ(bodyLog->triggerExit, 0);  // an inactive object hears nothing
  Step(10);
  EXPECT_EQ(gateLog->triggerExit, 3);
  EXPECT_EQ(gateLog->triggerEnter, 3);
}

TEST_F(TriggerPassTest, DestroyingTheBodyEndsItsPairsAtOnce) {
  Ride(1.2f);
  ASSERT_EQ(gateLog->triggerEnter, 3);
  runtime.DestroyImmediate(&body->gameObject());
  // Checked before any step runs: the exits are delivered during DestroyImmediate itself, whereas
  // deactivating the body is checked after a step.
  EXPECT_EQ(gateLog->triggerExit, 3);
  Step(10);
  EXPECT_EQ(gateLog->triggerExit, 3);
}

TEST_F(TriggerPassTest, TurningATriggerSolidEndsTheTriggerPairs) {
  Ride(1.2f);
  gate->SetIsTrigger(false);
  // Stopped inside the gate, the cars still overlap it in the next step, so the same three pairs
  // end as triggers and begin as collisions together.
  body->SetVelocity(Vector3(0.0f));
  Step();
  EXPECT_EQ(gateLog->triggerExit, 3);
  EXPECT_EQ(gateLog->collisionEnter, 3);
}

TEST_F(TriggerPassTest, AThrowingReceiverIsLoggedAndTheOthersStillHear) {
  gate->gameObject().AddComponent<ThrowingReceiver>();
  LogCapture capture;
  // The console setting is global, so it is switched off only for the ride, whose errors are
  // expected, and put back before the checks.
  Log::SetConsole(false);
  Ride(3.0f);
  Log::SetConsole(true);
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "OnTriggerEnter"));
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "receiver failed on purpose"));
  EXPECT_EQ(gateLog->triggerEnter, 3);
  EXPECT_EQ(gateLog->triggerExit, 3);
}

TEST_F(PhysicsTest, StaticGeometryNeverTriggers) {
  Ground();
  GameObject* zone = Object("Zone", Vector3(0.0f, 0.0f, 0.0f));
  // The zone overlaps the ground, but neither object has a Rigidbody, and such a pair must raise
  // nothing.
  zone->AddComponent<BoxCollider>()->SetIsTrigger(true);
  auto* log = zone->AddComponent<ContactLog>();
  Step(10);
  EXPECT_EQ(log->triggerEnter, 0);
}

TEST_F(PhysicsTest, IgnoredLayersPassThroughEachOther) {
  BoxCollider* ground = Ground();
  ground->gameObject().set_layer(9);
  Rigidbody* ghost = Ball("Ghost", Vector3(0.0f, 2.0f, 0.0f));
  ghost->gameObject().set_layer(8);
  auto* log = ghost->gameObject().AddComponent<ContactLog>();
  world.IgnoreLayerCollision(8, 9);
  // Asked with the layers swapped, since the ignore rule holds for a pair in either order.
  EXPECT_TRUE(world.GetIgnoreLayerCollision(9, 8));
  Step(100);
  EXPECT_LT(ghost->position().y, -5.0f);
  EXPECT_EQ(log->collisionEnter, 0);

  world.IgnoreLayerCollision(8, 9, false);
  ghost->SetPosition(Vector3(0.0f, 2.0f, 0.0f));
  // Two seconds of free fall leave the ball at nearly 20 m/s, so its speed is cleared for it to
  // drop from rest again.
  ghost->SetVelocity(Vector3(0.0f));
  Step(100);
  EXPECT_NEAR(ghost->position().y, 0.5f, 0.05f);
  EXPECT_EQ(log->collisionEnter, 1);
}

TEST_F(PhysicsTest, EachShapeOfABodyKeepsItsOwnLayer) {
  BoxCollider* ground = Ground();
  ground->gameObject().set_layer(9);
  world.IgnoreLayerCollision(8, 9);
  GameObject* root = Object("Stack", Vector3(0.0f, 3.0f, 0.0f));
  root->AddComponent<Rigidbody>();
  GameObject* low = Object("Low", Vector3(0.0f, -1.0f, 0.0f), &root->transform());
  low->set_layer(8);
  low->AddComponent<BoxCollider>();
  auto* lowLog = low->AddComponent<ContactLog>();
  GameObject* high = Object("High", Vector3(0.0f, 1.0f, 0.0f), &root->transform());
  high->AddComponent<BoxCollider>();
  auto* highLog = high->AddComponent<ContactLog>();
  // With the low box ignored, the high box rests with its centre at 0.5, which puts the root 1 m
  // lower at -0.5. Had the low box landed, the root would have stopped at 1.5.
  Step(150);
  // The low box sinks into the ground; the high one lands on it.
  EXPECT_NEAR(root->transform().position().y, -0.5f, 0.05f);
  EXPECT_EQ(highLog->collisionEnter, 1);
  EXPECT_EQ(lowLog->collisionEnter, 0);
}

// FixedUpdate of the step, then the simulation, then the callbacks.
class StepProbe final : public Component {
 public:
  PhysicsWorld* world = nullptr;
  std::vector<std::string>* events = nullptr;
  // The step count is written into each entry, so the list shows on which side of the simulation a
  // call came: 0 before the first step, 1 in its callbacks.
  void FixedUpdate() override { events->push_back("fixed " + std::to_string(world->stepCount())); }
  void OnTriggerEnter(Collider&) override {
    events->push_back("enter " + std::to_string(world->stepCount()));
  }
};

TEST_F(PhysicsTest, CallbacksFollowTheStepThatFixedUpdatePreceded) {
  std::vector<std::string> events;
  GameObject* zone = Object("Zone", Vector3(0.0f, 0.0f, 0.0f));
  zone->AddComponent<BoxCollider>()->SetIsTrigger(true);
  auto* probe = zone->AddComponent<StepProbe>();
  probe->world = &world;
  probe->events = &events;
  // Already overlapping the zone and free of gravity, the ball makes its pair in the very first
  // step.
  Ball("Ball", Vector3(0.0f, 0.2f, 0.0f))->SetUseGravity(false);
  runtime.RunFrames(3);  // 1/60 s frames, 0.02 s steps: the first step runs in frame 2
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[0], "fixed 0");
  EXPECT_EQ(events[1], "enter 1");
}

TEST_F(PhysicsTest, ScaledAtRunTimeAColliderGrows) {
  GameObject* block = Object("Block", Vector3(0.0f, 0.0f, 0.0f));
  block->AddComponent<BoxCollider>();
  Rigidbody* ball = Ball("Ball", Vector3(0.0f, 3.0f, 0.0f));
  Step(100);
  EXPECT_NEAR(ball->position().y, 1.0f, 0.05f);
  // Only the transform changes, and the collider must follow. The block's top goes from 0.5 to
  // 1.5, so a ball of radius 0.5 rests at 2 instead of 1.
  block->transform().SetLocalScale(Vector3(1.0f, 3.0f, 1.0f));
  // Left at y 1, the ball would be inside the grown block, so it is lifted clear before the next
  // step.
  ball->SetPosition(Vector3(0.0f, 4.0f, 0.0f));
  Step(100);
  EXPECT_NEAR(ball->position().y, 2.0f, 0.05f);
}

}  // namespace
}  // namespace engine::physics_test
