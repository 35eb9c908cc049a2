/*
 * Maps any integer id onto a valid row index, or -1 when there are no rows.
 */
#include "game/data/base_data.h"

#include "game/framework/tarn_debug.h"

namespace RaceGame::Data {

using TarnFramework::Core::TarnDebug;

int WrapTableIndex(int index, int count, const char* what) {
  if (count <= 0) {
    TarnDebug::Error(std::string("The ") + what + " table has no rows; nothing to look up at " +
                     std::to_string(index));
    return -1;
  }
  // The remainder keeps the sign of index: with 5 rows, 7 gives 2, while -7 gives -2 and ends up
  // as 3.
  const int wrapped = index % count;
  if (wrapped >= 0) return wrapped;
  TarnDebug::Warnning(std::string("The ") + what + " table was asked for the negative id " +
                      std::to_string(index) + "; it counts back from the end");
  return wrapped + count;
}

}  // namespace RaceGame::Data
