/*
 * Pins down how a curve of keyframes turns a time into a value, by building small curves and
 * comparing samples with results worked out by hand. Between two keys the value follows a cubic
 * shaped by the left key's outgoing and the right key's incoming tangent; outside the keys it
 * holds the nearest end. The later tests cover the special inputs: no key, one key, infinite
 * tangents, equal times and NaN. Exact comparison is used where a key's value must come back
 * untouched, a tolerance where arithmetic is involved.
 */
#include "engine/core/animation_curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace engine {
namespace {

struct CurvePoint {
  float t;
  float expected;
};

TEST(AnimationCurveTest, DefaultCurveIsTheUnitLineClampedOutside) {
  const AnimationCurve curve;
  ASSERT_EQ(curve.Length(), 2);
  for (const CurvePoint& p : std::vector<CurvePoint>{{-5.0f, 0.0f},
                                                     {0.0f, 0.0f},
                                                     {0.1f, 0.1f},
                                                     {0.25f, 0.25f},
                                                     {0.5f, 0.5f},
                                                     {0.8f, 0.8f},
                                                     {1.0f, 1.0f},
                                                     {3.0f, 1.0f}}) {
    EXPECT_NEAR(curve.Evaluate(p.t), p.expected, 1e-6f) << "t = " << p.t;
  }
}

TEST(AnimationCurveTest, LinearFollowsItsLineAndHoldsItsEnds) {
  // The slope is (-2 - 10) / (6 - 2) = -3 per unit of time, so t = 3 gives 10 - 3 = 7 and t = 5.5
  // gives 10 - 10.5 = -0.5.
  const AnimationCurve curve = AnimationCurve::Linear(2.0f, 10.0f, 6.0f, -2.0f);
  for (const CurvePoint& p : std::vector<CurvePoint>{{0.0f, 10.0f},
                                                     {2.0f, 10.0f},
                                                     {3.0f, 7.0f},
                                                     {4.0f, 4.0f},
                                                     {5.5f, -0.5f},
                                                     {6.0f, -2.0f},
                                                     {9.0f, -2.0f}}) {
    EXPECT_NEAR(curve.Evaluate(p.t), p.expected, 1e-5f) << "t = " << p.t;
  }
}

// Equal times would make the slope a division by zero, so the curve is reduced to one key holding
// the first value; the 9 is dropped.
TEST(AnimationCurveTest, LinearWithEqualTimesIsConstant) {
  const AnimationCurve curve = AnimationCurve::Linear(1.0f, 4.0f, 1.0f, 9.0f);
  ASSERT_EQ(curve.Length(), 1);
  EXPECT_EQ(curve.Evaluate(0.0f), 4.0f);
  EXPECT_EQ(curve.Evaluate(5.0f), 4.0f);
}

TEST(AnimationCurveTest, FlatTangentsGiveTheSmoothStep) {
  const AnimationCurve curve{Keyframe(0.0f, 2.0f, 0.0f, 0.0f), Keyframe(2.0f, 6.0f, 0.0f, 0.0f)};
  // The step 0.125 is exact in binary, so the loop lands on 2.0 itself and the last key is sampled
  // too. At t = 0.5, s is 0.25, smooth is 0.0625 * 2.5 = 0.15625 and the curve reads 2.625.
  for (float t = 0.0f; t <= 2.0f; t += 0.125f) {
    const float s = t / 2.0f;
    const float smooth = s * s * (3.0f - 2.0f * s);
    EXPECT_NEAR(curve.Evaluate(t), 2.0f + 4.0f * smooth, 1e-5f) << "t = " << t;
  }
}

TEST(AnimationCurveTest, SlopeAtEachKeyIsItsTangent) {
  // Left key leaves with slope 3, middle arrives with -1 and leaves with 2, last arrives with 0.5.
  const AnimationCurve curve{Keyframe(0.0f, 0.0f, 0.0f, 3.0f), Keyframe(1.0f, 1.0f, -1.0f, 2.0f),
                             Keyframe(3.0f, 0.0f, 0.5f, 0.0f)};
  // Both samples lie strictly on one side of the key, since the slope may jump there. The
  // tolerance covers the bend over that small distance: near the first key the slope changes by
  // about -4 per unit of time, so 1.5 h away it is about 2.994 instead of 3.
  const float h = 1e-3f;
  auto slope = [&](float a, float b) { return (curve.Evaluate(b) - curve.Evaluate(a)) / (b - a); };
  EXPECT_NEAR(slope(0.0f + h, 0.0f + 2 * h), 3.0f, 0.05f);
  EXPECT_NEAR(slope(1.0f - 2 * h, 1.0f - h), -1.0f, 0.05f);
  EXPECT_NEAR(slope(1.0f + h, 1.0f + 2 * h), 2.0f, 0.05f);
  EXPECT_NEAR(slope(3.0f - 2 * h, 3.0f - h), 0.5f, 0.05f);
  // The curve passes through every key.
  for (const Keyframe& k : curve.Keys()) EXPECT_NEAR(curve.Evaluate(k.time), k.value, 1e-6f);
}

// With one key there is no segment, so its tangents of 4 have no effect. An explicitly empty key
// list also stays empty and does not fall back to the two keys of a default curve.
TEST(AnimationCurveTest, OneKeyIsConstantAndNoKeysReadZero) {
  const AnimationCurve one{Keyframe(3.0f, 7.5f, 4.0f, 4.0f)};
  for (float t : {-10.0f, 3.0f, 3.5f, 100.0f}) EXPECT_EQ(one.Evaluate(t), 7.5f);
  const AnimationCurve none = AnimationCurve::Empty();
  EXPECT_EQ(none.Length(), 0);
  EXPECT_EQ(none.Evaluate(0.5f), 0.0f);
  EXPECT_EQ(AnimationCurve(std::vector<Keyframe>{}).Evaluate(1.0f), 0.0f);
}

TEST(AnimationCurveTest, InfiniteTangentHoldsTheLeftValueUntilTheNextKey) {
  const float inf = std::numeric_limits<float>::infinity();
  const AnimationCurve outStep{Keyframe(0.0f, 1.0f, 0.0f, inf), Keyframe(1.0f, 5.0f, 0.0f, 0.0f),
                               Keyframe(2.0f, 9.0f, 0.0f, 0.0f)};
  EXPECT_EQ(outStep.Evaluate(0.0f), 1.0f);
  EXPECT_EQ(outStep.Evaluate(0.5f), 1.0f);
  EXPECT_EQ(outStep.Evaluate(0.999f), 1.0f);
  EXPECT_EQ(outStep.Evaluate(1.0f), 5.0f);
  EXPECT_GT(outStep.Evaluate(1.5f), 5.0f) << "the next segment is smooth again";

  // The incoming tangent of the right key is enough to make the segment a step, and its sign does
  // not matter.
  const AnimationCurve inStep{Keyframe(0.0f, 1.0f, 0.0f, 0.0f), Keyframe(1.0f, 5.0f, -inf, 0.0f)};
  EXPECT_EQ(inStep.Evaluate(0.75f), 1.0f);
  EXPECT_EQ(inStep.Evaluate(1.0f), 5.0f);
}

TEST(AnimationCurveTest, KeysAreKeptSortedAndDuplicateTimesRefused) {
  AnimationCurve curve{Keyframe(2.0f, 20.0f), Keyframe(0.0f, 0.0f)};
  ASSERT_EQ(curve.Length(), 2);
  EXPECT_EQ(curve.Keys()[0].time, 0.0f);
  EXPECT_EQ(curve.Keys()[1].time, 2.0f);

  // The result is the index at which the key was inserted: the times go from {0, 2} to {0, 1, 2},
  // then 3 is appended at index 3 and -1 goes in front at 0. A time already present gives -1 and
  // leaves the old key's value of 10 in place.
  EXPECT_EQ(curve.AddKey(1.0f, 10.0f), 1);
  EXPECT_EQ(curve.AddKey(3.0f, 30.0f), 3);
  EXPECT_EQ(curve.AddKey(-1.0f, -10.0f), 0);
  EXPECT_EQ(curve.AddKey(1.0f, 99.0f), -1);
  ASSERT_EQ(curve.Length(), 5);
  for (int i = 1; i < curve.Length(); ++i) EXPECT_LT(curve.Keys()[i - 1].time, curve.Keys()[i].time);
  EXPECT_EQ(curve.Evaluate(1.0f), 10.0f);

  curve.RemoveKey(0);
  // An index past the end is ignored, so only the key at -1 has gone and four remain.
  curve.RemoveKey(17);
  EXPECT_EQ(curve.Length(), 4);
  EXPECT_EQ(curve.Evaluate(-1.0f), 0.0f) << "the first key is now at time 0";
}

// NaN compares false with everything, so range checks alone would not settle which segment it
// belongs to.
TEST(AnimationCurveTest, NanTimeReadsTheFirstKey) {
  const AnimationCurve curve = AnimationCurve::Linear(0.0f, 3.0f, 1.0f, 8.0f);
  EXPECT_EQ(curve.Evaluate(std::numeric_limits<float>::quiet_NaN()), 3.0f);
}

}  // namespace
}  // namespace engine
