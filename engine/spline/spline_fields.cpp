/*
 * Lists the named fields of control points and samples, and pairs the up modes with their names.
 */
#include "engine/spline/spline_fields.h"

#include <cmath>

namespace engine {

void SplineControlPoint::Fields(engine::Fields& f) {
  f.Field("position", position);
  f.Field("roll", roll);
}

void SplineSampleRecord::Fields(engine::Fields& f) {
  f.Field("position", position);
  f.Field("forward", forward);
  f.Field("up", up);
  f.Field("rotation", rotation);
  f.Field("fraction", fraction);
  if (f.IsReading()) {
    const Vector3 r = glm::cross(up, forward);
    const float len = glm::length(r);
    // Parallel or zero vectors give a length near 0 and NaN fails the comparison, so both fall
    // back to axis::Right. Up (0,1,0) with forward (0,0,1) gives (1,0,0).
    right = len > 1e-6f && std::isfinite(len) ? r / len : axis::Right;
  }
}

EnumNames EnumInfo<SplineUpMode>::Names() {
  static const char* const kNames[] = {"WorldUp", "Minimising"};
  static const int kValues[] = {static_cast<int>(SplineUpMode::WorldUp),
                                static_cast<int>(SplineUpMode::Minimising)};
  // Names and values pair by index, so both arrays and the count must change together.
  return {kNames, kValues, 2};
}

}  // namespace engine
