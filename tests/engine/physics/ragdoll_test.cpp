// Ragdoll: a six-part figure (body, head, two arms, two legs) posed, thrown, fallen together and
// put back into its pose; built by code and from a scene document; and the same run twice.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/component_registry.h"
#include "engine/physics/joint.h"
#include "engine/physics/joint_components.h"
#include "engine/physics/physics_components.h"
#include "engine/physics/ragdoll.h"
#include "engine/scene/scene_loader.h"
#include "physics_test_support.h"

namespace engine::physics_test {
namespace {

/// The figure, parts side by side under its root as a rider's are.
struct Figure {
  GameObject* root = nullptr;
  // Sits on the root, not on a part, so moving the root carries the posed figure along.
  Ragdoll* ragdoll = nullptr;
  std::vector<Rigidbody*> parts;  // body, head, arm L, arm R, leg L, leg R
  // Five entries in a fixed order: head, left arm, right arm, left hip, right hip. Each joint
  // lives on the limb and connects to the body.
  std::vector<Joint*> joints;
};

// Makes one box-shaped part under `parent`. `local` is the box's centre relative to the root and
// `size` its full extents, so a leg 0.8 tall at y 0.5 spans 0.1 to 0.9. The part starts kinematic,
// which keeps it where its transform puts it until the ragdoll is switched on.
Rigidbody* Part(Runtime& runtime, Transform& parent, const std::string& name, const Vector3& local,
                const Vector3& size, float mass) {
  GameObject* go = runtime.CreateGameObject(name, &parent);
  go->transform().SetLocalPosition(local);
  go->AddComponent<BoxCollider>()->SetSize(size);
  Rigidbody* rb = go->AddComponent<Rigidbody>();
  rb->SetMass(mass);
  rb->SetIsKinematic(true);
  return rb;
}

// Hangs `part` on `to` by a joint that lives on `part`, so `anchor` is in the limb's own space.
// Twist runs about the limb's long y axis and is held to 20, while both swing directions share the
// one limit passed in.
CharacterJoint* Limb(Rigidbody& part, Rigidbody& to, const Vector3& anchor, float swing) {
  auto* j = part.gameObject().AddComponent<CharacterJoint>();
  j->SetConnectedBody(&to);
  j->SetAnchor(anchor);
  j->SetAxis(Vector3(0.0f, 1.0f, 0.0f));
  j->SetSwingAxis(Vector3(1.0f, 0.0f, 0.0f));
  j->SetLimits(20.0f, swing, swing);
  return j;
}

// Builds the whole figure with its root at `at`, limbs before joints and the ragdoll last.
// Relative to the root the soles are at 0.1, the hips at 0.9 and the top of the head at 1.8. The
// masses add up to 23, with 10 of it in the body.
Figure BuildFigure(Runtime& runtime, const Vector3& at) {
  Figure f;
  f.root = runtime.CreateGameObject("Rider");
  f.root->transform().SetPosition(at);
  Transform& root = f.root->transform();
  Rigidbody* body = Part(runtime, root, "Body", Vector3(0.0f, 1.2f, 0.0f), Vector3(0.4f, 0.6f, 0.25f), 10.0f);
  Rigidbody* head =
      Part(runtime, root, "Head", Vector3(0.0f, 1.65f, 0.0f), Vector3(0.25f, 0.3f, 0.25f), 2.0f);
  Rigidbody* armL =
      Part(runtime, root, "ArmL", Vector3(-0.3f, 1.2f, 0.0f), Vector3(0.12f, 0.5f, 0.12f), 1.5f);
  Rigidbody* armR = Part(runtime, root, "ArmR", Vector3(0.3f, 1.2f, 0.0f), Vector3(0.12f, 0.5f, 0.12f), 1.5f);
  Rigidbody* legL =
      Part(runtime, root, "LegL", Vector3(-0.1f, 0.5f, 0.0f), Vector3(0.15f, 0.8f, 0.15f), 4.0f);
  Rigidbody* legR = Part(runtime, root, "LegR", Vector3(0.1f, 0.5f, 0.0f), Vector3(0.15f, 0.8f, 0.15f), 4.0f);
  f.parts = {body, head, armL, armR, legL, legR};
  // The head's centre is at 1.65, so an anchor 0.15 below it lies at 1.5, exactly the top face of
  // the body (1.2 + 0.3).
  f.joints.push_back(Limb(*head, *body, Vector3(0.0f, -0.15f, 0.0f), 30.0f));
  f.joints.push_back(Limb(*armL, *body, Vector3(0.0f, 0.25f, 0.0f), 70.0f));
  f.joints.push_back(Limb(*armR, *body, Vector3(0.0f, 0.25f, 0.0f), 70.0f));
  // Knees are not modelled: each leg is one box on a hinge. The anchor at 0.5 + 0.4 = 0.9 meets
  // the underside of the body, and the hinge turns about x, so a leg swings only forwards and
  // backwards.
  for (Rigidbody* leg : {legL, legR}) {
    auto* hip = leg->gameObject().AddComponent<HingeJoint>();
    hip->SetConnectedBody(body);
    hip->SetAnchor(Vector3(0.0f, 0.4f, 0.0f));
    hip->SetAxis(Vector3(1.0f, 0.0f, 0.0f));
    hip->SetUseLimits(true);
    // The range is lopsided on purpose of the test figure's shape: a hip bends much further one
    // way than the other.
    hip->SetLimits({-80.0f, 30.0f});
    f.joints.push_back(hip);
  }
  f.ragdoll = f.root->AddComponent<Ragdoll>();  // last: it gathers the parts as it awakes
  return f;
}

// Every joint has one anchor point on its own part and one on the connected body. Joined perfectly
// the two coincide, so their distance in world space is how far the joint has been pulled apart.
// The result is the largest such distance, or 0 for a figure without joints.
float WorstJointGap(const Figure& f) {
  float worst = 0.0f;
  for (const Joint* j : f.joints)
    worst = std::max(worst, glm::length(j->WorldAnchor() - j->ConnectedWorldAnchor()));
  return worst;
}

// Gives each test a ground and a fresh posed figure with its root at y 0.5. That puts the body's
// centre at 1.7, the head's at 2.15 and the soles at 0.6, so a released figure has some way to
// drop.
class RagdollTest : public PhysicsTest {
 protected:
  Figure figure;
  BoxCollider* ground = nullptr;
  void SetUp() override {
    ground = Ground();
    figure = BuildFigure(runtime, Vector3(0.0f, 0.5f, 0.0f));
  }
};

TEST_F(RagdollTest, APosedFigureHoldsItsPoseFollowsItsRootAndPushesNothing) {
  ASSERT_EQ(figure.ragdoll->partCount(), 6);
  EXPECT_FALSE(figure.ragdoll->isRagdoll());
  ASSERT_EQ(figure.ragdoll->colliders().size(), 6u);
  for (const Ref<Collider>& c : figure.ragdoll->colliders()) EXPECT_TRUE(c->isTrigger());
  const Vector3 head = figure.parts[1]->transform().position();
  Step(50);
  // Compared exactly, not within a tolerance: a posed part must not drift even by rounding over
  // the 50 steps.
  EXPECT_EQ(figure.parts[1]->transform().position(), head);  // gravity does not take a posed part
  figure.root->transform().Translate(Vector3(2.0f, 0.0f, 1.0f));
  Step();
  // Here a small tolerance is needed, because the part's position and the expected sum are rounded
  // along different paths.
  EXPECT_NEAR(glm::length(figure.parts[1]->transform().position() - (head + Vector3(2.0f, 0.0f, 1.0f))), 0.0f,
              1e-5f);
  // Forces are not for a posed figure.
  figure.ragdoll->AddExplosionForce(5000.0f, figure.root->transform().position(), 10.0f);
  Step(10);
  EXPECT_NEAR(glm::length(figure.parts[1]->transform().position() - (head + Vector3(2.0f, 0.0f, 1.0f))), 0.0f,
              1e-5f);
}

TEST_F(RagdollTest, MadePhysicalThePartsFallTogetherAndLieOnTheGround) {
  // One step while still posed, so the joints are connected before anything is released.
  Step();
  for (const Joint* j : figure.joints)
    ASSERT_TRUE(j->IsConnected()) << "posed, the joints keep their rest pose";
  figure.ragdoll->SetRagdoll(true);
  EXPECT_TRUE(figure.ragdoll->isRagdoll());
  for (const Ref<Collider>& c : figure.ragdoll->colliders()) EXPECT_FALSE(c->isTrigger());
  // The blast centre is one unit above and one behind the root, at (0, 1.5, -1), so it pushes the
  // parts towards +z. As a velocity change it acts without regard to mass, and the radius of 10
  // takes in the whole figure.
  figure.ragdoll->AddExplosionForce(4.0f, figure.root->transform().position() + Vector3(0.0f, 1.0f, -1.0f),
                                    10.0f, 0.0f, ForceMode::VelocityChange);
  // Taken before the first physical step. The centre of mass starts about 22.9 / 23 = 1.0 above
  // the root, so near 1.5 in the world.
  const float startHeight = figure.ragdoll->centerOfMass().y;
  float worstGap = 0.0f;
  for (int i = 0; i < 200; ++i) {
    Step();
    // Tracked after every step, since a joint could tear open during the impact and close again
    // before the end.
    worstGap = std::max(worstGap, WorstJointGap(figure));
  }
  EXPECT_LT(worstGap, 0.06f) << "the joints held the parts together while they fell";
  EXPECT_LT(WorstJointGap(figure), 0.02f) << "and at rest they sit together";
  // Down on the ground: no part above knee height, none through the floor, the figure knocked
  // forward by the blast from behind.
  for (const Rigidbody* rb : figure.parts) {
    // The limit tells lying from standing: with its soles on the floor an upright figure would
    // have its body's centre at 1.1 and its head's at 1.55, both well above 0.6.
    EXPECT_LT(rb->transform().position().y, 0.6f) << rb->name();
    EXPECT_GT(rb->transform().position().y, -0.05f) << rb->name();
    EXPECT_LT(glm::length(rb->velocity()), 0.5f) << rb->name();
  }
  // From about 1.5 this asks for a final centre of mass below about 0.7.
  EXPECT_LT(figure.ragdoll->centerOfMass().y, startHeight - 0.8f);
  EXPECT_GT(figure.ragdoll->centerOfMass().z, 0.3f);
}

TEST_F(RagdollTest, RestoringPutsEveryPartBackAtItsRecordedLocalPoseAndItCanFallAgain) {
  std::vector<Vector3> positions;
  std::vector<Quaternion> rotations;
  for (const Rigidbody* rb : figure.parts) {
    // Recorded from the transforms before the first step, independently of what the ragdoll itself
    // stores.
    positions.push_back(rb->transform().localPosition());
    rotations.push_back(rb->transform().localRotation());
  }
  Step();
  figure.ragdoll->SetRagdoll(true);
  // Only the body is pushed. The other parts can follow only by being dragged through their
  // joints, which strains the joints and scatters the pose thoroughly.
  figure.parts[0]->AddForce(Vector3(0.0f, 0.0f, 40.0f), ForceMode::VelocityChange);
  Step(120);
  // Guards the rest of the test: had the head barely moved, finding it in its old place would
  // prove nothing.
  ASSERT_GT(glm::length(figure.parts[1]->transform().localPosition() - positions[1]), 0.5f);

  // Kinematic first, then the pose, so the parts are no longer simulated when they are put back.
  // The reverse case, restoring while still physical, has its own test below.
  figure.ragdoll->SetRagdoll(false);
  figure.ragdoll->RestorePose();
  for (std::size_t i = 0; i < figure.parts.size(); ++i) {
    // Exact equality, because the recorded pose is to be put back as it was and not approached.
    EXPECT_EQ(figure.parts[i]->transform().localPosition(), positions[i]) << figure.parts[i]->name();
    EXPECT_EQ(figure.parts[i]->transform().localRotation(), rotations[i]) << figure.parts[i]->name();
    EXPECT_EQ(figure.parts[i]->velocity(), Vector3(0.0f));
  }
  for (const Ref<Collider>& c : figure.ragdoll->colliders()) EXPECT_TRUE(c->isTrigger());
  // Leftover motion or a stale body position would show up only once the simulation runs again, so
  // the pose is checked a second time after 30 steps.
  Step(30);
  for (std::size_t i = 0; i < figure.parts.size(); ++i)
    EXPECT_NEAR(glm::length(figure.parts[i]->transform().localPosition() - positions[i]), 0.0f, 1e-5f);

  // The joints kept their rest pose: a second fall holds together as the first did.
  figure.ragdoll->SetRagdoll(true);
  float worstGap = 0.0f;
  for (int i = 0; i < 150; ++i) {
    Step();
    worstGap = std::max(worstGap, WorstJointGap(figure));
  }
  EXPECT_LT(worstGap, 0.06f);
  EXPECT_LT(figure.parts[1]->transform().position().y, 0.6f);
}

TEST_F(RagdollTest, RestoringWhilePhysicalPutsThePartsBackAtRest) {
  Step();
  figure.ragdoll->SetRagdoll(true);
  Step(40);
  // The figure stays physical here, so the call itself has to clear the speed gained over 40 steps
  // of falling. Otherwise the parts would leave the restored pose at that speed.
  figure.ragdoll->RestorePose();
  for (const Rigidbody* rb : figure.parts) {
    EXPECT_EQ(rb->velocity(), Vector3(0.0f));
    EXPECT_EQ(rb->angularVelocity(), Vector3(0.0f));
  }
  // In this single step gravity pulls all the parts alike. A gap would therefore come from joints
  // fighting a pose that differs from their rest pose.
  Step();
  EXPECT_LT(WorstJointGap(figure), 0.01f);  // the restored pose is the joints' rest pose
}

/// A box that slides along +x at `speed` with gravity off, through whatever is in its way.
Rigidbody* Rider(Runtime& runtime, const std::string& name, const Vector3& at, float speed) {
  GameObject* go = runtime.CreateGameObject(name);
  go->transform().SetPosition(at);
  // The long side lies across the direction of travel, reaching 0.6 to either side in z, so it
  // sweeps the full width of what it meets.
  go->AddComponent<BoxCollider>()->SetSize(Vector3(0.4f, 0.4f, 1.2f));
  Rigidbody* rb = go->AddComponent<Rigidbody>();
  // Far heavier than the figure's 23, so it ploughs on through a collision and loses only part of
  // its speed.
  rb->SetMass(200.0f);
  rb->SetUseGravity(false);
  rb->SetVelocity(Vector3(speed, 0.0f, 0.0f));
  return rb;
}

// Three riders take turns: one through the posed figure, one into the fallen figure and one
// through the figure after it is restored. The contact logs on the floor and torso stay on
// throughout, so their counts add up across the phases.
TEST_F(RagdollTest, PosedTheFigureIsNoObstacleFallenItLandsAndStopsWhatRidesIntoIt) {
  auto* floor = ground->gameObject().AddComponent<ContactLog>();
  auto* torso = figure.parts[0]->gameObject().AddComponent<ContactLog>();
  const Vector3 head = figure.parts[1]->transform().position();

  // Posed: a body riding straight through the torso at 10 m/s goes on untouched, unslowed and
  // unnotified, and a ray through the figure sees only the ground below.
  Rigidbody* first = Rider(runtime, "First", Vector3(-6.0f, 1.7f, 0.0f), 10.0f);
  // The rider starts at y 1.7, the height of the torso's centre (0.5 + 1.2), so its path leads
  // right through the torso.
  auto* firstLog = first->gameObject().AddComponent<ContactLog>();
  Step(120);
  EXPECT_GT(first->transform().position().x, 15.0f) << "it rode through";
  // Exact on all three axes: even a grazing contact would leave some trace in the velocity.
  EXPECT_EQ(first->velocity(), Vector3(10.0f, 0.0f, 0.0f));
  EXPECT_EQ(firstLog->collisionEnter + firstLog->triggerEnter, 0);
  EXPECT_EQ(torso->collisionEnter + torso->triggerEnter, 0);
  EXPECT_EQ(floor->collisionEnter + floor->triggerEnter, 0) << "posed parts never touch the ground";
  EXPECT_EQ(figure.parts[1]->transform().position(), head);
  RaycastHit hit;
  // Triggers are asked for explicitly, so the query's own filter cannot be what hides the posed
  // parts. The hit is required too, since the ground must still be found beneath them.
  ASSERT_TRUE(world.Raycast(head + Vector3(0.0f, 1.0f, 0.0f), Vector3(0.0f, -1.0f, 0.0f), hit, 10.0f,
                            layers::kDefaultRaycastLayers, QueryTriggerInteraction::Collide));
  EXPECT_EQ(hit.rigidbody, nullptr) << "the ray went through the posed head to the ground";

  // Fallen: the parts land on the ground, a ray finds them, and a body riding low into them is
  // stopped short.
  figure.ragdoll->SetRagdoll(true);
  Step(150);
  EXPECT_GT(floor->collisionEnter, 0);
  for (const Rigidbody* rb : figure.parts) {
    EXPECT_GT(rb->transform().position().y, -0.05f) << rb->name();
    EXPECT_LT(rb->transform().position().y, 0.6f) << rb->name();
  }
  const Vector3 lying = figure.parts[0]->transform().position();
  // No trigger option is needed now, because the fallen parts' colliders are solid.
  ASSERT_TRUE(world.Raycast(lying + Vector3(0.0f, 2.0f, 0.0f), Vector3(0.0f, -1.0f, 0.0f), hit, 10.0f));
  EXPECT_NE(hit.rigidbody, nullptr);
  // At y 0.3 the box spans 0.1 to 0.5, clear of the floor but low enough to run into parts lying
  // on it. It starts 4 behind the torso; the first rider's 120 steps had to cover more than 21, so
  // 60 steps are ample to get there.
  Rigidbody* second = Rider(runtime, "Second", Vector3(lying.x - 4.0f, 0.3f, lying.z), 10.0f);
  auto* secondLog = second->gameObject().AddComponent<ContactLog>();
  Step(60);
  EXPECT_GT(secondLog->collisionEnter, 0);
  EXPECT_LT(second->velocity().x, 9.0f) << "the fallen figure slowed it";

  // Put back into its pose, it is out of the way again.
  figure.ragdoll->SetRagdoll(false);
  figure.ragdoll->RestorePose();
  Step();
  // The torso has already logged its fall and perhaps the second rider, so the check below is that
  // this count no longer grows rather than that it is zero.
  const int torsoEvents = torso->collisionEnter + torso->triggerEnter;
  Rigidbody* third = Rider(runtime, "Third", Vector3(-6.0f, 1.7f, 0.0f), 10.0f);
  auto* thirdLog = third->gameObject().AddComponent<ContactLog>();
  Step(120);
  EXPECT_EQ(third->velocity(), Vector3(10.0f, 0.0f, 0.0f));
  EXPECT_EQ(thirdLog->collisionEnter + thirdLog->triggerEnter, 0);
  EXPECT_EQ(torso->collisionEnter + torso->triggerEnter, torsoEvents);
  for (const Joint* j : figure.joints) EXPECT_TRUE(j->IsConnected());
}

TEST_F(RagdollTest, AFigureCarriedAlongFallsWithTheCarriersSpeed) {
  // The cart's top is at 0.5 + 0.1 = 0.6, level with the figure's soles.
  GameObject* cart = Object("Cart", Vector3(0.0f, 0.5f, 0.0f));
  cart->AddComponent<BoxCollider>()->SetSize(Vector3(1.0f, 0.2f, 2.0f));
  Rigidbody* carrier = cart->AddComponent<Rigidbody>();
  carrier->SetMass(300.0f);
  // Without gravity the cart keeps its height and its 6 along z, so the figure's expected speed is
  // known exactly.
  carrier->SetUseGravity(false);
  carrier->SetVelocity(Vector3(0.0f, 0.0f, 6.0f));
  figure.root->transform().SetParent(&cart->transform());
  Step(20);
  const Vector3 head = figure.parts[1]->transform().position();
  ASSERT_GT(head.z, 2.0f) << "the posed figure rode along";

  figure.ragdoll->SetRagdoll(true);
  // Read before any further step: the parts must take on the carrier's speed in the switch itself,
  // though as kinematic parts they were only carried by their parent's transform.
  for (const Rigidbody* rb : figure.parts)
    EXPECT_NEAR(glm::length(rb->velocity() - Vector3(0.0f, 0.0f, 6.0f)), 0.0f, 0.05f) << rb->name();
  Step();
  EXPECT_GT(figure.parts[1]->transform().position().z, head.z + 0.1f) << "it flies on as it falls";
}

// One run of a thrown figure, as the bytes of every part's pose.
std::vector<float> ThrowAndRecord() {
  // Each run has its own runtime and world, so no state can pass from one to the next. The world
  // is declared second and is therefore destroyed before the runtime it refers to.
  Runtime runtime;
  PhysicsWorld world(runtime);
  GameObject* ground = runtime.CreateGameObject("Ground");
  ground->transform().SetPosition(Vector3(0.0f, -0.5f, 0.0f));
  ground->AddComponent<BoxCollider>()->SetSize(Vector3(40.0f, 1.0f, 40.0f));
  Figure f = BuildFigure(runtime, Vector3(0.0f, 1.0f, 0.0f));
  world.PhysicsStep(kDt);
  f.ragdoll->SetRagdoll(true);
  // The blast is a little off centre in x, which makes the figure tumble unevenly and gives a
  // harder comparison than a symmetric fall.
  f.ragdoll->AddExplosionForce(3000.0f, Vector3(0.3f, 1.5f, -1.0f), 10.0f);
  std::vector<float> out;
  for (int i = 0; i < 150; ++i) {
    world.PhysicsStep(kDt);
    // Keeps every tenth step, i = 9, 19 and so on to 149: 15 samples of 6 parts with 7 floats
    // each, 630 values in all.
    if (i % 10 != 9) continue;
    for (const Rigidbody* rb : f.parts) {
      const Vector3 p = rb->transform().position();
      const Quaternion q = rb->transform().rotation();
      out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
  }
  return out;
}

TEST(RagdollDeterminismTest, TheSameThrowFallsTheSameWayBitForBit) {
  const std::vector<float> first = ThrowAndRecord();
  const std::vector<float> second = ThrowAndRecord();
  ASSERT_EQ(first.size(), second.size());
  ASSERT_FALSE(first.empty());
  // Comparing bytes is stricter than comparing floats, as it also tells 0.0 from -0.0. The size
  // check above keeps the comparison within both buffers.
  EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
}

// Much the same figure as the one built in code, with other shapes: a sphere for the head,
// capsules and ball joints for the arms. The parts sit one level deeper, under a plain object, so
// the ragdoll has to search below its direct children. Only the body is marked kinematic.
constexpr const char* kAuthoredFigure = R"({
  "format": 1,
  "objects": [{
    "name": "Rider",
    "position": [0, 0.5, 0],
    "components": [{"type": "Ragdoll"}],
    "children": [{
      "name": "root",
      "children": [
        {"id": "body", "name": "Body", "position": [0, 1.2, 0], "components": [
          {"type": "BoxCollider", "size": [0.4, 0.6, 0.25]},
          {"type": "Rigidbody", "mass": 10, "isKinematic": true}]},
        {"name": "Head", "position": [0, 1.65, 0], "components": [
          {"type": "SphereCollider", "radius": 0.13},
          {"type": "Rigidbody", "mass": 2},
          {"type": "CharacterJoint", "connectedBody": {"ref": "body"}, "anchor": [0, -0.15, 0],
           "axis": [0, 1, 0], "swingAxis": [1, 0, 0], "twistLimit": 20, "swing1Limit": 30, "swing2Limit": 30}]},
        {"name": "ArmL", "position": [-0.3, 1.2, 0], "components": [
          {"type": "CapsuleCollider", "radius": 0.06, "height": 0.5},
          {"type": "Rigidbody", "mass": 1.5},
          {"type": "BallJoint", "connectedBody": {"ref": "body"}, "anchor": [0, 0.25, 0]}]},
        {"name": "ArmR", "position": [0.3, 1.2, 0], "components": [
          {"type": "CapsuleCollider", "radius": 0.06, "height": 0.5},
          {"type": "Rigidbody", "mass": 1.5},
          {"type": "BallJoint", "connectedBody": {"ref": "body"}, "anchor": [0, 0.25, 0]}]},
        {"name": "LegL", "position": [-0.1, 0.5, 0], "components": [
          {"type": "BoxCollider", "size": [0.15, 0.8, 0.15]},
          {"type": "Rigidbody", "mass": 4},
          {"type": "HingeJoint", "connectedBody": {"ref": "body"}, "anchor": [0, 0.4, 0], "axis": [1, 0, 0],
           "useLimits": true, "limits": {"min": -80, "max": 30}}]},
        {"name": "LegR", "position": [0.1, 0.5, 0], "components": [
          {"type": "BoxCollider", "size": [0.15, 0.8, 0.15]},
          {"type": "Rigidbody", "mass": 4},
          {"type": "HingeJoint", "connectedBody": {"ref": "body"}, "anchor": [0, 0.4, 0], "axis": [1, 0, 0],
           "useLimits": true, "limits": {"min": -80, "max": 30}}]}
      ]
    }]
  }]
})";

// Uses the plain fixture, so the loaded figure is the only one in the world.
TEST_F(PhysicsTest, AnAuthoredFigureLoadsPosedAndFallsInOnePiece) {
  // The document names its components by type, so the types must be registered before it is built.
  RegisterPhysicsComponents(ComponentRegistry::Instance());
  RegisterJointComponents(ComponentRegistry::Instance());
  Ground();
  std::vector<GameObject*> roots;
  ASSERT_TRUE(SceneLoader::BuildText(kAuthoredFigure, "figure.json", nullptr, &roots));
  ASSERT_EQ(roots.size(), 1u);
  auto* ragdoll = roots[0]->GetComponent<Ragdoll>();
  ASSERT_NE(ragdoll, nullptr);
  ASSERT_EQ(ragdoll->partCount(), 6);
  // Only the body asked for this in the document; the others are kinematic because the ragdoll
  // made them so.
  for (int i = 0; i < ragdoll->partCount(); ++i) EXPECT_TRUE(ragdoll->part(i)->isKinematic());
  std::vector<Joint*> joints;
  roots[0]->GetComponentsInChildren<Joint>(joints);
  ASSERT_EQ(joints.size(), 5u);
  // The joints come in document order, head, left arm, right arm, left leg, right leg, so index 3
  // is the left hip. The cast gives null if another kind of joint is found there.
  const auto* hinge = dynamic_cast<const HingeJoint*>(joints[3]);
  ASSERT_NE(hinge, nullptr);
  EXPECT_TRUE(hinge->useLimits());
  EXPECT_FLOAT_EQ(hinge->limits().min, -80.0f);

  Step();
  ragdoll->SetRagdoll(true);
  float worst = 0.0f;
  for (int i = 0; i < 150; ++i) {
    Step();
    for (const Joint* j : joints)
      worst = std::max(worst, glm::length(j->WorldAnchor() - j->ConnectedWorldAnchor()));
  }
  EXPECT_LT(worst, 0.06f);
  // The centre of mass starts near 1.5, as the masses and heights match the figure built in code.
  EXPECT_LT(ragdoll->centerOfMass().y, 0.6f);
}

}  // namespace
}  // namespace engine::physics_test
