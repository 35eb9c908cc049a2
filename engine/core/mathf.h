#pragma once
// Scalar and direction helpers every game system shares, written once so every caller clamps,
// interpolates and smooths the same way.
#include "engine/core/math_types.h"

namespace engine {

class Mathf {
 public:
  static constexpr float PI = 3.14159265358979323846f;
  static constexpr float Deg2Rad = PI / 180.0f;
  static constexpr float Rad2Deg = 180.0f / PI;

  /// a when v < a, otherwise b when v > b, otherwise v (so with a > b every v >= a gives b).
  static constexpr float Clamp(float v, float a, float b) { return v < a ? a : (v > b ? b : v); }
  static constexpr int Clamp(int v, int a, int b) { return v < a ? a : (v > b ? b : v); }
  static constexpr float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }

  /// a + (b - a) * clamp(t, 0, 1).
  static constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
  /// a + (b - a) * t, t not clamped.
  static constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
  /// clamp((v - a) / (b - a), 0, 1); 0 when a equals b.
  static constexpr float InverseLerp(float a, float b, float v) {
    return a == b ? 0.0f : Clamp01((v - a) / (b - a));
  }

  /// Critically damped move of `current` toward `target` over one step of `deltaTime` seconds.
  /// `velocity` (units per second) carries over between calls and is updated. `smoothTime` is
  /// roughly the time to reach the target (at least 0.0001). Never passes the target: when a
  /// step would, the result is the target and the velocity becomes 0.
  static float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime);
  /// As above with the current step length (Time::DeltaTime()).
  static float SmoothDamp(float current, float target, float& velocity, float smoothTime);
  /// The same for a point: never passes `target` (then velocity becomes zero). A `deltaTime` of 0
  /// or less leaves everything as it is.
  static Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity,
                            float smoothTime, float deltaTime);

  /// Turns direction `a` toward `b` by the fraction clamp(t, 0, 1) of the angle between them;
  /// the length goes linearly from |a| to |b|. Opposite directions turn about an axis
  /// perpendicular to `a`; a zero vector falls back to linear interpolation.
  static Vector3 Slerp(const Vector3& a, const Vector3& b, float t);
};

}  // namespace engine
