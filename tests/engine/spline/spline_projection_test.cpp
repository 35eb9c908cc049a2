#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/spline/spline.h"
#include "engine/spline/test_roads.h"

namespace {

using engine::Spline;
using engine::SplinePoint;
using engine::SplineSample;
using engine::Vector3;
using spline_test::kPi;
using spline_test::Random;

constexpr float kCentimetre = 0.01f;

// Nearest point by brute force: a dense scan of the curve, then a fine scan around the best.
float SlowNearestFraction(const Spline& spline, const Vector3& point, float from, float to) {
  const int coarse = 20000;
  float best = from;
  float bestDistance = INFINITY;
  for (int i = 0; i <= coarse; ++i) {
    const float f = from + (to - from) * static_cast<float>(i) / coarse;
    const float d = glm::distance(spline.Position(f), point);
    if (d < bestDistance) {
      bestDistance = d;
      best = f;
    }
  }
  const float step = (to - from) / coarse;
  const float centre = best;
  for (int i = -200; i <= 200; ++i) {
    const float f =
        std::clamp(centre + step * static_cast<float>(i) / 100.0f, std::min(from, to), std::max(from, to));
    const float d = glm::distance(spline.Position(f), point);
    if (d < bestDistance) {
      bestDistance = d;
      best = f;
    }
  }
  return best;
}

TEST(SplineProjection, StraightRoadProjectsOntoTheLine) {
  const Spline spline({{{0, 0, 0}, 0}, {{0, 0, 700}, 0}, {{0, 0, 2000}, 0}}, false);
  Random random(7);
  for (int i = 0; i < 500; ++i) {
    const Vector3 point(random.Range(-20, 20), random.Range(-5, 5), random.Range(-50, 2050));
    const SplineSample s = spline.Project(point);
    const float z = std::clamp(point.z, 0.0f, 2000.0f);
    ASSERT_LE(glm::distance(s.position, Vector3(0, 0, z)), kCentimetre) << "point " << i;
    ASSERT_NEAR(s.fraction, z / 2000.0f, kCentimetre / 2000.0f) << "point " << i;
  }
}

TEST(SplineProjection, CircleProjectsOntoTheNearestPointOfTheCircle) {
  const float radius = 300.0f;  // about 1.9 km of road
  const Spline spline(spline_test::CirclePoints(radius, 96), true);
  Random random(11);
  for (int i = 0; i < 500; ++i) {
    const float angle = random.Range(0.0f, 2.0f * kPi);
    const float offset = random.Range(-15.0f, 15.0f);
    const Vector3 point((radius + offset) * std::cos(angle), random.Range(-3, 3),
                        (radius + offset) * std::sin(angle));
    const Vector3 nearest(radius * std::cos(angle), 0.0f, radius * std::sin(angle));
    const SplineSample s = spline.Project(point);
    ASSERT_LE(glm::distance(s.position, nearest), kCentimetre) << "point " << i;
    ASSERT_NEAR(s.fraction, angle / (2.0f * kPi), kCentimetre / spline.Length()) << "point " << i;
    // The sample is the frame at that fraction.
    ASSERT_LE(glm::distance(spline.Position(s.fraction), s.position), 1e-3f);
  }
}

TEST(SplineProjection, HillyRoadMatchesBruteForce) {
  const Spline spline(spline_test::HillyLoopPoints(), true);
  Random random(3);
  for (int i = 0; i < 30; ++i) {
    const SplineSample on = spline.Evaluate(random.Range(0.0f, 1.0f));
    const Vector3 point =
        on.position + on.right * random.Range(-12.0f, 12.0f) + on.up * random.Range(-1.0f, 4.0f);
    const SplineSample s = spline.Project(point);
    const float expected = SlowNearestFraction(spline, point, 0.0f, 1.0f);
    ASSERT_LE(glm::distance(s.position, spline.Position(expected)), kCentimetre) << "point " << i;
    // At the nearest point the offset is square to the road.
    ASSERT_NEAR(glm::dot(point - s.position, s.forward), 0.0f, 2e-3f) << "point " << i;
  }
}

TEST(SplineProjection, WindowKeepsTheAnswerInsideIt) {
  const Spline spline({{{0, 0, 0}, 0}, {{0, 0, 1000}, 0}}, false);
  const Vector3 besideEightTenths(3, 0, 800);
  EXPECT_NEAR(spline.Project(besideEightTenths).fraction, 0.8f, 1e-5f);
  EXPECT_NEAR(spline.Project(besideEightTenths, 0.4f, 0.6f).fraction, 0.6f, 1e-5f);
  EXPECT_NEAR(spline.Project(besideEightTenths, 0.6f, 0.4f).fraction, 0.6f, 1e-5f);  // either order
  EXPECT_NEAR(spline.Project({3, 0, 500}, 0.4f, 0.6f).fraction, 0.5f, 1e-5f);
  EXPECT_NEAR(spline.Project({3, 0, 100}, 0.4f, 0.6f).fraction, 0.4f, 1e-5f);
  // An open road clamps the window to its ends.
  EXPECT_NEAR(spline.Project({3, 0, -40}, -0.5f, 0.1f).fraction, 0.0f, 1e-6f);
  EXPECT_NEAR(spline.Project({3, 0, 1040}, 0.9f, 1.5f).fraction, 1.0f, 1e-6f);
  // A window of no width answers its one point.
  EXPECT_NEAR(spline.Project({3, 0, 100}, 0.25f, 0.25f).fraction, 0.25f, 1e-5f);
}

TEST(SplineProjection, WindowMatchesBruteForceInsideTheWindow) {
  const Spline spline(spline_test::HillyLoopPoints(), true);
  Random random(5);
  for (int i = 0; i < 25; ++i) {
    const float from = random.Range(0.05f, 0.85f);
    const float to = from + random.Range(0.005f, 0.1f);
    // Riders near the road, some beside it outside the window.
    const SplineSample on = spline.Evaluate(random.Range(from - 0.05f, to + 0.05f));
    const Vector3 point =
        on.position + on.right * random.Range(-15.0f, 15.0f) + on.up * random.Range(0.0f, 3.0f);
    const SplineSample s = spline.Project(point, from, to);
    const float expected = SlowNearestFraction(spline, point, from, to);
    ASSERT_LE(glm::distance(s.position, spline.Position(expected)), kCentimetre) << "window " << i;
    ASSERT_GE(s.fraction, from - 1e-6f);
    ASSERT_LE(s.fraction, to + 1e-6f);
  }
  // Far from the road every nearby point is about as near; the distance is still the least.
  for (int i = 0; i < 10; ++i) {
    const float from = random.Range(0.0f, 0.9f);
    const float to = from + random.Range(0.005f, 0.1f);
    const Vector3 point(random.Range(-350, 350), random.Range(-10, 30), random.Range(-350, 350));
    const SplineSample s = spline.Project(point, from, to);
    const float expected = SlowNearestFraction(spline, point, from, to);
    ASSERT_LE(glm::distance(s.position, point), glm::distance(spline.Position(expected), point) + 1e-4f);
  }
}

TEST(SplineProjection, WindowRunsThroughTheEndOfAClosedRoad) {
  const Spline spline(spline_test::CirclePoints(300.0f, 96), true);
  const auto beside = [&](float fraction) {
    const SplineSample s = spline.Evaluate(fraction);
    return s.position + s.right * 2.0f + s.up * 0.5f;
  };
  // Just past the start, seen from just before the end: either way of writing the window.
  EXPECT_NEAR(spline.Project(beside(0.02f), 0.95f, 1.05f).fraction, 0.02f, 1e-5f);
  EXPECT_NEAR(spline.Project(beside(0.02f), 0.95f, 0.05f).fraction, 0.02f, 1e-5f);
  EXPECT_NEAR(spline.Project(beside(0.02f), -0.05f, 0.05f).fraction, 0.02f, 1e-5f);
  EXPECT_NEAR(spline.Project(beside(0.97f), 0.95f, 1.05f).fraction, 0.97f, 1e-5f);
  EXPECT_NEAR(spline.Project(beside(0.97f), 1.95f, 2.05f).fraction, 0.97f, 1e-5f);
  // Outside the window the nearer end of the window answers.
  EXPECT_NEAR(spline.Project(beside(0.4f), 0.95f, 1.05f).fraction, 0.05f, 1e-5f);
  EXPECT_NEAR(spline.Project(beside(0.6f), 0.95f, 1.05f).fraction, 0.95f, 1e-5f);
  EXPECT_NEAR(spline.Project(beside(0.02f), 0.9f, 0.98f).fraction, 0.98f, 1e-5f);
  // A whole lap or more is the whole road.
  EXPECT_NEAR(spline.Project(beside(0.6f), 0.2f, 1.2f).fraction, 0.6f, 1e-5f);
  EXPECT_NEAR(spline.Project(beside(0.6f), 0.0f, 1.0f).fraction, 0.6f, 1e-5f);
}

TEST(SplineProjection, NarrowWindowTracksARiderAcrossTheStart) {
  // A rider moving 0.5 m per step round a loop, projected each step within a window around the
  // last answer, never loses the road, across the start included.
  const Spline spline(spline_test::HillyLoopPoints(), true);
  float progress = 0.95f;
  const float step = 0.5f / spline.Length();
  for (int i = 0; i < 800; ++i) {
    const float truth = spline.WrapFraction(0.95f + step * static_cast<float>(i + 1));
    const SplineSample on = spline.Evaluate(truth);
    const Vector3 rider = on.position + on.right * 3.0f;
    progress = spline.Project(rider, progress - 0.02f, progress + 0.02f).fraction;
    ASSERT_LE(glm::distance(spline.Position(progress), on.position), kCentimetre) << "step " << i;
  }
  EXPECT_LT(progress, 0.2f);
}

TEST(SplineProjection, BadInputStaysOnTheRoad) {
  const Spline spline({{{0, 0, 0}, 0}, {{0, 0, 100}, 0}}, false);
  const SplineSample s = spline.Project({NAN, 0, 0}, 0.3f, 0.5f);
  EXPECT_NEAR(s.fraction, 0.3f, 1e-6f);
  EXPECT_TRUE(std::isfinite(s.position.z));
  EXPECT_NEAR(spline.Project({0, 0, 50}, NAN, 1.0f).fraction, 0.5f, 1e-5f);
  const Spline loop(spline_test::CirclePoints(100.0f, 32), true);
  EXPECT_NEAR(loop.Project(loop.Position(0.3f), -INFINITY, INFINITY).fraction, 0.3f, 1e-5f);
}

}  // namespace
