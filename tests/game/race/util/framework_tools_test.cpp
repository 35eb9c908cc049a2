/*
 * Checks the random helpers of FrameworkTools and the interval mapping of MathTools. The fixture
 * seeds the global generator before each of its tests, so the tallies of thousands of draws come
 * out the same on every run. Draws are checked for their limits and for reaching the values they
 * should; picks are checked as pointers into the caller's collection, with null standing for
 * nothing to pick. The MathTools test needs no random numbers and so no fixture.
 */
#include "game/race/util/framework_tools.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "game/race/util/math_tools.h"

namespace Race {
namespace {

class FrameworkToolsTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::Random::InitState(101); }
  void TearDown() override { engine::Random::Bind(nullptr); }
};

TEST_F(FrameworkToolsTest, FloatDrawsIncludeBothEnds) {
  struct Case {
    float min, max;
  };
  for (const Case& c : {Case{0.0f, 3.0f}, Case{-2.0f, 2.0f}, Case{5.0f, 8.0f}}) {
    for (int i = 0; i < 5000; ++i) {
      // A lower end of 0 goes through the one-argument overload, so the table covers both forms.
      const float v = c.min == 0.0f ? FrameworkTools::Random(c.max) : FrameworkTools::Random(c.min, c.max);
      ASSERT_GE(v, c.min);
      ASSERT_LE(v, c.max);
    }
  }
  EXPECT_EQ(FrameworkTools::Random(4.0f, 4.0f), 4.0f);
  EXPECT_EQ(FrameworkTools::Random(0.0f), 0.0f);
}

TEST_F(FrameworkToolsTest, IntDrawsExcludeTheUpperEnd) {
  struct Case {
    int min, max;
  };
  for (const Case& c : {Case{0, 4}, Case{-3, 2}, Case{10, 12}}) {
    // One tally per possible value, shifted by min: for -3 to 2 there are five slots, and a draw
    // of -3 lands in slot 0.
    std::vector<int> seen(static_cast<std::size_t>(c.max - c.min), 0);
    for (int i = 0; i < 2000; ++i) {
      const int v = c.min == 0 ? FrameworkTools::Random(c.max) : FrameworkTools::Random(c.min, c.max);
      ASSERT_GE(v, c.min);
      ASSERT_LT(v, c.max);
      ++seen[static_cast<std::size_t>(v - c.min)];
    }
    for (int n : seen) EXPECT_GT(n, 0) << "every value comes up";
  }
  // An empty or reversed interval gives its lower end: 0 for Random(0), 7 for Random(7, 3).
  EXPECT_EQ(FrameworkTools::Random(0), 0);
  EXPECT_EQ(FrameworkTools::Random(7, 3), 7);
}

TEST_F(FrameworkToolsTest, PickFromCollections) {
  std::vector<std::string> empty;
  EXPECT_EQ(FrameworkTools::RandomValueWithArray(empty), nullptr);
  const std::vector<std::string>* missing = nullptr;
  EXPECT_EQ(FrameworkTools::RandomValueWithArray(missing), nullptr);
  EXPECT_EQ(FrameworkTools::Random(missing), nullptr);

  std::vector<std::string> one{"only"};
  EXPECT_EQ(FrameworkTools::Random(one), &one[0]);

  std::array<int, 4> arr{10, 20, 30, 40};
  std::array<int, 4> hits{};
  for (int i = 0; i < 2000; ++i) {
    int* p = FrameworkTools::Random(arr);
    ASSERT_NE(p, nullptr);
    ASSERT_GE(p - arr.data(), 0);
    ASSERT_LT(p - arr.data(), 4);
    ++hits[static_cast<std::size_t>(p - arr.data())];
  }
  // An even spread is 500 hits per element; 350 leaves wide room for chance yet still catches a
  // lopsided pick.
  for (int n : hits) EXPECT_GT(n, 350);

  // A pick points into the collection, so the caller may change the element.
  int plain[3] = {1, 2, 3};
  *FrameworkTools::RandomValueWithArray(plain) = 0;
  // No element starts as 0, so exactly one zero shows that the write reached the array itself.
  EXPECT_EQ((plain[0] == 0) + (plain[1] == 0) + (plain[2] == 0), 1);
}

