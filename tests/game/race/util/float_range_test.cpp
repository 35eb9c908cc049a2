/*
 * Checks how FloatRange stores a pair of ends and what it computes from them: interpolation,
 * clamping and random draws. The mapping tests compare plain arithmetic with tables of expected
 * values, while the random tests seed the engine's global generator first and call Bind(nullptr)
 * when done. The two ends are read in two ways: as limits by the mappings, but as a centre and a
 * width by Random.
 */
#include "game/race/util/float_range.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/random.h"

namespace Race {
namespace {

TEST(FloatRangeTest, DefaultsAndInitialisers) {
  EXPECT_EQ(FloatRange(), FloatRange(0.0f, 1.0f));

  struct Case {
    const char* name;
    FloatRange range;
    FloatRange expected;
  };
  FloatRange a, b, c;
  for (const Case& k : std::vector<Case>{{"InitHalf(4)", a.InitHalf(4.0f), {-2.0f, 2.0f}},
                                         {"Init(3)", b.Init(3.0f), {-3.0f, 3.0f}},
                                         {"Init(5, 9)", c.Init(5.0f, 9.0f), {5.0f, 9.0f}}}) {
    EXPECT_EQ(k.range, k.expected) << k.name;
  }
  // The initialisers hand back the range itself, so calls chain.
  FloatRange d;
  EXPECT_EQ(&d.InitHalf(2.0f).Init(1.0f, 2.0f), &d);
  EXPECT_EQ(d, FloatRange(1.0f, 2.0f));
}

struct MappingCase {
  float input;
  float lerp, lerpUnclamped, smooth, clamp;
};

TEST(FloatRangeTest, MappingsOverTheRange) {
  const FloatRange r(2.0f, 6.0f);
  for (const MappingCase& c : std::vector<MappingCase>{// smooth: s = 3t^2 - 2t^3 of the clamped input.
                                                       {-0.5f, 2.0f, 0.0f, 2.0f, 2.0f},
                                                       {0.0f, 2.0f, 2.0f, 2.0f, 2.0f},
                                                       {0.25f, 3.0f, 3.0f, 2.0f + 4.0f * 0.15625f, 2.0f},
                                                       {0.5f, 4.0f, 4.0f, 4.0f, 2.0f},
                                                       {1.0f, 6.0f, 6.0f, 6.0f, 2.0f},
                                                       {1.5f, 6.0f, 8.0f, 6.0f, 2.0f},
                                                       {3.0f, 6.0f, 14.0f, 6.0f, 3.0f},
                                                       {7.0f, 6.0f, 30.0f, 6.0f, 6.0f}}) {
    EXPECT_FLOAT_EQ(r.Lerp(c.input), c.lerp) << c.input;
    EXPECT_FLOAT_EQ(r.LerpUnclamped(c.input), c.lerpUnclamped) << c.input;
    EXPECT_FLOAT_EQ(r.SmoomStemp(c.input), c.smooth) << c.input;
    EXPECT_FLOAT_EQ(r.Clamp(c.input), c.clamp) << c.input;
  }
  EXPECT_FLOAT_EQ(r.InverseLerp(3.0f), 0.25f);
  EXPECT_FLOAT_EQ(r.InverseLerp(-10.0f), 0.0f);
  EXPECT_FLOAT_EQ(r.InverseLerp(10.0f), 1.0f);
}

// With no width there is nothing to divide by, so the result is fixed at 0, even for 9, which lies
// above both ends.
TEST(FloatRangeTest, InverseLerpOfEqualEndsIsZero) {
  const FloatRange r(4.0f, 4.0f);
  EXPECT_EQ(r.InverseLerp(4.0f), 0.0f);
  EXPECT_EQ(r.InverseLerp(9.0f), 0.0f);
}

// The left end is compared first: 3 is below 5 and gives 5, although it is also above 1. The input
// 6 is not below left, so the right end applies and gives 1.
TEST(FloatRangeTest, ClampWithReversedEndsPrefersLeftBelowIt) {
  const FloatRange r(5.0f, 1.0f);
  EXPECT_EQ(r.Clamp(0.0f), 5.0f);
  EXPECT_EQ(r.Clamp(3.0f), 5.0f);
  EXPECT_EQ(r.Clamp(6.0f), 1.0f);
}

struct RandomCase {
  const char* name;
  FloatRange range;
  // Limits are left minus and plus half of right: 5 and 2 give 4 to 6.
  float lo, hi;
};

class FloatRangeRandomTest : public ::testing::TestWithParam<RandomCase> {
 protected:
  void TearDown() override { engine::Random::Bind(nullptr); }
};

TEST_P(FloatRangeRandomTest, StaysWithinHalfTheWidthOfTheCentre) {
  const RandomCase& c = GetParam();
  engine::Random::InitState(31);
  // Each starts at the opposite limit, so the first draw replaces it.
  float lowest = c.hi;
  float highest = c.lo;
  for (int i = 0; i < 20000; ++i) {
    const float v = c.range.Random();
    ASSERT_GE(v, c.lo) << c.name;
    ASSERT_LE(v, c.hi) << c.name;
    lowest = v < lowest ? v : lowest;
    highest = v > highest ? v : highest;
  }
  // The draws spread over the whole interval.
  const float width = c.hi - c.lo;
  EXPECT_LT(lowest, c.lo + 0.01f * width) << c.name;
  EXPECT_GT(highest, c.hi - 0.01f * width) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Ranges, FloatRangeRandomTest,
                         ::testing::Values(RandomCase{"InitHalf4", FloatRange().InitHalf(4.0f), -3.0f, -1.0f},
                                           RandomCase{"Left5Right2", FloatRange(5.0f, 2.0f), 4.0f, 6.0f},
                                           RandomCase{"Default", FloatRange(), -0.5f, 0.5f}),
                         [](const auto& info) { return info.param.name; });

TEST(FloatRangeTest, RandomRepeatsWithTheSeed) {
  const FloatRange r(10.0f, 4.0f);
  engine::Random::InitState(5);
  const float a = r.Random();
  const float b = r.Random();
  engine::Random::InitState(5);
  EXPECT_EQ(r.Random(), a);
  EXPECT_EQ(r.Random(), b);
  EXPECT_NE(a, b);
  engine::Random::Bind(nullptr);
}

}  // namespace
}  // namespace Race
