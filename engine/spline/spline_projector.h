#pragma once
// SplineProjector: finds the nearest point of a road to a world point, within a window of the
// road's fractions. Followers keep one so a motorbike projects near its last known progress.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/scene/fields.h"
#include "engine/spline/spline.h"

namespace engine {

class SplineComputer;

class SplineProjector final : public Component {
 public:
  /// The road projected onto; empty until a scene or code sets it.
  Ref<SplineComputer> spline;

  /// True when the projector has a road to project onto.
  bool HasSpline() const { return static_cast<bool>(spline); }
  void SetSpline(SplineComputer* computer) { spline = computer; }

  /// Nearest point of the road to `point` among fractions `from`..`to` (see Spline::Project for
  /// windows on open and closed roads) into `out`, its fraction in 0..1. With no road `out` is
  /// left alone and the answer is false. Does not allocate.
  bool Project(const Vector3& point, float from, float to, SplineSample& out) const;

  void Fields(engine::Fields& f);
};

}  // namespace engine
