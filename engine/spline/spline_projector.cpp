/*
 * Passes a nearest-point query on to the referenced road's spline, and answers false without
 * touching the result when no road is set.
 */
#include "engine/spline/spline_projector.h"

#include "engine/spline/spline_computer.h"

namespace engine {

bool SplineProjector::Project(const Vector3& point, float from, float to, SplineSample& out) const {
  const SplineComputer* computer = spline.Get();
  if (computer == nullptr) return false;
  out = computer->spline().Project(point, from, to);
  return true;
}

void SplineProjector::Fields(engine::Fields& f) {
  f.Field("spline", spline);
}

}  // namespace engine
