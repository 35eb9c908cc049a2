#pragma once
// ResetPoints: the authored places where a fallen rider re-enters the road.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math_types.h"
#include "engine/scene/fields.h"

namespace RaceGame::Road {

/// One re-entry point.
struct ResetPoint {
  float percent = 0.0f;            ///< where it lies along the road, fraction
  float hor = 0.0f;                ///< sideways offset from the centre line, metres
  float ver = 0.0f;                ///< height above `position` along the point's own up, metres
  engine::Vector3 position{0.0f};  ///< world position
  engine::Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};  ///< world orientation

  void Fields(engine::Fields& f);
};

class ResetPoints final : public engine::Component {
 public:
  std::vector<ResetPoint> points;  ///< in ascending percent

  /// The last point in list order whose percent is strictly below `_percent`; nullptr when there
  /// is none (the rider is then reset by distance instead). Valid until `points` changes.
  const ResetPoint* GetNearPoint(float _percent) const;

  void Fields(engine::Fields& f);
};

}  // namespace RaceGame::Road
