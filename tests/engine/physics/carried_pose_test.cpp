// A posed figure carried along: its parts' Bullet poses wait until something reads them (the fall,
// a joint built on a part, a carried velocity asked for). Every ride here is run twice, with the
// poses waiting and with every step making them, and the two must agree to the bit.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/detail/carried_pose_wait.h"
#include "engine/physics/joint.h"
#include "engine/physics/joint_components.h"
#include "engine/physics/ragdoll.h"
#include "physics_test_support.h"

namespace engine::physics_test {
namespace {

struct Ride {
  const char* name;
  int stepsRiding = 12;             ///< posed steps before the fall
  bool readPartsEveryStep = false;  ///< part poses read (made clean) as a renderer would
  int readVelocityAt = -1;          ///< a part's carried velocity asked for at this step
  int newLocalPoseAt = -1;          ///< an arm re-posed at this step
  int jointEnabledAt = -1;          ///< the head's joint switched on (built) at this step
  bool fallAfterRead = false;       ///< velocities read right after the fall is asked for
  bool offCentreMass = false;       ///< the body's centre of mass off its object's origin
};

// Parts side by side under a root under the rider's object, carried by a moving, turning cart.
std::vector<float> RideAndFall(const Ride& ride, bool wait) {
  detail::SetCarriedPosesWait(wait);
  Runtime runtime;
  PhysicsWorld world(runtime);
  AddGround(runtime, 200.0f);

  GameObject* cart = runtime.CreateGameObject("Cart");
  cart->transform().SetPosition(Vector3(0.3f, 0.6f, -2.0f));
  cart->AddComponent<BoxCollider>()->SetSize(Vector3(1.0f, 0.2f, 2.0f));
  Rigidbody* carrier = cart->AddComponent<Rigidbody>();
  carrier->SetMass(250.0f);
  carrier->SetUseGravity(false);
  carrier->SetVelocity(Vector3(0.4f, 0.0f, 7.5f));
  carrier->SetAngularVelocity(Vector3(0.05f, 0.6f, -0.2f));

  GameObject* rider = runtime.CreateGameObject("Rider", &cart->transform());
  rider->transform().SetLocalPosition(Vector3(0.0f, 0.1f, 0.05f));
  rider->transform().SetLocalRotation(Quaternion(0.996f, 0.087f, 0.0f, 0.0f));
  GameObject* root = runtime.CreateGameObject("root", &rider->transform());
  struct PartShape {
    const char* name;
    Vector3 at;
    Vector3 size;
    float mass;
  };
  const PartShape shapes[] = {
      {"Body", {0.0f, 1.42f, 0.24f}, {0.38f, 0.55f, 0.24f}, 14.0f},
      {"Head", {0.0f, 1.83f, 0.12f}, {0.25f, 0.28f, 0.25f}, 3.0f},
      {"ArmL", {-0.26f, 1.42f, -0.12f}, {0.1f, 0.5f, 0.1f}, 2.0f},
      {"ArmR", {0.26f, 1.42f, -0.12f}, {0.1f, 0.5f, 0.1f}, 2.0f},
      {"LegL", {-0.15f, 0.88f, 0.17f}, {0.14f, 0.7f, 0.14f}, 5.0f},
      {"LegR", {0.15f, 0.88f, 0.17f}, {0.14f, 0.7f, 0.14f}, 5.0f},
  };
  std::vector<Rigidbody*> parts;
  for (const PartShape& s : shapes) {
    GameObject* go = runtime.CreateGameObject(s.name, &root->transform());
    go->transform().SetLocalPosition(s.at);
    go->AddComponent<BoxCollider>()->SetSize(s.size);
    Rigidbody* rb = go->AddComponent<Rigidbody>();
    rb->SetMass(s.mass);
    rb->SetIsKinematic(true);
    parts.push_back(rb);
  }
  parts[1]->transform().SetLocalRotation(Quaternion(0.985f, -0.17f, 0.02f, 0.0f));
  if (ride.offCentreMass) parts[0]->SetCenterOfMass(Vector3(0.01f, -0.08f, 0.03f));
  std::vector<Joint*> joints;
  for (std::size_t i = 1; i < parts.size(); ++i) {
    auto* j = parts[i]->gameObject().AddComponent<CharacterJoint>();
    j->SetConnectedBody(parts[0]);
    j->SetAnchor(Vector3(0.0f, i == 1 ? -0.14f : 0.25f, 0.0f));
    j->SetLimits(20.0f, 40.0f, 40.0f);
    joints.push_back(j);
  }
  Ragdoll* ragdoll = rider->AddComponent<Ragdoll>();
  if (ride.jointEnabledAt >= 0) joints[0]->set_enabled(false);

  std::vector<float> out;
  const auto record = [&] {
    for (const Rigidbody* rb : parts) {
      const Vector3 p = rb->transform().position();
      const Quaternion q = rb->transform().rotation();
      const Vector3 v = rb->velocity();
      const Vector3 w = rb->angularVelocity();
      out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w, v.x, v.y, v.z, w.x, w.y, w.z});
    }
  };
  for (int step = 0; step < ride.stepsRiding; ++step) {
    if (step == ride.newLocalPoseAt)
      parts[2]->transform().SetLocalRotation(Quaternion(0.94f, 0.34f, 0.0f, 0.05f));
    if (step == ride.jointEnabledAt) joints[0]->set_enabled(true);
    world.PhysicsStep(kDt);
    if (ride.readPartsEveryStep)
      for (const Rigidbody* rb : parts) (void)rb->transform().position();
    if (step == ride.readVelocityAt) {
      const Vector3 v = parts[3]->velocity();
      out.insert(out.end(), {v.x, v.y, v.z});
    }
  }
  ragdoll->SetRagdoll(true);
  if (ride.fallAfterRead) record();
  for (int step = 0; step < 25; ++step) {
    world.PhysicsStep(kDt);
    record();
  }
  detail::SetCarriedPosesWait(true);
  return out;
}

