/*
 * Checks the scalar and vector helpers against values worked out by hand and against properties
 * that must hold at every step, such as never passing the target. Clamping and interpolation are
 * tested with tables; SmoothDamp is tested both for a single step and over long runs in which its
 * velocity argument carries the state from call to call. Degenerate input gets its own cases:
 * reversed or equal ends, zero and opposite vectors, and time steps of zero, below zero or NaN.
 */
#include "engine/core/mathf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/time.h"

namespace engine {
namespace {

struct ClampCase {
  float v, a, b, expected;
};

// The order of the two comparisons matters once the ends are reversed. In [5, 1] the value 0 is
// below 5 and gives 5, while 5 is not below 5 but is above 1, so it gives 1.
TEST(MathfTest, ClampTakesTheLowerEndFirst) {
  for (const ClampCase& c : std::vector<ClampCase>{{-1.0f, 0.0f, 2.0f, 0.0f},
                                                   {3.0f, 0.0f, 2.0f, 2.0f},
                                                   {1.5f, 0.0f, 2.0f, 1.5f},
                                                   // Reversed ends: below a gives a, anything >= a gives b.
                                                   {0.0f, 5.0f, 1.0f, 5.0f},
                                                   {5.0f, 5.0f, 1.0f, 1.0f},
                                                   {9.0f, 5.0f, 1.0f, 1.0f}}) {
    EXPECT_EQ(Mathf::Clamp(c.v, c.a, c.b), c.expected) << c.v << " in [" << c.a << ", " << c.b << "]";
  }
  EXPECT_EQ(Mathf::Clamp(7, 0, 3), 3);
  EXPECT_EQ(Mathf::Clamp(-7, 0, 3), 0);
}

// The last field is t after clamping, which is what InverseLerp can recover: t = 2 between -4 and
// 4 gives 4, and that maps back to 1.
struct InterpolationCase {
  float a, b, t, lerp, inverseOfLerp;
};

TEST(MathfTest, LerpClampsAndInverseLerpUndoesIt) {
  for (const InterpolationCase& c : std::vector<InterpolationCase>{{0.0f, 10.0f, 0.25f, 2.5f, 0.25f},
                                                                   {10.0f, 0.0f, 0.25f, 7.5f, 0.25f},
                                                                   {-4.0f, 4.0f, 2.0f, 4.0f, 1.0f},
                                                                   {-4.0f, 4.0f, -1.0f, -4.0f, 0.0f}}) {
    const float v = Mathf::Lerp(c.a, c.b, c.t);
    EXPECT_FLOAT_EQ(v, c.lerp);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(c.a, c.b, v), c.inverseOfLerp);
  }
  EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(0.0f, 10.0f, 1.5f), 15.0f);
  EXPECT_FLOAT_EQ(Mathf::InverseLerp(0.0f, 10.0f, 20.0f), 1.0f);
  EXPECT_FLOAT_EQ(Mathf::InverseLerp(0.0f, 10.0f, -20.0f), 0.0f);
}

// Equal ends would divide by zero, so the result is fixed at 0 even for a value far outside them.
TEST(MathfTest, InverseLerpOfEqualEndsIsZero) {
  EXPECT_EQ(Mathf::InverseLerp(3.0f, 3.0f, 3.0f), 0.0f);
  EXPECT_EQ(Mathf::InverseLerp(3.0f, 3.0f, 100.0f), 0.0f);
}

struct SmoothCase {
  float start, target, velocity, smoothTime, dt;
};

