/*
 * Checks the weighted index picker. Its constructor writes each index into ProbabilityData as many
 * times as its weight, and len counts the entries filled; Random then picks among those entries,
 * so a larger weight comes up more often. Other cases cover a capacity that is larger or smaller
 * than the sum of the weights, and weights that leave nothing to pick.
 */
#include "game/race/util/probability_random.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/log.h"
#include "engine/core/random.h"

namespace Race {
namespace {

class ProbabilityRandomTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::Random::InitState(23); }
  void TearDown() override { engine::Random::Bind(nullptr); }
};

TEST_F(ProbabilityRandomTest, WeightsTwoZeroOnePickZeroTwoTimesInThree) {
  const std::vector<int> weights{2, 0, 1};
  const ProbabilityRandom picker(weights, 3);
  EXPECT_EQ(picker.ProbabilityData, (std::vector<int>{0, 0, 2}));
  EXPECT_EQ(picker.len, 3);

  int counts[3] = {0, 0, 0};
  const int n = 30000;
  for (int i = 0; i < n; ++i) {
    const int v = picker.Random();
    ASSERT_TRUE(v == 0 || v == 2) << v;
    ++counts[v];
  }
  EXPECT_NEAR(static_cast<double>(counts[0]) / n, 2.0 / 3.0, 0.02);
  EXPECT_EQ(counts[1], 0);
}

TEST_F(ProbabilityRandomTest, SpareCapacityIsNeverPicked) {
  const std::vector<int> weights{0, 1};
  const ProbabilityRandom picker(weights, 10);
  EXPECT_EQ(picker.ProbabilityData.size(), 10u);
  // Nine of the ten slots are spare; len keeps the draw away from them.
  EXPECT_EQ(picker.len, 1);
  for (int i = 0; i < 200; ++i) ASSERT_EQ(picker.Random(), 1);
}

TEST_F(ProbabilityRandomTest, WeightsBeyondTheCapacityStillAllCount) {
  // The capture must exist before the picker, because the error is logged during construction. The
  // weights add up to 4, so the data grows past the requested 2.
  engine::LogCapture log;
  const std::vector<int> weights{1, 3};
  const ProbabilityRandom picker(weights, 2);
  EXPECT_EQ(picker.len, 4);
  EXPECT_EQ(picker.ProbabilityData, (std::vector<int>{0, 1, 1, 1}));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "ProbabilityRandom"));
}

TEST_F(ProbabilityRandomTest, NothingToPickGivesMinusOne) {
  struct Case {
    std::vector<int> weights;
    int max;
  };
  // A negative weight adds no entries, just like 0, and a negative capacity is accepted as empty.
  for (const Case& c : std::vector<Case>{{{}, 0}, {{0, 0}, 4}, {{-2, 0}, 2}, {{}, -5}}) {
    const ProbabilityRandom picker(c.weights, c.max);
    EXPECT_EQ(picker.len, 0);
    EXPECT_EQ(picker.Random(), -1);
  }
}

}  // namespace
}  // namespace Race
