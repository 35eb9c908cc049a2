#pragma once
// Spreads random values over an interval: each draw comes from a different equal slice.
#include <vector>

#include "game/race/util/float_range.h"

namespace Race {

/// Draws from `count` equal sub-ranges of [min, max], each at most once.
class SpeedRandom {
 public:
  /// Stores the interval and the slice count (a negative count reads as 0) and makes the slices.
  void Init(float _min, float _max, int _count);
  /// Appends the `count` equal slices of [min, max] to speedArea (none when count < 1).
  void SplitSpeedArea();
  /// Takes a random slice out of speedArea and returns its FloatRange::Random(), that is
  /// a + r - b/2 for slice [a, b], r in [0, b]. With no slice left: 0, and an error is logged.
  float RandomSpeed();

  float min = 0.0f;
  float max = 0.0f;
  int count = 0;
  std::vector<FloatRange> speedArea;  ///< slices not yet used
};

}  // namespace Race
