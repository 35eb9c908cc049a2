/*
 * Turns a fraction of a spline road into a world pose for an obstacle. UpdateByPositioner copies a
 * tool's placement into the obstacle's fields and hands over to UpdateBySample, which evaluates
 * the road, keeps the sample and moves the transform. The rest lists stored fields and pairs enum
 * names with their values.
 */
#include "game/race/trigger/obstacle.h"

#include "engine/core/transform.h"
#include "engine/spline/spline_computer.h"

namespace RaceGame::Obstacle {

void ObstacleItem::UpdateBySample(float _percent) {
  engine::SplineComputer* road = spline.Get();
  if (road == nullptr) return;
  sample = road->spline().Evaluate(_percent);
  // Where the road faces +X, an offset of (0, 0, 2) lands 2 m along +X in Local but 2 m along +Z
  // in World; the turn below follows the road in both modes.
  const engine::Vector3 position =
      offsetType == OffsetType::Local ? sample.position + sample.rotation * offset : sample.position + offset;
  transform().SetPositionAndRotation(position, sample.rotation * engine::EulerDegrees(offset_rotate));
}

void ObstacleItem::UpdateByPositioner(const SplinePositionerPose& positioner) {
  offsetType = OffsetType::Local;
  spline = positioner.spline;
  percent = positioner.position;
  // Modifiers applied to a neutral sample (origin, facing +Z, up +Y) leave exactly themselves.
  offset = positioner.offset;
  offset_rotate = positioner.rotationOffset;
  UpdateBySample(percent);
}

void ObstacleItem::Fields(engine::Fields& f) {
  f.Field("spline", spline);
  f.Record("sample", sample);
  f.Field("offset", offset);
  f.Field("offset_rotate", offset_rotate);
  f.Field("isUpdate", isUpdate);
  f.Field("percent", percent);
  f.Enum("offsetType", offsetType);
}

void ObstacleManager::Fields(engine::Fields& f) {
  f.Field("spline", spline);
  f.List("obstacles", obstacles);
}

}  // namespace RaceGame::Obstacle

engine::EnumNames engine::EnumInfo<RaceGame::Obstacle::OffsetType>::Names() {
  static const char* const names[] = {"Local", "World"};
  static const int values[] = {0, 1};
  return {names, values, 2};
}

engine::EnumNames engine::EnumInfo<RaceGame::Obstacle::ToggleVector3Group>::Names() {
  // Names and values pair up by index, and the count returned has to match both arrays. 14 is 2 +
  // 4 + 8, so "all" has the bits of the three axes.
  static const char* const names[] = {"x", "y", "z", "all"};
  static const int values[] = {2, 4, 8, 14};
  return {names, values, 4};
}
