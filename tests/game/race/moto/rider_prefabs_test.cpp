// The committed riders and race sparks: they agree with their description in tools/, every rider
// loads as a jointed, posed figure that falls in one piece, and the sparks pool as the race uses them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/physics/joint.h"
#include "engine/physics/ragdoll.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "game/race/moto/rider_controller.h"
#include "game/resources/pool_node.h"
#include "rider_test_support.h"
#include "tools/rider_prefabs.h"

namespace RaceGame::Moto::rider_test {
namespace {

// Compares the committed text with the generated text character by character, so a hand edit to a
// rider file fails here even if it still loads. The count is pinned because the loop visits only
// what RiderContent returns: a dropped entry would otherwise go unnoticed.
TEST(RiderContentTest, TheCommittedFilesAreTheOnesTheirDescriptionMakes) {
  const std::vector<RidgelineTools::GeneratedFile> files = RidgelineTools::RiderContent();
  ASSERT_EQ(files.size(), 13u);
  for (const RidgelineTools::GeneratedFile& f : files) {
    const auto text = engine::Resources::ReadFile(engine::Resources::AssetsRoot() / f.path);
    // An ASSERT, because the next line dereferences the optional. A file that differs is only an
    // EXPECT, so one run lists the others that differ too.
    ASSERT_TRUE(text.has_value()) << f.path << " is missing: run rider_builder <assets folder>";
    EXPECT_EQ(*text, f.text) << f.path << " differs from tools/rider_prefabs.h: run rider_builder";
  }
}

// The parameter is the prefab's file name under Level/Driver, which must also be the name of its
// root object.
class RiderPrefabTest : public RiderWorldTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(RiderPrefabTest, LoadsPosedWithFiveJointedPartsAndFallsInOnePiece) {
  Ground();
  const std::string name = GetParam();
  engine::GameObject* go = Load("Level/Driver/" + name);
  ASSERT_NE(go, nullptr);
  EXPECT_EQ(go->name(), name);
  // Ground's top face is at y = 0, so the rider starts 0.2 above it.
  go->transform().SetPosition(engine::Vector3(0.0f, 0.2f, 0.0f));
  auto* rider = go->GetComponent<RiderController>();
  ASSERT_NE(rider, nullptr);
  ASSERT_NE(rider->animator.Get(), nullptr);
  ASSERT_NE(go->transform().Find("root"), nullptr) << "the race actors reset the child \"root\"";
  FakeDrive drive;
  rider->Init(drive);
  EXPECT_TRUE(rider->animator->HasParameter("lean"));
  EXPECT_TRUE(rider->animator->HasParameter("moveAlong"));

  engine::Ragdoll* ragdoll = rider->ragdoll();
  ASSERT_NE(ragdoll, nullptr);
  // Six parts but five joints: the body is the hub and has no joint of its own.
  ASSERT_EQ(ragdoll->partCount(), 6);
  for (int i = 0; i < ragdoll->partCount(); ++i) {
    engine::Rigidbody* part = ragdoll->part(i);
    // While kinematic, the parts hold the pose and physics does not pull them down.
    EXPECT_TRUE(part->isKinematic()) << part->name();
    EXPECT_NE(part->GetComponent<engine::Collider>(), nullptr) << part->name();
    EXPECT_NE(part->GetComponent<engine::Renderer>(), nullptr) << part->name();
  }
  std::vector<engine::Joint*> joints;
  go->GetComponentsInChildren<engine::Joint>(joints);
  ASSERT_EQ(joints.size(), 5u);  // head, two arms, two legs, each on the body
  // Joints must all lead straight to this rigidbody. A limb chained to another limb would fail.
  engine::Rigidbody* body = go->transform().Find("root/Body")->gameObject().GetComponent<engine::Rigidbody>();
  for (const engine::Joint* j : joints) EXPECT_EQ(j->connectedBody(), body) << j->name();

  // The parts are still kinematic during this step, so the gaps measured next come from how the
  // prefab places its anchors, not from the strain of a fall.
  Step();
  for (const engine::Joint* j : joints) {
    EXPECT_TRUE(j->IsConnected()) << j->name();
    EXPECT_LT(glm::length(j->WorldAnchor() - j->ConnectedWorldAnchor()), 1e-3f)
        << j->name() << " sits on its anchor";
  }
  rider->AcitveRagdoll();
  float worst = 0.0f;
  // 120 steps of 0.02 s are 2.4 s of falling. The widest gap of any joint at any step is kept, so
  // a joint that opens on impact and closes again still counts.
  for (int i = 0; i < 120; ++i) {
    Step();
    for (const engine::Joint* j : joints)
      worst = std::max(worst, glm::length(j->WorldAnchor() - j->ConnectedWorldAnchor()));
  }
  EXPECT_LT(worst, 0.06f);
  EXPECT_LT(ragdoll->centerOfMass().y, 0.6f) << "slumped onto the ground";
}

INSTANTIATE_TEST_SUITE_P(Riders, RiderPrefabTest,
                         ::testing::Values("Npc02_Moto01", "Npc02_Moto02", "Npc02_Moto03", "Npc02_Moto04",
                                           "Npc02_Moto05", "Npc02_Moto06", "Npc02_Moto_Technology01",
                                           "Npc_Boss01", "Npc_Boss02", "Npc_Boss03", "Npc_BossGirl"));

TEST_F(RiderWorldTest, TheWheelSparkWaitsForALandingAndTheHitSparkPlaysAndGoesBack) {
  engine::GameObject* touchDown = Load("Effect/Fx_FireSpark_TouchDown");
  ASSERT_NE(touchDown, nullptr);
  auto* wheelSpark = touchDown->GetComponent<engine::ParticleSystem>();
  ASSERT_NE(wheelSpark, nullptr);
  // Read straight after loading, with no step in between, so it shows what the prefab does by
  // itself.
  EXPECT_FALSE(wheelSpark->isPlaying());
  EXPECT_FALSE(wheelSpark->loop);
  auto* wheelNode = touchDown->GetComponent<TarnFramework::Core::PoolNode>();
  ASSERT_NE(wheelNode, nullptr);
  EXPECT_LE(wheelNode->live, 0.0f) << "kept under its wheel for the whole race";

  engine::GameObject* punch = Load("Effect/Fx_PunchSpark");
  ASSERT_NE(punch, nullptr);
  auto* hitSpark = punch->GetComponent<engine::ParticleSystem>();
  ASSERT_NE(hitSpark, nullptr);
  EXPECT_TRUE(hitSpark->isPlaying());
  EXPECT_FALSE(hitSpark->loop);
  auto* hitNode = punch->GetComponent<TarnFramework::Core::PoolNode>();
  ASSERT_NE(hitNode, nullptr);
  EXPECT_GT(hitNode->live, 0.0f);
  // Without looping, a particle born at the very end of the duration still lives for its start
  // lifetime. With a duration of 0.2 and a lifetime of 0.3, live must be at least 0.5.
  EXPECT_GE(hitNode->live, hitSpark->duration + hitSpark->startLifetime)
      << "its particles die before it returns";
}

}  // namespace
}  // namespace RaceGame::Moto::rider_test
