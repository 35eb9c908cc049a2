#pragma once
// Obstacle placement along the road: an ObstacleItem sits at a fraction of the road with an
// offset and a turn relative to the road there; ObstacleManager groups a level's obstacles.
// Obstacles themselves are static colliders tagged "Obstacle" (the motorbike's own collision
// handling reacts to them); the race reads none of this, it is kept for authoring.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math_types.h"
#include "engine/core/object.h"
#include "engine/scene/fields.h"
#include "engine/spline/spline_fields.h"

namespace engine {
class SplineComputer;
}

namespace RaceGame::Obstacle {

/// How an obstacle's offset is applied.
enum class OffsetType : int {
  Local = 0,  ///< turned with the road
  World = 1,  ///< along the world axes
};

/// Axis-selection flags kept with the obstacle types.
enum class ToggleVector3Group : int { x = 2, y = 4, z = 8, all = 14 };

/// Where a spline positioner of an authoring tool puts an object: the road, the fraction, and its
/// offset and rotation modifiers (as they act on a neutral sample at the origin facing +Z).
struct SplinePositionerPose {
  engine::SplineComputer* spline = nullptr;
  float position = 0.0f;                 ///< fraction of the road
  engine::Vector3 offset{0.0f};          ///< metres, in the road's frame
  engine::Vector3 rotationOffset{0.0f};  ///< Euler degrees
};

class ObstacleItem final : public engine::Component {
 public:
  engine::Ref<engine::SplineComputer> spline;  ///< the road it stands on
  engine::SplineSampleRecord sample;           ///< the road sample last evaluated
  engine::Vector3 offset{0.0f};                ///< position offset from the sample, metres
  engine::Vector3 offset_rotate{0.0f};         ///< turn from the road's rotation, Euler degrees
  bool isUpdate = false;                       ///< authoring flag
  float percent = 0.0f;                        ///< fraction of the road's length
  OffsetType offsetType = OffsetType::Local;

  /// Places the object at fraction `_percent` of the road with its offset and turn. Without a
  /// road nothing moves.
  void UpdateBySample(float _percent);
  /// Takes over a positioner's placement (as Local), then UpdateBySample(percent).
  void UpdateByPositioner(const SplinePositionerPose& positioner);

  void Fields(engine::Fields& f);
};

class ObstacleManager final : public engine::Component {
 public:
  engine::Ref<engine::SplineComputer> spline;
  std::vector<engine::Ref<ObstacleItem>> obstacles;

  void Fields(engine::Fields& f);
};

}  // namespace RaceGame::Obstacle

template <>
struct engine::EnumInfo<RaceGame::Obstacle::OffsetType> {
  static EnumNames Names();
};
template <>
struct engine::EnumInfo<RaceGame::Obstacle::ToggleVector3Group> {
  static EnumNames Names();
};
