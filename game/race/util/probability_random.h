#pragma once
// Weighted random pick of an index.
#include <span>
#include <vector>

namespace Race {

/// Picks index i of a weight list with probability weight[i] / sum of weights.
class ProbabilityRandom {
 public:
  /// Writes each index i of `Probability` weight[i] times (weights of 0 or less: never) into
  /// ProbabilityData of capacity `max`. The capacity grows to the weight sum when that is larger,
  /// so every weight counts (an error is logged).
  ProbabilityRandom(std::span<const int> Probability, int max);

  /// One of the filled entries, uniformly; -1 when no weight was positive.
  int Random() const;

  std::vector<int> ProbabilityData;  ///< each index repeated as often as its weight
  int len = 0;                       ///< number of filled entries
};

}  // namespace Race
