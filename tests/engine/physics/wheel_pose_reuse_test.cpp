// The wheel's world pose shares the attachment point and up axis with its suspension step while
// the object has not moved: these tests hold every pose read to the pose worked out from the
// transform there and then, bit for bit, through the moves that must make it anew.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/mathf.h"

#include "physics_test_support.h"

namespace engine::physics_test {
namespace {

constexpr float kTravel = 0.3f;
constexpr float kRadius = 0.3f;

bool SameBits(const Vector3& a, const Vector3& b) {
  return std::memcmp(&a, &b, sizeof(Vector3)) == 0;
}
bool SameBits(const Quaternion& a, const Quaternion& b) {
  return std::memcmp(&a, &b, sizeof(Quaternion)) == 0;
}

class WheelPoseReuseTest : public PhysicsTest {
 protected:
  GameObject* root = nullptr;
  GameObject* strut = nullptr;
  WheelCollider* wheel = nullptr;

  // A wheel on a child object of a bodiless frame `height` above a flat floor.
  void Build(float height) {
    Object("Floor")->AddComponent<MeshCollider>()->SetSharedMesh(FlatGrid(200.0f, 40, "floor"));
    root = Object("Frame", Vector3(1.5f, height, -2.25f));
    root->transform().SetRotation(glm::angleAxis(0.3f, glm::normalize(Vector3(0.1f, 1.0f, 0.05f))));
    strut = Object("Strut", Vector3(0.4f, -0.1f, 0.7f), &root->transform());
    wheel = strut->AddComponent<WheelCollider>();
    wheel->SetRadius(kRadius);
    wheel->SetSuspensionDistance(kTravel);
    wheel->SetCenter(Vector3(0.05f, 0.02f, -0.03f));
    wheel->SetSteerAngle(17.0f);
  }

  // The pose from the transform as it is now, with `extension` metres of travel out.
  void Expect(float extension, const char* when) const {
    const Transform& t = wheel->transform();
    const Quaternion body = t.rotation();
    const Vector3 up = body * axis::Up;
    const Vector3 position = t.TransformPoint(wheel->center()) - up * extension;
    const Quaternion spinless = body * glm::angleAxis(wheel->steerAngle() * Mathf::Deg2Rad, axis::Up);
    Vector3 p;
    Quaternion q;
    wheel->GetWorldPose(p, q);
    EXPECT_TRUE(SameBits(p, position)) << when << ": " << p.x << " " << p.y << " " << p.z << " vs "
                                       << position.x << " " << position.y << " " << position.z;
    // Still: no spin, so the spin turn is the identity turn.
    EXPECT_TRUE(SameBits(q, spinless * glm::angleAxis(0.0f, axis::Right))) << when;
  }
};

TEST_F(WheelPoseReuseTest, AnAirborneWheelsPoseFollowsEveryMoveOfItsObjectOrItsParent) {
  Build(5.0f);
  Step();
  ASSERT_FALSE(wheel->isGrounded());
  ASSERT_EQ(wheel->compression(), 0.0f);
  Expect(kTravel, "after the step");
  Expect(kTravel, "asked again");

  root->transform().SetPositionAndRotation(Vector3(-3.0f, 4.0f, 7.5f),
                                           glm::angleAxis(-1.1f, glm::normalize(Vector3(0.3f, 0.8f, -0.2f))));
  Expect(kTravel, "parent moved");
  root->transform().SetLocalScale(Vector3(1.5f, 0.75f, 2.0f));
  Expect(kTravel, "parent scaled");
  strut->transform().SetLocalPosition(Vector3(-0.2f, 0.3f, 0.1f));
  Expect(kTravel, "own object moved");
  strut->transform().SetLocalRotation(glm::angleAxis(0.4f, axis::Forward));
  Expect(kTravel, "own object turned");
  wheel->SetCenter(Vector3(-0.6f, 0.25f, 0.4f));
  Expect(kTravel, "centre changed");

  // A new parent: the world pose is kept, but the pose is asked of a different tree.
  GameObject* other = Object("Other", Vector3(10.0f, 6.0f, 0.0f));
  strut->transform().SetParent(&other->transform(), false);
  Expect(kTravel, "reparented");
  other->transform().SetPosition(Vector3(11.0f, 6.5f, 0.25f));
  Expect(kTravel, "new parent moved");

  Step();
  ASSERT_FALSE(wheel->isGrounded());
  Expect(kTravel, "after another step");
}

TEST_F(WheelPoseReuseTest, AFullyCompressedWheelsPoseIsItsAttachmentPointAfterEachStepAndMove) {
  // The attachment point 0.1 m over the floor, within the radius: no travel out.
  Build(0.2f);
  root->transform().SetRotation(Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
  for (int step = 0; step < 5; ++step) {
    // The pose asked before the step (as the drive model does) and the step's ray from the same
    // point: the ray must start where the transform says even when the pose was read first.
    Expect(wheel->compression() == kTravel ? 0.0f : kTravel, "before the step");
    // Every other step the frame moves between the pose read and the step.
    if (step % 2 == 1)
      root->transform().SetPosition(Vector3(1.5f + 0.05f * static_cast<float>(step), 0.2f, -2.25f));
    Step();
    ASSERT_TRUE(wheel->isGrounded()) << step;
    ASSERT_EQ(wheel->compression(), kTravel) << step;
    WheelHit hit;
    ASSERT_TRUE(wheel->GetGroundHit(hit));
    // The ray went down from the attachment point where the frame stood at this step.
    const Vector3 top = wheel->transform().TransformPoint(wheel->center());
    EXPECT_NEAR(hit.point.x, top.x, 1e-5f) << step;
    EXPECT_NEAR(hit.point.z, top.z, 1e-5f) << step;
    Expect(0.0f, "after the step");
  }
}

}  // namespace
}  // namespace engine::physics_test