TEST_F(FrameworkToolsTest, SingleElementPickDrawsNothing) {
  const std::vector<int> one{5};
  // The twin has the fixture's seed, 101. Its first number matches the global generator's next one
  // only if the pick before it consumed none, so the two seeds must be changed together.
  engine::RandomSource twin(101);
  EXPECT_EQ(*FrameworkTools::Random(one), 5);
  EXPECT_EQ(engine::Random::Global().NextU32(), twin.NextU32());
}

TEST_F(FrameworkToolsTest, RandomByLenDrawsFromThePrefix) {
  // Each value equals its own index, so a picked value also tells which index was chosen.
  const std::vector<int> values{0, 1, 2, 3, 4, 5};
  struct Case {
    int len;
    int expectedBelow;  // every pick has an index below this
    int expectedSeen;   // distinct indices that come up
  };
  // The length is held between 1 and the collection's size: 50 acts as 6, while 0 and -4 act as 1
  // and keep picking the first element.
  for (const Case& c :
       {Case{3, 3, 3}, Case{6, 6, 6}, Case{50, 6, 6}, Case{1, 1, 1}, Case{0, 1, 1}, Case{-4, 1, 1}}) {
    std::array<bool, 6> seen{};
    for (int i = 0; i < 600; ++i) {
      const int* p = FrameworkTools::RandomByLen(values, c.len);
      ASSERT_NE(p, nullptr);
      ASSERT_LT(*p, c.expectedBelow) << "len " << c.len;
      seen[static_cast<std::size_t>(*p)] = true;
    }
    int distinct = 0;
    for (bool s : seen) distinct += s ? 1 : 0;
    EXPECT_EQ(distinct, c.expectedSeen) << "len " << c.len;
  }
  const std::vector<int> empty;
  EXPECT_EQ(FrameworkTools::RandomByLen(empty, 3), nullptr);
  const std::vector<int>* missing = nullptr;
  EXPECT_EQ(FrameworkTools::RandomByLen(missing, 3), nullptr);
}

TEST_F(FrameworkToolsTest, RandomIndexOfCounts) {
  // A count of 0 has no valid index, so -1 marks it and callers must test for it before indexing.
  EXPECT_EQ(FrameworkTools::RandomIndex(0), -1);
  EXPECT_EQ(FrameworkTools::RandomIndex(1), 0);
  for (int i = 0; i < 100; ++i) {
    const int index = FrameworkTools::RandomIndex(3);
    ASSERT_GE(index, 0);
    ASSERT_LT(index, 3);
  }
}

TEST(MathToolsTest, LerpRemapsBetweenIntervals) {
  struct Case {
    float inMin, inMax, outMin, outMax, v, expected;
  };
  // The position in the input interval is clamped, so -5 gives 100 and 50 gives 200. Either
  // interval may run downwards: from 10 to 0, 2.5 is three quarters of the way and gives 0.75.
  for (const Case& c :
       {Case{0, 10, 100, 200, 5, 150}, Case{0, 10, 100, 200, -5, 100}, Case{0, 10, 100, 200, 50, 200},
        Case{10, 0, 0, 1, 2.5f, 0.75f}, Case{0, 1, 5, -5, 0.25f, 2.5f},
        // Zero-width input interval: the output start.
        Case{3, 3, 7, 9, 3, 7}}) {
    EXPECT_FLOAT_EQ(MathTools::Lerp(c.inMin, c.inMax, c.outMin, c.outMax, c.v), c.expected);
  }
}

}  // namespace
}  // namespace Race
