/*
 * Checks SpeedRandom, which cuts a speed interval into equal slices and hands out one random speed
 * per slice. Init fills speedArea, and each RandomSpeed call takes one slice out of that list, so
 * a list of five serves five draws before it must be filled again. The tests watch the list shrink
 * to learn which slice a draw used. The generator is seeded per test, which keeps the statistical
 * checks repeatable.
 */
#include "game/race/util/speed_random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/random.h"

namespace Race {
namespace {

class SpeedRandomTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::Random::InitState(17); }
  void TearDown() override { engine::Random::Bind(nullptr); }
};

TEST_F(SpeedRandomTest, SplitsTheIntervalIntoEqualSlices) {
  struct Case {
    float min, max;
    int count;
    std::vector<FloatRange> slices;
  };
  // The step is (max - min) / count: 5 to 20 in five gives slices 3 wide. A reversed interval
  // steps downwards, 10 to 5 and then 5 to 0, and a count of zero or less leaves the list empty.
  for (const Case& c : std::vector<Case>{
           {5.0f, 20.0f, 5, {{5, 8}, {8, 11}, {11, 14}, {14, 17}, {17, 20}}},
           {0.0f, 1.0f, 1, {{0, 1}}},
           {10.0f, 0.0f, 2, {{10, 5}, {5, 0}}},
           {5.0f, 20.0f, 0, {}},
           {5.0f, 20.0f, -3, {}},
       }) {
    SpeedRandom speeds;
    speeds.Init(c.min, c.max, c.count);
    ASSERT_EQ(speeds.speedArea.size(), c.slices.size()) << c.count;
    for (std::size_t i = 0; i < c.slices.size(); ++i) {
      EXPECT_FLOAT_EQ(speeds.speedArea[i].left, c.slices[i].left);
      EXPECT_FLOAT_EQ(speeds.speedArea[i].right, c.slices[i].right);
    }
  }
}

TEST_F(SpeedRandomTest, EveryDrawUsesADifferentSlice) {
  for (int round = 0; round < 50; ++round) {
    SpeedRandom speeds;
    speeds.Init(5.0f, 20.0f, 5);
    std::vector<FloatRange> used;
    for (int draw = 0; draw < 5; ++draw) {
      // The copy taken before the draw is compared with the list after it to find the missing
      // slice. This works because the five slices all differ.
      const std::vector<FloatRange> before = speeds.speedArea;
      const float v = speeds.RandomSpeed();
      ASSERT_EQ(speeds.speedArea.size(), before.size() - 1);
      // The slice that left the list is the one drawn from: a + r - b/2 with r in [0, b].
      const auto gone = std::find_if(before.begin(), before.end(), [&](const FloatRange& s) {
        return std::find(speeds.speedArea.begin(), speeds.speedArea.end(), s) == speeds.speedArea.end();
      });
      ASSERT_NE(gone, before.end());
      // For the slice 5 to 8 the limits are 5 - 4 = 1 and 5 + 4 = 9.
      EXPECT_GE(v, gone->left - 0.5f * gone->right);
      EXPECT_LE(v, gone->left + 0.5f * gone->right);
      EXPECT_EQ(std::find(used.begin(), used.end(), *gone), used.end()) << "slice used twice";
      used.push_back(*gone);
    }
    EXPECT_EQ(used.size(), 5u);
    EXPECT_TRUE(speeds.speedArea.empty());
  }
}

TEST_F(SpeedRandomTest, SliceOrderIsRandom) {
  // Over many races the first draw comes from every slice.
  std::vector<int> firstSlice(5, 0);
  for (int round = 0; round < 500; ++round) {
    SpeedRandom speeds;
    speeds.Init(5.0f, 20.0f, 5);
    const std::vector<FloatRange> before = speeds.speedArea;
    speeds.RandomSpeed();
    for (std::size_t i = 0; i < before.size(); ++i) {
      if (std::find(speeds.speedArea.begin(), speeds.speedArea.end(), before[i]) == speeds.speedArea.end()) {
        ++firstSlice[i];
      }
    }
  }
  // An even spread is 100 first draws per slice, so 60 allows for chance.
  for (int n : firstSlice) EXPECT_GT(n, 60);
}

TEST_F(SpeedRandomTest, DrawingWithNothingLeftGivesZeroAndLogs) {
  engine::LogCapture log;
  SpeedRandom none;
  none.Init(5.0f, 20.0f, 0);
  EXPECT_EQ(none.RandomSpeed(), 0.0f);

  SpeedRandom one;
  one.Init(5.0f, 20.0f, 1);
  const float first = one.RandomSpeed();
  // The single slice is 5 to 20, so the draw lies within 5 plus or minus 10.
  EXPECT_GE(first, 5.0f - 10.0f);
  EXPECT_LE(first, 5.0f + 10.0f);
  EXPECT_EQ(one.RandomSpeed(), 0.0f);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "SpeedRandom"));
  // One error comes from the picker without slices and one from the second draw on the single
  // slice.
  EXPECT_EQ(log.Of(engine::LogLevel::Error).size(), 2u);
}

TEST_F(SpeedRandomTest, InitStartsOver) {
  SpeedRandom speeds;
  speeds.Init(0.0f, 10.0f, 3);
  speeds.RandomSpeed();
  speeds.Init(0.0f, 4.0f, 2);
  // Two old slices are still unused when Init runs again; had they been kept, the list would hold
  // four.
  ASSERT_EQ(speeds.speedArea.size(), 2u);
  EXPECT_EQ(speeds.speedArea[0], FloatRange(0.0f, 2.0f));
  EXPECT_EQ(speeds.speedArea[1], FloatRange(2.0f, 4.0f));
}

}  // namespace
}  // namespace Race
