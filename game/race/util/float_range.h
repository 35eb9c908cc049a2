#pragma once
// A float interval that scene components carry as a tuning value.

namespace Race {

struct FloatRange {
  float left = 0.0f;   ///< lower end; the centre for Random()
  float right = 1.0f;  ///< upper end; the full width for Random()

  constexpr FloatRange() = default;
  constexpr FloatRange(float _left, float _right) : left(_left), right(_right) {}

  /// Sets both ends; returns the range.
  FloatRange& Init(float _left, float _right);
  /// [-_len / 2, _len / 2]; returns the range.
  FloatRange& InitHalf(float _len);
  /// [-_len, _len]; returns the range.
  FloatRange& Init(float _len);

  /// left + (right - left) * clamp(_t, 0, 1).
  float Lerp(float _t) const;
  /// left + (right - left) * _t.
  float LerpUnclamped(float _t) const;
  /// Smooth-step blend from left (at 0) to right (at 1) of clamp(_speed, 0, 1).
  float SmoomStemp(float _speed) const;
  /// Where _v lies between the ends, clamped to [0, 1]; 0 when the ends are equal.
  float InverseLerp(float _v) const;
  /// _t held inside [left, right]: below left gives left, else above right gives right.
  float Clamp(float _t) const;
  /// left read as a centre and right as a full width: a value in [left - right/2, left + right/2],
  /// both ends included, drawn from the global random stream.
  float Random() const;

  bool operator==(const FloatRange&) const = default;
};

}  // namespace Race
