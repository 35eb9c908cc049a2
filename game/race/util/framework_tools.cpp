#include "game/race/util/framework_tools.h"

#include <limits>

namespace Race::FrameworkTools {

int RandomIndex(std::size_t count) {
  if (count == 0) return -1;
  if (count == 1) return 0;
  // Collections the race picks from are small; larger ones pick among the first INT_MAX.
  const std::size_t capped = count > static_cast<std::size_t>(std::numeric_limits<int>::max())
                                 ? static_cast<std::size_t>(std::numeric_limits<int>::max())
                                 : count;
  return Random(0, static_cast<int>(capped));
}

}  // namespace Race::FrameworkTools
