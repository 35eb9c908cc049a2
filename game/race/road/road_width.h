#pragma once
// RoadWidth: the drivable width of the road, stretch by stretch. The player's control reads it at
// its own distance along the road every physics step.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/scene/fields.h"

namespace engine {
class SplineComputer;
}

namespace RaceGame::Road {

/// Kept with each stretch; the look-up treats every stretch as one constant width.
enum class RoadWidthType : int { Confirm = 0, Lerp = 1 };

/// One stretch of constant width.
struct RoadWidthNode {
  float from = 0.0f;      ///< start, fraction of `spline`
  float to = 0.0f;        ///< end, fraction of `spline`
  float from_dis = 0.0f;  ///< start, metres along the road
  float to_dis = 0.0f;    ///< end, metres along the road
  float width = 0.0f;     ///< full drivable width, metres
  RoadWidthType type = RoadWidthType::Confirm;
  float length = 0.0f;  ///< length of `spline` when the distances were worked out, metres
  engine::Ref<engine::SplineComputer> spline;  ///< the road `from` and `to` refer to

  void Fields(engine::Fields& f);
};

class RoadWidth final : public engine::Component {
 public:
  /// Width where no stretch holds the distance, metres.
  static constexpr float kDefaultWidth = 12.0f;

  /// The stretches, in authoring order.
  std::vector<RoadWidthNode> data;

  /// Width of the first stretch with from_dis <= distance < to_dis; kDefaultWidth when none.
  float GetWidth(float distance) const;
  /// Re-expresses every stretch on `_path` (the race's road) so its distances are distances along
  /// it. Nothing happens when `_path` is the spline of the first stretch. An empty list has
  /// nothing to remap (the width is kDefaultWidth everywhere).
  void RemapSpline(engine::SplineComputer* _path);

  void Fields(engine::Fields& f);
};

}  // namespace RaceGame::Road

template <>
struct engine::EnumInfo<RaceGame::Road::RoadWidthType> {
  static EnumNames Names();
};
