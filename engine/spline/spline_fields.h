#pragma once
// The spline's values as scene documents write them: control points and samples as records, the
// up mode by name.
#include "engine/scene/fields.h"
#include "engine/spline/spline.h"

namespace engine {

/// A control point as a record {position, roll} in a road's points list.
struct SplineControlPoint {
  Vector3 position{0.0f};  ///< world position, metres
  float roll = 0.0f;       ///< bank in degrees (see SplinePoint)

  SplinePoint ToPoint() const { return {position, roll}; }
  void Fields(engine::Fields& f);
};

/// A spline sample that scenes can store (authored samples of road data). Forward and up are
/// stored apart from the rotation, since road data may replace them; right is derived on reading.
struct SplineSampleRecord : SplineSample {
  SplineSampleRecord() = default;
  SplineSampleRecord(const SplineSample& s) : SplineSample(s) {}  // NOLINT: a sample is a record

  void Fields(engine::Fields& f);
};

template <>
struct EnumInfo<SplineUpMode> {
  static EnumNames Names();
};

}  // namespace engine
