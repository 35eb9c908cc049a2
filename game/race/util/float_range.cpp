/*
 * Does the arithmetic on a pair of floats read as an interval, except in Random, which reads them
 * as centre and width.
 */
#include "game/race/util/float_range.h"

#include "engine/core/mathf.h"
#include "game/race/util/framework_tools.h"

namespace Race {

FloatRange& FloatRange::Init(float _left, float _right) {
  left = _left;
  right = _right;
  return *this;
}

FloatRange& FloatRange::InitHalf(float _len) {
  left = -0.5f * _len;
  right = 0.5f * _len;
  return *this;
}

FloatRange& FloatRange::Init(float _len) {
  left = -_len;
  right = _len;
  return *this;
}

float FloatRange::Lerp(float _t) const {
  return engine::Mathf::Lerp(left, right, _t);
}

float FloatRange::LerpUnclamped(float _t) const {
  return left + (right - left) * _t;
}

// For a range of 0 to 10, an input of 0.25 becomes a weight of 0.15625 and gives 1.5625.
float FloatRange::SmoomStemp(float _speed) const {
  float s = engine::Mathf::Clamp01(_speed);
  s = -2.0f * s * s * s + 3.0f * s * s;
  return right * s + left * (1.0f - s);
}

float FloatRange::InverseLerp(float _v) const {
  return engine::Mathf::InverseLerp(left, right, _v);
}

float FloatRange::Clamp(float _t) const {
  return engine::Mathf::Clamp(_t, left, right);
}

// A range of {3, 2} draws r from 0 to 2 and returns 2 to 4.
float FloatRange::Random() const {
  const float r = FrameworkTools::Random(right);
  return left + r - 0.5f * right;
}

}  // namespace Race