TEST(MathfTest, SmoothDampConvergesWithoutOvershoot) {
  for (const SmoothCase& c : std::vector<SmoothCase>{{0.0f, 10.0f, 0.0f, 0.5f, 0.02f},
                                                     {10.0f, -3.0f, 0.0f, 0.3f, 0.02f},
                                                     {0.0f, 1.0f, 50.0f, 0.5f, 0.02f},    // flung toward it
                                                     {0.0f, 1.0f, 0.0f, 0.1f, 1.0f},      // huge step
                                                     {2.0f, 4.0f, 0.0f, 0.0f, 0.02f}}) {  // tiny smooth time
    float current = c.start;
    float velocity = c.velocity;
    // Multiplying the remaining gap by the direction gives one check for both ways of travel: the
    // product is at most 0 until the target has been passed.
    const float dir = c.target > c.start ? 1.0f : -1.0f;
    // With 0.02 s per step this covers 10 s, many times the longest smoothing time in the table.
    // The velocity is passed by reference and must be kept between calls.
    for (int i = 0; i < 500; ++i) {
      current = Mathf::SmoothDamp(current, c.target, velocity, c.smoothTime, c.dt);
      ASSERT_LE((current - c.target) * dir, 0.0f) << "passed the target at step " << i;
      ASSERT_TRUE(std::isfinite(current) && std::isfinite(velocity));
    }
    EXPECT_NEAR(current, c.target, 1e-3f) << "from " << c.start << " to " << c.target;
  }
}

TEST(MathfTest, SmoothDampFollowsTheDampedStep) {
  // One step by hand: omega = 4, x = 0.08.
  float velocity = 0.0f;
  // omega is 2 / 0.5 = 4 and x is 4 * 0.02 = 0.08, so e is about 0.9232 and u is -0.8. The result
  // is 10 - 10.8 * 0.9232, about 0.03, and the new velocity is 3.2 * 0.9232, about 2.95.
  const float result = Mathf::SmoothDamp(0.0f, 10.0f, velocity, 0.5f, 0.02f);
  const double x = 0.08;
  const double e = 1.0 / (1.0 + x + 0.48 * x * x + 0.235 * x * x * x);
  const double u = (0.0 + 4.0 * -10.0) * 0.02;
  EXPECT_NEAR(result, 10.0 + (-10.0 + u) * e, 1e-4);
  EXPECT_NEAR(velocity, (0.0 - 4.0 * u) * e, 1e-4);
  EXPECT_GT(result, 0.0f);
  EXPECT_LT(result, 1.0f) << "a first step of 0.02 s covers little of the way";
}

TEST(MathfTest, SmoothDampArrivingStopsDead) {
  float velocity = 100.0f;
  // At speed 100 a step of 0.02 s would carry the value about 2 units, far past the 0.1 that is
  // left. The result is then set exactly to the target and the velocity to 0, so the next call
  // does not move away again.
  EXPECT_EQ(Mathf::SmoothDamp(9.9f, 10.0f, velocity, 0.5f, 0.02f), 10.0f);
  EXPECT_EQ(velocity, 0.0f);
}

TEST(MathfTest, SmoothDampWithoutStepUsesTheFrameTime) {
  // Written straight into the shared time state, without a Runtime, so the call that omits its
  // step has to take 0.05 from here.
  Time::State().deltaTime = 0.05f;
  float v1 = 0.0f;
  float v2 = 0.0f;
  EXPECT_EQ(Mathf::SmoothDamp(0.0f, 5.0f, v1, 0.4f), Mathf::SmoothDamp(0.0f, 5.0f, v2, 0.4f, 0.05f));
  EXPECT_EQ(v1, v2);
  Time::Bind(nullptr);
}

