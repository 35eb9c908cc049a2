// Most of a level's colliders never move (road pieces, volumes); the world only looks at the ones
// whose transform moved or whose layer changed. Each case changes one collider among many still
// ones after they have stood for a while, and checks the world saw it.
#include <gtest/gtest.h>

#include "engine/physics/physics.h"
#include "physics_test_support.h"

namespace engine::physics_test {
namespace {

constexpr Vector3 kDown{0.0f, -1.0f, 0.0f};

class StillColliderTest : public PhysicsTest {
 protected:
  std::vector<GameObject*> row;

  // Twenty unit boxes along x, tops at y = 0.5, standing still for a second.
  void SetUp() override {
    for (int i = 0; i < 20; ++i) {
      GameObject* go = Object("Piece" + std::to_string(i), Vector3(2.0f * static_cast<float>(i), 0.0f, 0.0f));
      go->AddComponent<BoxCollider>();
      row.push_back(go);
    }
    Step(50);
  }

  // Height of the first thing under (x, 20, z), or -100 when the ray finds nothing.
  static float TopAt(float x, float z = 0.0f) {
    RaycastHit hit;
    return Physics::Raycast(Vector3(x, 20.0f, z), kDown, hit) ? hit.point.y : -100.0f;
  }
};

TEST_F(StillColliderTest, AMovedScaledOrRelayeredPieceIsSeenWhereItIsNow) {
  ASSERT_NEAR(TopAt(14.0f), 0.5f, 1e-4f);
  row[7]->transform().SetPosition(Vector3(14.0f, 3.0f, 5.0f));
  Step();
  EXPECT_NEAR(TopAt(14.0f), -100.0f, 1e-4f);
  EXPECT_NEAR(TopAt(14.0f, 5.0f), 3.5f, 1e-4f);

  row[3]->transform().SetLocalScale(Vector3(1.0f, 4.0f, 1.0f));
  Step();
  EXPECT_NEAR(TopAt(6.0f), 2.0f, 1e-4f);

  row[12]->set_layer(layers::kIgnoreRaycast);
  Step();
  EXPECT_NEAR(TopAt(24.0f), -100.0f, 1e-4f);
  row[12]->set_layer(0);
  Step();
  EXPECT_NEAR(TopAt(24.0f), 0.5f, 1e-4f);
  // The rest stayed where they were.
  for (int i : {0, 5, 19}) EXPECT_NEAR(TopAt(2.0f * static_cast<float>(i)), 0.5f, 1e-4f) << i;
}

TEST_F(StillColliderTest, APieceTakenUnderABodyFallsWithIt) {
  GameObject* cart = Object("Cart", Vector3(60.0f, 5.0f, 0.0f));
  cart->AddComponent<Rigidbody>();
  cart->AddComponent<SphereCollider>();
  Step(5);
  row[10]->transform().SetParent(&cart->transform());
  Step(25);
  EXPECT_LT(row[10]->transform().position().y, -1.0f);
  EXPECT_LT(TopAt(20.0f), 0.0f);  // nothing left at its old place
}

TEST_F(StillColliderTest, AVolumeMovedOntoARestingBallReportsItOnce) {
  Ground("Floor", 10.0f)->transform().SetPosition(Vector3(-20.0f, -0.5f, 0.0f));
  Rigidbody* ball = Ball("Ball", Vector3(-20.0f, 0.5f, 0.0f));
  auto* log = ball->gameObject().AddComponent<ContactLog>();
  GameObject* zone = Object("Zone", Vector3(-20.0f, 10.0f, 0.0f));
  zone->AddComponent<BoxCollider>()->SetIsTrigger(true);
  Step(100);  // the ball has settled (and may sleep)
  ASSERT_EQ(log->triggerEnter, 0);
  zone->transform().SetPosition(Vector3(-20.0f, 0.5f, 0.0f));
  Step(5);
  EXPECT_EQ(log->triggerEnter, 1);
  zone->transform().SetPosition(Vector3(-20.0f, 10.0f, 0.0f));
  Step(5);
  EXPECT_EQ(log->triggerExit, 1);
}

TEST_F(StillColliderTest, APieceMovedAndDestroyedBeforeTheNextStepIsForgotten) {
  row[4]->transform().SetPosition(Vector3(8.0f, 2.0f, 0.0f));
  runtime.DestroyImmediate(row[4]);
  row[5]->transform().SetPosition(Vector3(10.0f, 2.0f, 0.0f));
  row[6]->GetComponent<BoxCollider>()->set_enabled(false);
  row[6]->transform().SetPosition(Vector3(12.0f, 2.0f, 0.0f));
  Step(2);
  EXPECT_NEAR(TopAt(8.0f), -100.0f, 1e-4f);
  EXPECT_NEAR(TopAt(10.0f), 2.5f, 1e-4f);
  EXPECT_NEAR(TopAt(12.0f), -100.0f, 1e-4f);
  row[6]->GetComponent<BoxCollider>()->set_enabled(true);
  Step();
  EXPECT_NEAR(TopAt(12.0f), 2.5f, 1e-4f);
}

}  // namespace
}  // namespace engine::physics_test
