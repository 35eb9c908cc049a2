/*
 * Spreads integer weights over a table of indices so that one uniform draw gives a weighted pick.
 */
#include "game/race/util/probability_random.h"

#include <string>

#include "engine/core/log.h"
#include "game/race/util/framework_tools.h"

namespace Race {

ProbabilityRandom::ProbabilityRandom(std::span<const int> Probability, int max) {
  long long sum = 0;
  // Negative weights add nothing here, matching the fill loop below, which skips them.
  for (const int weight : Probability) sum += weight > 0 ? weight : 0;
  long long capacity = max > 0 ? max : 0;
  if (sum > capacity) {
    engine::Log::Error("ProbabilityRandom: weights add up to " + std::to_string(sum) +
                       ", more than the capacity " + std::to_string(max) + "; capacity raised to fit");
    capacity = sum;
  }
  ProbabilityData.assign(static_cast<std::size_t>(capacity), 0);
  // Weights 2, 0, 1 with capacity 5 fill the table as 0, 0, 2, 0, 0 with len 3; Random draws below
  // len, so the padding is not picked.
  for (std::size_t i = 0; i < Probability.size(); ++i) {
    for (int j = 0; j < Probability[i]; ++j)
      ProbabilityData[static_cast<std::size_t>(len++)] = static_cast<int>(i);
  }
}

int ProbabilityRandom::Random() const {
  if (len <= 0) return -1;
  return ProbabilityData[static_cast<std::size_t>(FrameworkTools::Random(0, len))];
}

}  // namespace Race