void ExpectVecNear(const Vector3& a, const Vector3& b, float eps) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(MathfTest, SlerpTurnsByTheFractionOfTheAngle) {
  const Vector3 a(2.0f, 0.0f, 0.0f);
  const Vector3 b(0.0f, 0.0f, 4.0f);
  // Halfway: 45 degrees, length 3.
  const float h = 3.0f * std::sqrt(0.5f);
  ExpectVecNear(Mathf::Slerp(a, b, 0.5f), Vector3(h, 0.0f, h), 1e-5f);
  ExpectVecNear(Mathf::Slerp(a, b, 0.0f), a, 1e-6f);
  ExpectVecNear(Mathf::Slerp(a, b, 1.0f), b, 1e-5f);
  // t is clamped.
  ExpectVecNear(Mathf::Slerp(a, b, -2.0f), a, 1e-6f);
  ExpectVecNear(Mathf::Slerp(a, b, 7.0f), b, 1e-5f);
  // A third of the way: 30 degrees.
  const Vector3 third = Mathf::Slerp(a, b, 1.0f / 3.0f);
  EXPECT_NEAR(std::atan2(third.z, third.x), Mathf::PI / 6.0f, 1e-5f);
  EXPECT_NEAR(glm::length(third), 2.0f + 2.0f / 3.0f, 1e-5f);
}

TEST(MathfTest, SlerpOfOppositeAndZeroVectorsStaysFinite) {
  const Vector3 a(0.0f, 0.0f, 1.0f);
  const Vector3 b(0.0f, 0.0f, -1.0f);
  // Opposite vectors do not define a plane to turn in, so the test asks for a unit vector
  // perpendicular to both and not for a particular one.
  const Vector3 mid = Mathf::Slerp(a, b, 0.5f);
  EXPECT_NEAR(glm::length(mid), 1.0f, 1e-5f);
  EXPECT_NEAR(glm::dot(mid, a), 0.0f, 1e-5f) << "a quarter turn from both";
  ExpectVecNear(Mathf::Slerp(a, b, 1.0f), b, 1e-5f);

  const Vector3 zero(0.0f);
  // A zero vector has no direction to turn from, so the result is the straight blend: a quarter of
  // 4 is 1.
  ExpectVecNear(Mathf::Slerp(zero, Vector3(4.0f, 0.0f, 0.0f), 0.25f), Vector3(1.0f, 0.0f, 0.0f), 1e-6f);
  ExpectVecNear(Mathf::Slerp(a, a * 3.0f, 0.5f), a * 2.0f, 1e-5f);
}

}  // namespace
TEST(MathfTest, SmoothDampOfAPointClosesInWithoutPassing) {
  Vector3 velocity(0.0f);
  Vector3 p(0.0f);
  const Vector3 target(10.0f, -4.0f, 2.0f);
  float lastDistance = glm::length(target - p);
  for (int i = 0; i < 200; ++i) {
    p = Mathf::SmoothDamp(p, target, velocity, 0.3f, 0.02f);
    const float d = glm::length(target - p);
    // The distance may not grow from one step to the next, apart from a small allowance for
    // rounding.
    ASSERT_LE(d, lastDistance + 1e-5f) << "step " << i;
    // The path starts at the origin, so the target is also the direction of travel, and a negative
    // dot product would mean the point had gone past it.
    ASSERT_GE(glm::dot(target - p, target), -1e-4f) << "never beyond the target";
    lastDistance = d;
  }
  EXPECT_LT(lastDistance, 1e-3f);
}

TEST(MathfTest, SmoothDampOfAPointWithoutTimeLeavesItWhereItIs) {
  Vector3 velocity(1.0f, 2.0f, 3.0f);
  const Vector3 p(1.0f, 1.0f, 1.0f);
  // NaN is listed separately because it is neither above nor below zero, so a test for dt <= 0
  // would let it through. The point and the velocity must both come back unchanged.
  for (float dt : {0.0f, -0.02f, NAN}) {
    EXPECT_EQ(Mathf::SmoothDamp(p, Vector3(5.0f), velocity, 0.2f, dt), p);
    EXPECT_EQ(velocity, Vector3(1.0f, 2.0f, 3.0f));
  }
  // A zero smoothing time still gives a finite step that lands on the target.
  Vector3 v(0.0f);
  const Vector3 q = Mathf::SmoothDamp(p, Vector3(5.0f), v, 0.0f, 0.02f);
  EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(v.x));
  EXPECT_NEAR(q.x, 5.0f, 1e-3f);
}

}  // namespace engine
