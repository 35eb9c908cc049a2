// The follow rig: targets and their bodies, automatic targeting of the player, who steps the rig,
// and the shared smoothing and angle maths.
#include "engine/render/follow_rig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace engine {
namespace {

/// Records each follow step and the target it saw.
class ProbeRig final : public FollowRig {
 public:
  // Filled together with targets, so the same index in both belongs to the same follow step.
  std::vector<float> steps;
  std::vector<Transform*> targets;

 protected:
  void FollowTarget(float dt) override {
    steps.push_back(dt);
    targets.push_back(Target());
  }
};

class FollowRigTest : public ::testing::Test {
 protected:
  Runtime runtime;
  // Declared after runtime, which it is built on, so it is also destroyed before it.
  PhysicsWorld world{runtime};

  ProbeRig* Rig() { return runtime.CreateGameObject("Rig")->AddComponent<ProbeRig>(); }
  GameObject* Tagged(const char* name, const char* tag) {
    GameObject* go = runtime.CreateGameObject(name);
    go->set_tag(tag);
    return go;
  }
};

TEST_F(FollowRigTest, SetTargetTakesTheBodyOnTheTargetObject) {
  ProbeRig* rig = Rig();
  GameObject* bike = runtime.CreateGameObject("Bike");
  Rigidbody* body = bike->AddComponent<Rigidbody>();
  bike->AddComponent<SphereCollider>();
  GameObject* marker = runtime.CreateGameObject("Marker");

  rig->SetTarget(&bike->transform());
  EXPECT_EQ(rig->Target(), &bike->transform());
  EXPECT_EQ(rig->targetRigidbody.Get(), body);

  rig->SetTarget(&marker->transform());
  EXPECT_EQ(rig->Target(), &marker->transform());
  EXPECT_EQ(rig->targetRigidbody.Get(), nullptr) << "a target without a body leaves none behind";

  // A null target is allowed and clears the old one. With no body left to ask, the speed reads as
  // zero.
  rig->SetTarget(nullptr);
  EXPECT_EQ(rig->Target(), nullptr);
  EXPECT_FLOAT_EQ(rig->TargetSpeed(), 0.0f);
}

TEST_F(FollowRigTest, TargetSpeedIsTheBodysSpeed) {
  ProbeRig* rig = Rig();
  GameObject* bike = runtime.CreateGameObject("Bike");
  Rigidbody* body = bike->AddComponent<Rigidbody>();
  bike->AddComponent<SphereCollider>();
  body->SetUseGravity(false);
  // No frame is run in this test, so the rig reads the velocity as set here: the square root of 9
  // + 16 is 5.
  body->SetVelocity(Vector3(3.0f, 0.0f, 4.0f));
  rig->SetTarget(&bike->transform());
  EXPECT_NEAR(rig->TargetSpeed(), 5.0f, 1e-4f);
  EXPECT_NEAR(rig->TargetVelocity().z, 4.0f, 1e-4f);
}

TEST_F(FollowRigTest, AutomaticTargetingTakesThePlayerWhenTheTargetIsGoneOrInactive) {
  ProbeRig* rig = Rig();
  rig->autoTargetPlayer = true;
  // Created before the players but not tagged as one, so taking simply the first object would fail
  // the check below.
  Tagged("Rival", "Untagged");
  GameObject* first = Tagged("PlayerA", "Player");
  GameObject* second = Tagged("PlayerB", "Player");

  rig->Logic(0.02f);
  ASSERT_EQ(rig->targets.size(), 1u);
  EXPECT_EQ(rig->targets[0], &first->transform()) << "the target is in place before the follow step";

  first->SetActive(false);
  rig->Logic(0.02f);
  EXPECT_EQ(rig->Target(), &second->transform()) << "an inactive target is replaced";

  // The rig still points at PlayerB at this moment. PlayerA is switched back on before the next
  // step so that there is a player to fall back to.
  runtime.DestroyImmediate(second);
  first->SetActive(true);
  rig->Logic(0.02f);
  EXPECT_EQ(rig->Target(), &first->transform()) << "a destroyed target reads as missing";
  EXPECT_EQ(rig->steps, (std::vector<float>{0.02f, 0.02f, 0.02f}));
}

TEST_F(FollowRigTest, WithoutAutomaticTargetingAMissingTargetStaysMissing) {
  ProbeRig* rig = Rig();
  Tagged("Player", "Player");
  rig->Logic(0.02f);
  rig->SetTarget(nullptr);
  rig->Logic(0.02f);
  EXPECT_EQ(rig->targets, (std::vector<Transform*>{nullptr, nullptr}));
  EXPECT_EQ(rig->steps.size(), 2u) << "the follow step still runs and decides itself";
}

TEST_F(FollowRigTest, AnInactiveTargetIsKeptWhenAutomaticTargetingIsOff) {
  ProbeRig* rig = Rig();
  GameObject* player = Tagged("Player", "Player");
  // An active player the rig could switch to. Without it the target would stay the same even if
  // automatic targeting were running.
  GameObject* other = Tagged("Other", "Player");
  rig->SetTarget(&player->transform());
  player->SetActive(false);
  rig->Logic(0.02f);
  EXPECT_EQ(rig->Target(), &player->transform());
  (void)other;
}

TEST_F(FollowRigTest, TheRigStepsItselfOnlyWhenAskedTo) {
  struct Case {
    FollowRigUpdate mode;
    std::size_t steps;  // over 6 frames of 1/60 s
    float dt;
  };
  // Six frames of 1/60 s hold five whole physics steps of 0.02 s.
  for (const Case& c :
       {Case{FollowRigUpdate::Manual, 0u, 0.0f}, Case{FollowRigUpdate::FixedUpdate, 5u, 0.02f},
        Case{FollowRigUpdate::LateUpdate, 6u, 1.0f / 60.0f}}) {
    // A Runtime of its own for each case keeps rigs and elapsed time of one mode out of the next.
    Runtime rt;
    ProbeRig* rig = rt.CreateGameObject("Rig")->AddComponent<ProbeRig>();
    rig->updateMode = c.mode;
    rt.RunFrames(6);
    ASSERT_EQ(rig->steps.size(), c.steps) << static_cast<int>(c.mode);
    // The fixed mode passes the physics step and the late mode the frame time, so dt tells which
    // loop called the rig as well as the count does.
    for (float dt : rig->steps) EXPECT_NEAR(dt, c.dt, 1e-6f);
  }
}

TEST_F(FollowRigTest, StartTakesThePlayerOrTheAuthoredTargetsBody) {
  GameObject* bike = Tagged("Bike", "Player");
  Rigidbody* body = bike->AddComponent<Rigidbody>();
  bike->AddComponent<SphereCollider>();

  ProbeRig* automatic = Rig();
  automatic->autoTargetPlayer = true;
  ProbeRig* authored = Rig();
  // Writes the field directly instead of calling SetTarget, so the body can be found only by the
  // rig itself during the Tick below.
  authored->m_Target = &bike->transform();
  runtime.Tick();
  EXPECT_EQ(automatic->Target(), &bike->transform());
  EXPECT_EQ(automatic->targetRigidbody.Get(), body);
  EXPECT_EQ(authored->targetRigidbody.Get(), body);
}

TEST(FollowRigMath, AnglesAndDifferences) {
  EXPECT_NEAR(FollowRig::Angle(axis::Forward, axis::Right), 90.0f, 1e-4f);
  EXPECT_NEAR(FollowRig::Angle(axis::Forward, -axis::Forward), 180.0f, 1e-3f);
  // Same direction, different lengths: the angle must not depend on how long the vectors are.
  EXPECT_NEAR(FollowRig::Angle(Vector3(0, 0, 3), Vector3(0, 0, 0.5f)), 0.0f, 1e-3f);
  // A zero vector has no direction. The answer has to be a plain 0, not the NaN that dividing by
  // its length would give.
  EXPECT_EQ(FollowRig::Angle(Vector3(0.0f), axis::Up), 0.0f);

  struct Case {
    float from, to, delta;
  };
  // The difference is wrapped to at most half a turn either way. From 350 to 10 the raw value is
  // -340, and one full turn more gives 20. From 0 to 540 one turn less leaves 180, with the
  // positive sign.
  for (const Case& c : {Case{0, 10, 10}, Case{350, 10, 20}, Case{10, 350, -20}, Case{-170, 170, -20},
                        Case{0, 540, 180}, Case{90, 90, 0}}) {
    EXPECT_NEAR(FollowRig::DeltaAngle(c.from, c.to), c.delta, 1e-4f) << c.from << " -> " << c.to;
  }
}

TEST(FollowRigMath, NlerpTakesTheShortWayAndStaysUnit) {
  const Quaternion a = EulerDegrees(Vector3(0, 10, 0));
  const Quaternion b = -EulerDegrees(Vector3(0, 50, 0));  // the same rotation with the other sign
  // The dot product of a and b is negative here, so one of them has to be negated before blending.
  // Mixing them as they stand would give a turn of 210 degrees, the opposite of the wanted 30.
  const Quaternion half = FollowRig::Nlerp(a, b, 0.5f);
  EXPECT_NEAR(std::sqrt(glm::dot(half, half)), 1.0f, 1e-5f);
  EXPECT_NEAR(ToEulerDegrees(half).y, 30.0f, 0.5f);
  const Quaternion end = FollowRig::Nlerp(a, b, 3.0f);  // clamped
  // The absolute value is taken because q and -q are the same rotation, and the result may come
  // back with either sign.
  EXPECT_NEAR(std::abs(glm::dot(end, b)), 1.0f, 1e-5f);
  EXPECT_NEAR(std::abs(glm::dot(FollowRig::Nlerp(a, b, -1.0f), a)), 1.0f, 1e-5f);
}

}  // namespace
}  // namespace engine
