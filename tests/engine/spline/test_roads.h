#pragma once
// Roads with known shapes for the spline tests, and a small portable random source.
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/spline/spline.h"

namespace spline_test {

inline constexpr float kPi = 3.14159265358979f;

/// Flat loop of `count` points on a circle of `radius` round the origin at height `y`, driven
/// counter-clockwise seen from above (from +X towards +Z).
inline std::vector<engine::SplinePoint> CirclePoints(float radius, int count, float y = 0.0f) {
  std::vector<engine::SplinePoint> points;
  for (int i = 0; i < count; ++i) {
    const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(count);
    points.push_back({engine::Vector3(radius * std::cos(a), y, radius * std::sin(a)), 0.0f});
  }
  return points;
}

/// A closed road of about 2 km with bends, hills and banking, as a level might have.
inline std::vector<engine::SplinePoint> HillyLoopPoints() {
  std::vector<engine::SplinePoint> points;
  const int count = 40;
  for (int i = 0; i < count; ++i) {
    const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(count);
    const float r = 300.0f + 60.0f * std::sin(3.0f * a) + 25.0f * std::cos(7.0f * a);
    const float y = 20.0f * std::sin(2.0f * a) + 6.0f * std::sin(5.0f * a);
    points.push_back({engine::Vector3(r * std::cos(a), y, r * std::sin(a)), 12.0f * std::sin(4.0f * a)});
  }
  return points;
}

/// Deterministic numbers for test inputs (xorshift32): the same on every platform.
class Random {
 public:
  explicit Random(std::uint32_t seed) : state_(seed ? seed : 1u) {}
  /// Uniform in [lo, hi).
  float Range(float lo, float hi) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return lo + (hi - lo) * static_cast<float>(state_ >> 8) / 16777216.0f;
  }

 private:
  std::uint32_t state_;
};

}  // namespace spline_test
