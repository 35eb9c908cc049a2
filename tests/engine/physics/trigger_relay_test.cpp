// Trigger relays: a volume's notifications handed to another object as its own.
#include "engine/physics/trigger_relay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "physics_test_support.h"

namespace engine::physics_test {
namespace {

/// Sits beside a volume and passes everything it hears to `target`.
class Forwarder final : public Component {
 public:
  GameObject* target = nullptr;
  void OnTriggerEnter(Collider& other) override { Pass(TriggerPhase::Enter, other); }
  void OnTriggerStay(Collider& other) override { Pass(TriggerPhase::Stay, other); }
  void OnTriggerExit(Collider& other) override { Pass(TriggerPhase::Exit, other); }

 private:
  void Pass(TriggerPhase phase, Collider& other) {
    if (target != nullptr) RelayTrigger(*target, phase, other);
  }
};

class TriggerRelayTest : public PhysicsTest {
 protected:
  /// A trigger box at the origin with a forwarder, and a ball above it that falls through.
  void SetUpVolume() {
    volume = Object("Volume");
    auto* box = volume->AddComponent<BoxCollider>();
    box->SetSize(Vector3(4.0f, 1.0f, 4.0f));
    box->SetIsTrigger(true);
    forwarder = volume->AddComponent<Forwarder>();
    ball = Ball("Ball", Vector3(0.0f, 1.2f, 0.0f));
  }
  /// Steps until the ball has fallen well below the volume.
  void FallThrough() { Step(100); }

  GameObject* volume = nullptr;
  Forwarder* forwarder = nullptr;
  Rigidbody* ball = nullptr;
};

TEST_F(TriggerRelayTest, TargetHearsEnterStayAndExitOfTheVolumeWithTheEnteringCollider) {
  SetUpVolume();
  GameObject* target = Object("Target", Vector3(50.0f, 0.0f, 0.0f));
  auto* log = target->AddComponent<ContactLog>();
  forwarder->target = target;
  FallThrough();
  EXPECT_EQ(log->triggerEnter, 1);
  EXPECT_GT(log->triggerStay, 0);
  EXPECT_EQ(log->triggerExit, 1);
  ASSERT_EQ(log->triggerOthers.size(), 1u);
  EXPECT_EQ(&log->triggerOthers[0]->gameObject(), &ball->gameObject());
}

TEST_F(TriggerRelayTest, DisabledComponentsAndInactiveTargetsHearNothing) {
  SetUpVolume();
  GameObject* target = Object("Target", Vector3(50.0f, 0.0f, 0.0f));
  auto* off = target->AddComponent<ContactLog>();
  off->set_enabled(false);
  auto* on = target->AddComponent<ContactLog>();
  GameObject* sleeping = Object("Sleeping", Vector3(-50.0f, 0.0f, 0.0f));
  auto* asleep = sleeping->AddComponent<ContactLog>();
  sleeping->SetActive(false);

  forwarder->target = target;
  Step(20);  // the ball is inside the volume now
  ASSERT_EQ(on->triggerEnter, 1);
  EXPECT_EQ(off->triggerEnter, 0);

  forwarder->target = sleeping;
  FallThrough();
  EXPECT_EQ(asleep->triggerEnter + asleep->triggerStay + asleep->triggerExit, 0);
}

TEST_F(TriggerRelayTest, AThrowingReceiverIsLoggedAndTheNextComponentStillHears) {
  SetUpVolume();
  GameObject* target = Object("Target", Vector3(50.0f, 0.0f, 0.0f));
  target->AddComponent<ThrowingReceiver>();
  auto* log = target->AddComponent<ContactLog>();
  forwarder->target = target;
  LogCapture capture;
  FallThrough();
  EXPECT_EQ(log->triggerEnter, 1);
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "receiver failed on purpose"));
}

TEST_F(TriggerRelayTest, RelaysPointingAtEachOtherStopAfterTheDepthLimit) {
  SetUpVolume();
  GameObject* a = Object("LoopA", Vector3(50.0f, 0.0f, 0.0f));
  GameObject* b = Object("LoopB", Vector3(-50.0f, 0.0f, 0.0f));
  auto* logA = a->AddComponent<ContactLog>();
  a->AddComponent<Forwarder>()->target = b;
  b->AddComponent<Forwarder>()->target = a;
  forwarder->target = a;
  LogCapture capture;
  Step(20);
  // The enter reaches A at hops 1, 3, 5 and 7 of the eight allowed, then the chain is cut.
  EXPECT_EQ(logA->triggerEnter, kMaxRelayDepth / 2);
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "nested relays"));
}

}  // namespace
}  // namespace engine::physics_test
