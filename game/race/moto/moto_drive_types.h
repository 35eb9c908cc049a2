#pragma once
// The drive model's small vocabularies: which wheels pull, when and from where the ground normal is
// read, and the unit speeds are shown in. Scenes write them by name.
#include "engine/core/math_types.h"
#include "engine/scene/fields.h"

namespace RaceGame::Moto {

/// Which wheels get motor torque.
enum class MotoDriveType : int { FrontWheelDrive = 0, RearWheelDrive = 1, FullWheelDrive = 2 };

/// When the ground normal is refreshed: every step, or only while a wheel is grounded.
enum class GroundNormalStatus : int { Always = 0, OnlyGrounded = 1 };

/// Where the ground normal comes from: the road marker's up, the follower's last sample's up, or
/// left as something else set it.
enum class GroundNormalType : int { SampleRotation = 0, SampleUp = 1, Setting = 2 };

/// Unit of the displayed speed and of the speed cap.
enum class SpeedType : int { MPH = 0, KPH = 1 };

/// The heading of a rotation, degrees in [0, 360): bit for bit the y of engine::ToEulerDegrees(q),
/// worked out without the other two angles (the steer helper reads only this one every step).
float HeadingDegrees(const engine::Quaternion& q);

}  // namespace RaceGame::Moto

template <>
struct engine::EnumInfo<RaceGame::Moto::MotoDriveType> {
  static EnumNames Names();
};
template <>
struct engine::EnumInfo<RaceGame::Moto::GroundNormalStatus> {
  static EnumNames Names();
};
template <>
struct engine::EnumInfo<RaceGame::Moto::GroundNormalType> {
  static EnumNames Names();
};
template <>
struct engine::EnumInfo<RaceGame::Moto::SpeedType> {
  static EnumNames Names();
};
