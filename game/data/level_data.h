#pragma once
// LevelData: the level table. Rows with IsBoss = 1 are the boss levels; every other row is an
// ordinary level. The ordinary levels in play can be narrowed to one remote-configuration variant
// (Format); both lists wrap round, so after the last level the game goes on with the first.
#include <vector>

#include "game/data/base_data.h"
#include "game/data/table_rows.h"

namespace RaceGame::Data {

template <class T = LevelDataNode>
class LevelData : public BaseData<T> {
 public:
  /// The ordinary levels in play, in row order, after variant filtering. Point into the table.
  std::vector<const T*> levels;
  /// The boss rows, in row order.
  std::vector<const T*> bossLevels;
  /// Every ordinary row, in row order, unfiltered.
  std::vector<const T*> srcLevels;

  /// Splits the rows into ordinary and boss levels (dataList stays empty: the table is read through
  /// the level look-ups only).
  void Init(std::vector<T> _list) override {
    rows_ = std::move(_list);
    levels.clear();
    bossLevels.clear();
    for (const T& row : rows_) {
      if (row.IsBoss == 1)
        bossLevels.push_back(&row);
      else
        levels.push_back(&row);
    }
    srcLevels = levels;
  }

  int LevelCount() const { return static_cast<int>(levels.size()); }
  int BossLevelCount() const { return static_cast<int>(bossLevels.size()); }
  /// levels[index mod LevelCount]; nullptr (logged) when there is none.
  const T* GetLevel(int index) const {
    const int i = WrapTableIndex(index, LevelCount(), "ordinary level");
    return i < 0 ? nullptr : levels[static_cast<std::size_t>(i)];
  }
  /// bossLevels[index mod BossLevelCount]; nullptr (logged) when there is none.
  const T* GetBossLevel(int index) const {
    const int i = WrapTableIndex(index, BossLevelCount(), "boss level");
    return i < 0 ? nullptr : bossLevels[static_cast<std::size_t>(i)];
  }
  /// The ordinary levels of variant `_abTest` and of every variant (ABTest 0), in row order.
  void Format(int _abTest) {
    levels.clear();
    for (const T* row : srcLevels)
      if (row->ABTest == _abTest || row->ABTest == 0) levels.push_back(row);
  }

 private:
  std::vector<T> rows_;
};

}  // namespace RaceGame::Data
