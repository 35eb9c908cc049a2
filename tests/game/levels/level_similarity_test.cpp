// Telling levels apart by road shape: the same road read mirrored, ridden the other way or, for
// loops, from another start is a near-copy; a road with other bends or other hills is not.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/levels/level_similarity.h"

namespace RaceGame::Levels {
namespace {

/// A road made of profiles alone: bends and hills as smooth waves of the given frequencies.
LevelProperties Road(const std::string& name, float bends, float hills, bool closed = false,
                     float phase = 0.0f) {
  LevelProperties p;
  p.scene = name;
  p.closed = closed;
  p.laps = closed ? 3 : 1;
  p.curvatureProfile.resize(kProfileBins);
  p.heightProfile.resize(kProfileBins);
  for (int i = 0; i < kProfileBins; ++i) {
    const float x = 6.2831853f * (static_cast<float>(i) / kProfileBins + phase);
    p.curvatureProfile[static_cast<std::size_t>(i)] =
        0.01f * std::sin(bends * x) + 0.004f * std::sin(3.0f * x + 1.0f);
    p.heightProfile[static_cast<std::size_t>(i)] = 20.0f * std::sin(hills * x + 0.5f);
  }
  p.lowest = -20.0f;
  p.highest = 20.0f;
  return p;
}

LevelProperties Mirrored(LevelProperties p) {
  for (float& k : p.curvatureProfile) k = -k;
  return p;
}

LevelProperties Reversed(LevelProperties p) {
  std::reverse(p.curvatureProfile.begin(), p.curvatureProfile.end());
  for (float& k : p.curvatureProfile) k = -k;  // a right-hander ridden backwards turns left
  std::reverse(p.heightProfile.begin(), p.heightProfile.end());
  return p;
}

TEST(LevelSimilarityTest, TheSameRoadReadAnyWayARiderWouldKnowItIsANearCopy) {
  const LevelProperties a = Road("LevelA", 5.0f, 2.0f);
  const ShapeMatch same = CompareRoadShapes(a, a);
  EXPECT_FLOAT_EQ(same.Difference(), 0.0f);
  const ShapeMatch mirrored = CompareRoadShapes(a, Mirrored(a));
  EXPECT_NEAR(mirrored.Difference(), 0.0f, 1e-6f);
  EXPECT_TRUE(mirrored.mirrored);
  const ShapeMatch reversed = CompareRoadShapes(a, Reversed(a));
  EXPECT_NEAR(reversed.Difference(), 0.0f, 1e-6f);
  EXPECT_TRUE(reversed.reversed);
  EXPECT_FALSE(reversed.mirrored);
}

TEST(LevelSimilarityTest, ALoopStartedElsewhereIsTheSameLoopButAnOpenRoadIsNot) {
  const LevelProperties loop = Road("Boss1", 4.0f, 1.0f, true);
  const LevelProperties later = Road("Boss2", 4.0f, 1.0f, true, 0.3f);
  const ShapeMatch m = CompareRoadShapes(loop, later);
  EXPECT_LT(m.Difference(), 1e-3f);
  EXPECT_EQ(m.shift, 30);
  // The same shift between two open roads moves the bends to other parts of the race.
  const LevelProperties open = Road("Level1", 4.0f, 1.0f);
  const LevelProperties openLater = Road("Level2", 4.0f, 1.0f, false, 0.3f);
  EXPECT_GT(CompareRoadShapes(open, openLater).Difference(), kNearCopyShape);
}

TEST(LevelSimilarityTest, OtherBendsOrOtherHillsMakeAnotherLevel) {
  const LevelProperties a = Road("LevelA", 5.0f, 2.0f);
  EXPECT_GT(CompareRoadShapes(a, Road("LevelB", 8.0f, 2.0f)).curvature, kNearCopyShape);
  // The same bends over other hills: the height alone tells them apart.
  const ShapeMatch hills = CompareRoadShapes(a, Road("LevelC", 5.0f, 3.0f));
  EXPECT_LT(hills.curvature, 1e-6f);
  EXPECT_GT(hills.height, kNearCopyShape);
  EXPECT_GT(hills.Difference(), kNearCopyShape);
}

TEST(LevelSimilarityTest, ProfilesThatCannotBeComparedNeverMatch) {
  const LevelProperties a = Road("LevelA", 5.0f, 2.0f);
  LevelProperties empty;
  empty.scene = "Empty";
  EXPECT_TRUE(std::isinf(CompareRoadShapes(a, empty).Difference()));
  LevelProperties shorter = a;
  shorter.curvatureProfile.resize(50);
  shorter.heightProfile.resize(50);
  EXPECT_TRUE(std::isinf(CompareRoadShapes(a, shorter).Difference()));
  EXPECT_TRUE(FindNearCopyPairs({a, empty, shorter}).empty());
}

TEST(LevelSimilarityTest, EveryPairOfNearCopiesIsNamed) {
  const std::vector<LevelProperties> levels = {Road("Level01", 5.0f, 2.0f), Road("Level02", 8.0f, 3.0f),
                                               Mirrored(Road("Level03", 5.0f, 2.0f)),
                                               Reversed(Road("Level04", 8.0f, 3.0f))};
  const std::vector<NearCopy> pairs = FindNearCopyPairs(levels);
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(pairs[0].first, 0u);
  EXPECT_EQ(pairs[0].second, 2u);
  EXPECT_EQ(pairs[1].first, 1u);
  EXPECT_EQ(pairs[1].second, 3u);
  const std::string text = DescribeNearCopy(levels, pairs[0]);
  EXPECT_NE(text.find("Level01 and Level03 are near-copies (mirrored"), std::string::npos) << text;
  EXPECT_NE(DescribeNearCopy(levels, pairs[1]).find("ridden the other way"), std::string::npos);
  const NearCopy closest = ClosestPair({levels[0], levels[1], levels[2]});
  EXPECT_EQ(closest.first, 0u);
  EXPECT_EQ(closest.second, 2u);
  EXPECT_TRUE(FindNearCopyPairs({levels[0], levels[1]}).empty());
}

}  // namespace
}  // namespace RaceGame::Levels
