#pragma once
// Telling levels apart by the shape of their roads. Two levels are near-copies when both their
// curvature and their height profiles (LevelProperties, one value per hundredth of the road) are
// close, read the way a rider would recognise the road: mirrored left for right, ridden the other
// way round, and, for two loops, started from any point of the loop.
#include <cstddef>
#include <string>
#include <vector>

#include "game/levels/level_properties.h"

namespace RaceGame::Levels {

/// Below this shape difference two levels are near-copies.
inline constexpr float kNearCopyShape = 0.2f;

/// How alike two roads are at their closest reading.
struct ShapeMatch {
  float curvature = 0.0f;  ///< mean gap of the curvature profiles over their mean magnitude
  float height = 0.0f;     ///< mean gap of the height profiles over the larger height range
  bool mirrored = false;   ///< left read as right
  bool reversed = false;   ///< one road ridden the other way
  int shift = 0;           ///< loops: parts of the road the second is started later
  /// The difference: the larger of the two gaps, 0 for the same road.
  float Difference() const { return curvature > height ? curvature : height; }
};

/// The closest reading of `b` against `a` (the one with the smallest difference). Profiles of
/// different sizes or empty ones never match (an infinite difference).
ShapeMatch CompareRoadShapes(const LevelProperties& a, const LevelProperties& b);

/// One pair of near-copies, by index into the list given.
struct NearCopy {
  std::size_t first = 0;
  std::size_t second = 0;
  ShapeMatch match;
};

/// Every pair of levels in `levels` whose difference is below `threshold`, in list order.
std::vector<NearCopy> FindNearCopyPairs(const std::vector<LevelProperties>& levels,
                                        float threshold = kNearCopyShape);

/// "Level04 and Level11 are near-copies (mirrored; shape difference 0.08, at least 0.20 wanted)".
std::string DescribeNearCopy(const std::vector<LevelProperties>& levels, const NearCopy& pair,
                             float threshold = kNearCopyShape);

/// The smallest difference between any two levels of the list, and which (infinite for fewer than two).
NearCopy ClosestPair(const std::vector<LevelProperties>& levels);

}  // namespace RaceGame::Levels
