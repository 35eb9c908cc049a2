/*
 * Cuts an interval into equal slices and uses up one slice per draw, so Init has to run again
 * before a new series of draws.
 */
#include "game/race/util/speed_random.h"

#include "engine/core/log.h"
#include "game/race/util/framework_tools.h"

namespace Race {

void SpeedRandom::Init(float _min, float _max, int _count) {
  min = _min;
  max = _max;
  count = _count < 0 ? 0 : _count;
  speedArea.clear();
  speedArea.reserve(static_cast<std::size_t>(count));
  SplitSpeedArea();
}

void SpeedRandom::SplitSpeedArea() {
  if (count < 1) return;
  const float a = (max - min) / static_cast<float>(count);
  // For min 2, max 10 and count 4, a is 2 and the slices are [2, 4], [4, 6], [6, 8] and [8, 10].
  for (int i = 0; i < count; ++i) {
    speedArea.emplace_back(min + a * static_cast<float>(i), min + a * static_cast<float>(i + 1));
  }
}

float SpeedRandom::RandomSpeed() {
  const int index = FrameworkTools::RandomIndex(speedArea.size());
  if (index < 0) {
    engine::Log::Error("SpeedRandom: no speed slice left to draw (more draws than slices)");
    return 0.0f;
  }
  const FloatRange picked = speedArea[static_cast<std::size_t>(index)];
  speedArea.erase(speedArea.begin() + index);
  return picked.Random();
}

}  // namespace Race
