/*
 * Checks that RandomSource repeats its stream for a given seed and that its float and integer
 * draws keep to their ranges and spread evenly. Many tests pair two sources with one seed: they
 * stay in step as long as both make the same calls, so one predicts the other and an extra draw
 * shows up as a mismatch. The static Random calls draw from whichever source is bound. That
 * binding is shared by the whole process, so the fixture clears it after each of its tests.
 */
#include "engine/core/random.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

namespace engine {
namespace {

class RandomTest : public ::testing::Test {
 protected:
  // Runs even when a fatal assertion leaves a test early, so a source local to the test body is no
  // longer bound when the next test starts.
  void TearDown() override { Random::Bind(nullptr); }
};

TEST_F(RandomTest, SameSeedRepeatsTheSequenceAndOtherSeedsDiffer) {
  RandomSource a(1234);
  RandomSource b(1234);
  RandomSource c(1235);
  int differing = 0;
  for (int i = 0; i < 1000; ++i) {
    const std::uint32_t x = a.NextU32();
    ASSERT_EQ(x, b.NextU32()) << "draw " << i;
    if (x != c.NextU32()) ++differing;
  }
  // Unrelated 32-bit streams agree on a draw about once in 2^32, so nearly all 1000 pairs should
  // differ; the limit tolerates nine matches.
  EXPECT_GT(differing, 990);

  // Reseeding restarts the stream.
  a.Seed(1234);
  RandomSource fresh(1234);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(a.Value(), fresh.Value());
}

TEST_F(RandomTest, SeedZeroStillProducesVariedNumbers) {
  RandomSource r(0);
  std::uint32_t first = r.NextU32();
  bool changed = false;
  // A generator can get stuck on one value when its state is zero; a single draw that differs from
  // the first rules that out.
  for (int i = 0; i < 10; ++i) changed |= r.NextU32() != first;
  EXPECT_TRUE(changed);
}

TEST_F(RandomTest, ValueAndFloatRangeReachBothEndsExactly) {
  // 2^24 + 1 equally likely outcomes: both ends come up within a few tens of millions of draws.
  // A copy taken before each draw replays it, so the same draw can be read through Range too.
  RandomSource r(77);
  bool sawZero = false;
  bool sawOne = false;
  std::int64_t outside = 0;
  // Stops once both ends were seen. The cap of 2^28 draws is 16 times the number of outcomes, so
  // the chance of missing a given end is about e^-16.
  for (std::int64_t i = 0; i < (std::int64_t{1} << 28) && !(sawZero && sawOne); ++i) {
    const RandomSource before = r;
    const float v = r.Value();
    outside += (v < 0.0f || v > 1.0f) ? 1 : 0;
    if (v == 0.0f || v == 1.0f) {
      const bool low = v == 0.0f;
      (low ? sawZero : sawOne) = true;
      // Ends whose difference does not round-trip in float.
      RandomSource replay = before;
      // Exact equality, not a tolerance: lo + (hi - lo) * 1 can land a rounding step away from hi.
      EXPECT_EQ(replay.Range(0.1f, 0.7f), low ? 0.1f : 0.7f);
      replay = before;
      EXPECT_EQ(replay.Range(-3.3f, 1e7f), low ? -3.3f : 1e7f);
    }
  }
  EXPECT_EQ(outside, 0);
  EXPECT_TRUE(sawZero);
  EXPECT_TRUE(sawOne);
}

TEST_F(RandomTest, FloatRangeStaysInside) {
  RandomSource r(5);
  const float lo = 0.1f;
  const float hi = 0.7f;
  for (int i = 0; i < 100000; ++i) {
    const float v = r.Range(lo, hi);
    ASSERT_GE(v, lo);
    ASSERT_LE(v, hi);
  }
  // Reversed ends are the same interval.
  for (int i = 0; i < 100000; ++i) {
    const float v = r.Range(hi, lo);
    ASSERT_GE(v, lo);
    ASSERT_LE(v, hi);
  }
  // The widest finite interval stays finite.
  const float big = std::numeric_limits<float>::max();
  for (int i = 0; i < 1000; ++i) {
    // Here hi - lo is twice the largest float and overflows to infinity, so the width cannot be
    // formed directly; an infinite or NaN result fails the checks below.
    const float v = r.Range(-big, big);
    ASSERT_GE(v, -big);
    ASSERT_LE(v, big);
  }
}

TEST_F(RandomTest, FloatRangeMeanIsTheMidpoint) {
  RandomSource r(9);
  double sum = 0.0;
  const int n = 200000;
  for (int i = 0; i < n; ++i) sum += r.Range(-3.0f, 5.0f);
  // The midpoint is (-3 + 5) / 2 = 1. A uniform draw of width 8 deviates by 8 / sqrt(12), about
  // 2.31, so the mean of 200000 draws strays by about 0.005, a tenth of the tolerance.
  EXPECT_NEAR(sum / n, 1.0, 0.05);
}

// Holds the ends of a half-open range: min can be drawn, max cannot. Cases with max <= min stand
// for empty ranges.
struct IntRangeCase {
  int min;
  int max;
};

class RandomIntRangeTest : public ::testing::TestWithParam<IntRangeCase> {};

TEST_P(RandomIntRangeTest, CoversEveryValueAndNeverTheUpperEnd) {
  const auto [min, max] = GetParam();
  RandomSource r(42);
  std::vector<int> counts(static_cast<std::size_t>(max - min), 0);
  // Gives each value 2000 draws on average: {-3, 3} has six values and gets 12000 draws.
  const int draws = 2000 * (max - min);
  for (int i = 0; i < draws; ++i) {
    const int v = r.Range(min, max);
    ASSERT_GE(v, min);
    ASSERT_LT(v, max);
    ++counts[static_cast<std::size_t>(v - min)];
  }
  // Roughly uniform: every bucket within 15 % of its expected 2000.
  for (std::size_t i = 0; i < counts.size(); ++i) {
    // A bucket deviates by at most about sqrt(2000), or 45, so the margin of 300 is more than six
    // deviations. For {100, 101} all 2000 draws fall into the one bucket.
    EXPECT_GT(counts[i], 1700) << "value " << min + static_cast<int>(i);
    EXPECT_LT(counts[i], 2300) << "value " << min + static_cast<int>(i);
  }
}

// Covers ranges from zero, across zero, wholly negative, and one holding a single value.
INSTANTIATE_TEST_SUITE_P(Ranges, RandomIntRangeTest,
                         ::testing::Values(IntRangeCase{0, 2}, IntRangeCase{0, 7}, IntRangeCase{-3, 3},
                                           IntRangeCase{-10, -4}, IntRangeCase{100, 101}));

TEST_F(RandomTest, EmptyIntRangeGivesMinAndDrawsNothing) {
  RandomSource r(3);
  RandomSource twin(3);
  // Reversed integer ends count as empty and are not swapped as the float ends are: {5, 2} gives
  // 5.
  for (const auto& [min, max] : std::array<IntRangeCase, 3>{{{5, 5}, {5, 2}, {-1, -8}}}) {
    EXPECT_EQ(r.Range(min, max), min);
  }
  // The twin has drawn nothing yet, so a match means the three empty ranges left the state of r
  // untouched.
  EXPECT_EQ(r.NextU32(), twin.NextU32());
}

TEST_F(RandomTest, WholeIntRangeStaysInside) {
  RandomSource r(8);
  const int lo = std::numeric_limits<int>::min();
  const int hi = std::numeric_limits<int>::max();
  bool sawNegative = false;
  bool sawPositive = false;
  for (int i = 0; i < 1000; ++i) {
    // The width hi - lo is 2^32 - 1, which does not fit in an int, so Range has to compute it in
    // unsigned or wider arithmetic.
    const int v = r.Range(lo, hi);
    ASSERT_LT(v, hi);
    sawNegative |= v < 0;
    sawPositive |= v > 0;
  }
  EXPECT_TRUE(sawNegative);
  EXPECT_TRUE(sawPositive);
}

TEST_F(RandomTest, NextBelowHasNoBiasTowardLowValues) {
  // 3 * 2^30 does not divide 2^32: a plain modulo would give the lower third 2x the weight.
  RandomSource r(11);
  const std::uint32_t bound = 3u << 30;
  int lowThird = 0;
  const int n = 90000;
  for (int i = 0; i < n; ++i) {
    const std::uint32_t v = r.NextBelow(bound);
    ASSERT_LT(v, bound);
    // With a plain modulo the draws from 3 * 2^30 up would fold onto this third and raise its
    // share from 1/3 to 1/2.
    if (v < (1u << 30)) ++lowThird;
  }
  EXPECT_NEAR(static_cast<double>(lowThird) / n, 1.0 / 3.0, 0.01);
  // No number lies below zero, so this bound is a special case with a fixed result.
  EXPECT_EQ(r.NextBelow(0), 0u);
}

TEST_F(RandomTest, StaticCallsUseTheBoundSourceAndUnbindRestoresTheDefault) {
  RandomSource mine(99);
  RandomSource twin(99);
  Random::Bind(&mine);
  EXPECT_EQ(&Random::Global(), &mine);
  // Both sources must get the same calls in the same order from here on; one extra draw on either
  // side would break the later comparisons.
  EXPECT_EQ(Random::Value(), twin.Value());
  EXPECT_EQ(Random::Range(0, 1000), twin.Range(0, 1000));
  EXPECT_EQ(Random::Range(-1.0f, 1.0f), twin.Range(-1.0f, 1.0f));

  Random::InitState(7);
  RandomSource seven(7);
  EXPECT_EQ(mine.NextU32(), seven.NextU32()) << "InitState seeds the bound source";

  Random::Bind(nullptr);
  EXPECT_NE(&Random::Global(), &mine);
  // Built without a seed, so it starts where the default source must start, even if earlier tests
  // drew from that one.
  RandomSource defaults;
  EXPECT_EQ(Random::Global().NextU32(), defaults.NextU32()) << "the default comes back freshly seeded";
}

TEST_F(RandomTest, InitStateMakesGlobalDrawsRepeat) {
  Random::InitState(2024);
  std::vector<float> first;
  for (int i = 0; i < 50; ++i) first.push_back(Random::Range(0.0f, 10.0f));
  Random::InitState(2024);
  for (int i = 0; i < 50; ++i) ASSERT_EQ(Random::Range(0.0f, 10.0f), first[static_cast<std::size_t>(i)]);
}

}  // namespace
}  // namespace engine
