// The steer helper's heading: the y of the full Euler angles, read alone. It must be the very same
// float as the full conversion gives, or a race would ride differently, so the comparison is bit
// for bit over rotations of every kind: level, climbing, banked, upside down, straight up and down,
// just short of straight up, headings either side of 0 and 360, and quaternions a little off unit.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/math_types.h"
#include "game/race/moto/moto_drive_types.h"

namespace RaceGame::Moto::test {
namespace {

using engine::Quaternion;
using engine::Vector3;

std::uint32_t Bits(float v) {
  return std::bit_cast<std::uint32_t>(v);
}

void ExpectSameHeading(const Quaternion& q) {
  const float full = engine::ToEulerDegrees(q).y;
  const float alone = HeadingDegrees(q);
  EXPECT_EQ(Bits(alone), Bits(full)) << "q = (" << q.w << ", " << q.x << ", " << q.y << ", " << q.z
                                     << "): heading " << alone << ", full conversion " << full;
}

TEST(DriveHeading, MatchesTheFullConversionOverAGridOfEulerAngles) {
  const std::vector<float> pitches = {-90.0f, -89.995f, -89.0f, -60.0f, -30.0f,  -0.001f, 0.0f,
                                      0.001f, 15.0f,    45.0f,  89.0f,  89.995f, 90.0f};
  const std::vector<float> rolls = {-180.0f, -90.0f, -12.5f, 0.0f, 7.0f, 90.0f, 179.0f};
  int checked = 0;
  for (float yaw = -360.0f; yaw <= 360.0f; yaw += 7.5f) {
    for (float pitch : pitches) {
      for (float roll : rolls) {
        ExpectSameHeading(engine::EulerDegrees(Vector3(pitch, yaw, roll)));
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 8000);
}

TEST(DriveHeading, MatchesTheFullConversionNearTheWrapAndTheVertical) {
  // Headings a hair either side of 0 / 360, where the wrap decides, and forwards a hair either
  // side of the near-vertical switch to the right axis.
  std::vector<Quaternion> table;
  for (float yaw : {-1e-4f, -1e-6f, 0.0f, 1e-6f, 359.9999f, 360.0f, 180.0f, -180.0f})
    table.push_back(glm::angleAxis(glm::radians(yaw), Vector3(0.0f, 1.0f, 0.0f)));
  for (float pitch : {89.18f, 89.19f, 89.2f, 89.21f, -89.19f, -89.2f})
    for (float yaw : {0.0f, 33.0f, 200.0f}) table.push_back(engine::EulerDegrees(Vector3(pitch, yaw, 0.0f)));
  for (const Quaternion& q : table) ExpectSameHeading(q);
}

TEST(DriveHeading, MatchesTheFullConversionForTiltedAxesAndOffUnitQuaternions) {
  // Rotations about axes all round the sphere, some scaled off unit length as a pose read back
  // from the physics can be by a few ulps.
  for (int i = 0; i < 400; ++i) {
    const float a = 0.37f * static_cast<float>(i);
    const Vector3 axis = glm::normalize(Vector3(std::sin(a), std::cos(1.7f * a), std::sin(2.3f * a) + 0.1f));
    const float angle = 0.05f * static_cast<float>(i) - 10.0f;
    const Quaternion q = glm::angleAxis(angle, axis);
    ExpectSameHeading(q);
    ExpectSameHeading(q * (1.0f + 1e-6f * static_cast<float>(i % 7 - 3)));
  }
}

TEST(DriveHeading, IsTheHeadingOfAPlainTurn) {
  // The meaning, not only the sameness: a turn of yaw degrees about up reads as yaw in [0, 360).
  EXPECT_NEAR(HeadingDegrees(engine::EulerDegrees(Vector3(0.0f, 30.0f, 0.0f))), 30.0f, 1e-3f);
  EXPECT_NEAR(HeadingDegrees(engine::EulerDegrees(Vector3(0.0f, -30.0f, 0.0f))), 330.0f, 1e-3f);
  EXPECT_NEAR(HeadingDegrees(engine::EulerDegrees(Vector3(20.0f, 100.0f, 40.0f))), 100.0f, 1e-3f);
  EXPECT_EQ(HeadingDegrees(Quaternion(1.0f, 0.0f, 0.0f, 0.0f)), 0.0f);
}

}  // namespace
}  // namespace RaceGame::Moto::test