class CarriedPoseTest : public ::testing::TestWithParam<Ride> {};

TEST_P(CarriedPoseTest, AFigureFallingAfterARideMovesAsWhenEveryStepPlacedItsParts) {
  const Ride& ride = GetParam();
  const std::vector<float> waited = RideAndFall(ride, true);
  const std::vector<float> placed = RideAndFall(ride, false);
  ASSERT_FALSE(waited.empty());
  ASSERT_TRUE(SameBits(waited, placed, waited.size())) << "waiting against placed every step";
  // The figure left with the cart's speed (about 7.5 m/s forward), so the carried velocity counted
  // (after one step it has only just been parked, at rest).
  const float firstBodyVz = waited[waited.size() - 25 * 6 * 13 + 9];
  if (ride.stepsRiding > 1) {
    EXPECT_GT(firstBodyVz, 3.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(Rides, CarriedPoseTest,
                         ::testing::Values(Ride{.name = "plain"}, Ride{.name = "one_step", .stepsRiding = 1},
                                           Ride{.name = "two_steps", .stepsRiding = 2},
                                           Ride{.name = "parts_read", .readPartsEveryStep = true},
                                           Ride{.name = "velocity_read", .readVelocityAt = 6},
                                           Ride{.name = "velocity_read_last_step", .readVelocityAt = 11},
                                           Ride{.name = "arm_reposed", .newLocalPoseAt = 7},
                                           Ride{.name = "arm_reposed_last_step", .newLocalPoseAt = 11},
                                           Ride{.name = "joint_built_mid_ride", .jointEnabledAt = 5},
                                           Ride{.name = "joint_built_last_step", .jointEnabledAt = 11},
                                           Ride{.name = "read_at_fall", .fallAfterRead = true},
                                           Ride{.name = "centre_off_origin", .offCentreMass = true},
                                           Ride{.name = "everything",
                                                .stepsRiding = 30,
                                                .readPartsEveryStep = false,
                                                .readVelocityAt = 9,
                                                .newLocalPoseAt = 14,
                                                .jointEnabledAt = 20,
                                                .fallAfterRead = true,
                                                .offCentreMass = true}),
                         [](const ::testing::TestParamInfo<Ride>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace engine::physics_test
