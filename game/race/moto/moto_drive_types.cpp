/*
 * Supplies the name and number tables of four drive enums, and turns a rotation into a
 * compass-like heading in degrees.
 */
#include "game/race/moto/moto_drive_types.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>

using RaceGame::Moto::GroundNormalStatus;
using RaceGame::Moto::GroundNormalType;
using RaceGame::Moto::MotoDriveType;
using RaceGame::Moto::SpeedType;

engine::EnumNames engine::EnumInfo<MotoDriveType>::Names() {
  static const char* const kNames[] = {"FrontWheelDrive", "RearWheelDrive", "FullWheelDrive"};
  static const int kValues[] = {0, 1, 2};
  // Names and values pair by index and the count is written by hand, so a new entry needs both
  // arrays and the count changed together.
  return {kNames, kValues, 3};
}

engine::EnumNames engine::EnumInfo<GroundNormalStatus>::Names() {
  static const char* const kNames[] = {"Always", "OnlyGrounded"};
  static const int kValues[] = {0, 1};
  return {kNames, kValues, 2};
}

engine::EnumNames engine::EnumInfo<GroundNormalType>::Names() {
  static const char* const kNames[] = {"SampleRotation", "SampleUp", "Setting"};
  static const int kValues[] = {0, 1, 2};
  return {kNames, kValues, 3};
}

engine::EnumNames engine::EnumInfo<SpeedType>::Names() {
  static const char* const kNames[] = {"MPH", "KPH"};
  static const int kValues[] = {0, 1};
  return {kNames, kValues, 2};
}

float RaceGame::Moto::HeadingDegrees(const engine::Quaternion& q) {
  // As ToEulerDegrees: the heading from the rotated forward, or from the rotated right when the
  // forward points (nearly) straight up or down; then to degrees and into [0, 360).
  const glm::mat3 m = glm::mat3_cast(q);
  const engine::Vector3 f = m[2];
  const engine::Vector3 r = m[0];
  // Zero is along +Z and the angle grows toward +X: a forward of (1, 0, 0) gives atan2(1, 0), 90
  // degrees. Near vertical, f.x and f.z are both almost 0 and their angle would be unstable.
  const float yaw = std::abs(f.y) < 0.9999f ? std::atan2(f.x, f.z) : std::atan2(-r.z, r.x);
  float deg = glm::degrees(yaw);
  if (deg < 0.0f) deg += 360.0f;
  // Needed after the addition above: a tiny negative such as -0.000001 plus 360 rounds to exactly
  // 360 in float, which must become 0.
  if (deg >= 360.0f) deg -= 360.0f;
  return deg;
}
