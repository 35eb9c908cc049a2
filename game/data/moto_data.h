#pragma once
// MotoData: the motorbike table, carrying the player's progress on each motorbike: the upgrade
// levels of handling [0], top speed [1] and acceleration [2] (each 0..UpgradeMax, saved as
// "Moto_<id>") and which motorbikes are unlocked ("Moto_UnlcokData"). The progress is read once when
// the table is built; afterwards the table is the truth and the saving operations write it back.
#include <array>
#include <vector>

#include "game/data/base_data.h"
#include "game/data/table_rows.h"

namespace RaceGame::Data {

template <class T = MotoDataNode>
class MotoData : public BaseData<T> {
 public:
  /// Upgrade levels per motorbike: [0] handling, [1] top speed, [2] acceleration.
  std::vector<std::array<int, 3>> MotoUpgrade;
  /// 1 = unlocked, 0 = locked, one per motorbike.
  std::vector<int> UnlcokData;
  /// The level sum of a fully upgraded motorbike: UpgradeMax * 3.
  int AllLevelMax = 0;

  /// Stores the rows and reads the player's progress (see ReadData).
  void Init(std::vector<T> _list) override;
  /// Upgrade levels from "Moto_<id>" (zeros when not saved) and the unlocks from "Moto_UnlcokData"
  /// fitted to the row count; with no unlocks saved, motorbike 0 is unlocked and that is saved at once.
  void ReadData();
  /// The live levels of a motorbike; nullptr (logged) for an id outside the table.
  std::array<int, 3>* GetUpgradeData(int _moto_id);
  /// The level sum has reached AllLevelMax.
  bool IsAllLevelMax(int _moto_id) const;
  /// Sets one property's level; with `_isSave` writes the motorbike's three levels.
  void SetUpgradeLevel(int _moto_id, int _prop_id, int _level, bool _isSave = true);
  bool IsUnlock(int _moto_id) const;
  /// Locks or unlocks an id inside the table (others change nothing); with `_isSave` writes the unlocks.
  void SetUnlock(int _moto_id, bool _isUnLock, bool _isSave = false);
  /// As many motorbikes are fully upgraded (locked ones included) as are unlocked.
  bool IsUnlockMotoLevelMax() const;
  /// The lowest unlocked motorbike that is not fully upgraded; -1 when there is none.
  int GetUpgradeMotoId() const;
  /// Ids of the locked motorbikes, ascending.
  std::vector<int> GetLockMoto() const;
  /// Level sum / 3 (0..5); 0 for an id outside the table.
  int GetStar(int _id) const;

 private:
  int LevelSum(int _moto_id) const;
  void SaveUpgrade(int _moto_id) const;
};

extern template class MotoData<MotoDataNode>;

}  // namespace RaceGame::Data
