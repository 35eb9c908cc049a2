/*
 * Scores how alike two roads are from the curvature and height profiles in LevelProperties.
 * Reading scores one way of laying road b over road a, and CompareRoadShapes keeps the best of the
 * readings it tries. FindNearCopyPairs and ClosestPair apply that to each pair of a list, and
 * DescribeNearCopy words one result. Pairs hold indexes, so they are valid only with the list they
 * came from.
 */
#include "game/levels/level_similarity.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace RaceGame::Levels {
namespace {

/// One reading of b against a: b mirrored and/or reversed, then started `shift` parts later.
ShapeMatch Reading(const LevelProperties& a, const LevelProperties& b, bool mirrored, bool reversed,
                   int shift) {
  // CompareRoadShapes has made sure that all four profiles have this same size and that it is not
  // zero; the modulo and the division by n depend on it.
  const std::size_t n = a.curvatureProfile.size();
  float gap = 0.0f, magnitude = 0.0f, height = 0.0f;
  for (std::size_t i = 0; i < n; ++i) {
    // Adding n first keeps the unsigned subtraction from wrapping. With 100 parts and a shift of
    // 25, part 0 of a is held against part 75 of b.
    std::size_t k = (i + n - static_cast<std::size_t>(shift)) % n;
    if (reversed) k = n - 1 - k;
    // Ridden the other way a right-hander is a left-hander, and the road falls where it rose.
    float turn = b.curvatureProfile[k];
    // Mirroring and reversing each swap left and right, so together they cancel out.
    if (mirrored != reversed) turn = -turn;
    gap += std::fabs(a.curvatureProfile[i] - turn);
    magnitude += 0.5f * (std::fabs(a.curvatureProfile[i]) + std::fabs(turn));
    height += std::fabs(a.heightProfile[i] - b.heightProfile[k]);
  }
  ShapeMatch m;
  m.mirrored = mirrored;
  m.reversed = reversed;
  m.shift = shift;
  // Equal roads give 0, and turns of 0.01 against -0.01 give 0.02 / 0.01 = 2. Two straight roads
  // have no magnitude and get 0, which leaves the height to decide.
  m.curvature = magnitude > 0.0f ? gap / magnitude : 0.0f;
  // The floor of 1 m keeps tiny height differences between nearly flat roads from looking large.
  const float range = std::max({a.HeightRange(), b.HeightRange(), 1.0f});
  m.height = height / static_cast<float>(n) / range;
  return m;
}

}  // namespace

ShapeMatch CompareRoadShapes(const LevelProperties& a, const LevelProperties& b) {
  ShapeMatch best;
  // Infinity loses to any finite reading and is also the answer when the profiles cannot be
  // compared.
  best.curvature = best.height = std::numeric_limits<float>::infinity();
  const std::size_t n = a.curvatureProfile.size();
  if (n == 0 || b.curvatureProfile.size() != n || a.heightProfile.size() != n || b.heightProfile.size() != n)
    return best;
  // A loop has no first point a rider would notice: try every start.
  const int shifts = a.closed && b.closed ? static_cast<int>(n) : 1;
  // Two loops of 100 parts take 400 readings.
  for (int shift = 0; shift < shifts; ++shift)
    for (bool mirrored : {false, true})
      for (bool reversed : {false, true}) {
        const ShapeMatch m = Reading(a, b, mirrored, reversed, shift);
        // Strictly smaller, so on a tie the earlier reading stays, and the plain one is tried
        // first.
        if (m.Difference() < best.Difference()) best = m;
      }
  return best;
}

std::vector<NearCopy> FindNearCopyPairs(const std::vector<LevelProperties>& levels, float threshold) {
  std::vector<NearCopy> out;
  for (std::size_t i = 0; i < levels.size(); ++i)
    for (std::size_t k = i + 1; k < levels.size(); ++k) {
      const ShapeMatch m = CompareRoadShapes(levels[i], levels[k]);
      // A difference equal to the threshold is not a near-copy.
      if (m.Difference() < threshold) out.push_back({i, k, m});
    }
  return out;
}

std::string DescribeNearCopy(const std::vector<LevelProperties>& levels, const NearCopy& pair,
                             float threshold) {
  std::string how;
  if (pair.match.mirrored) how += "mirrored";
  if (pair.match.reversed) how += std::string(how.empty() ? "" : ", ") + "ridden the other way";
  if (pair.match.shift != 0)
    how += std::string(how.empty() ? "" : ", ") + "started " +
           std::to_string(
               pair.match.shift * 100 /
               static_cast<int>(std::max<std::size_t>(1, levels[pair.first].curvatureProfile.size()))) +
           "% of the loop later";
  if (!how.empty()) how += "; ";
  return levels[pair.first].scene + " and " + levels[pair.second].scene + " are near-copies (" + how +
         "shape difference " + Fixed(pair.match.Difference(), 2) + ", at least " + Fixed(threshold, 2) +
         " wanted)";
}

// With fewer than two levels both indexes stay 0 and the difference is infinite, so look at the
// difference before using them.
NearCopy ClosestPair(const std::vector<LevelProperties>& levels) {
  NearCopy best;
  best.match.curvature = best.match.height = std::numeric_limits<float>::infinity();
  for (std::size_t i = 0; i < levels.size(); ++i)
    for (std::size_t k = i + 1; k < levels.size(); ++k) {
      const ShapeMatch m = CompareRoadShapes(levels[i], levels[k]);
      if (m.Difference() < best.match.Difference()) best = {i, k, m};
    }
  return best;
}

}  // namespace RaceGame::Levels
