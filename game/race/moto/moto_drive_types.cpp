#include "game/race/moto/moto_drive_types.h"

using RaceGame::Moto::GroundNormalStatus;
using RaceGame::Moto::GroundNormalType;
using RaceGame::Moto::MotoDriveType;
using RaceGame::Moto::SpeedType;

engine::EnumNames engine::EnumInfo<MotoDriveType>::Names() {
  static const char* const kNames[] = {"FrontWheelDrive", "RearWheelDrive", "FullWheelDrive"};
  static const int kValues[] = {0, 1, 2};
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
