/*
 * Keeps the player's upgrade levels and unlock flags for the motorbikes in the table. Init fills
 * the rows and then reads both from the store, using the row index as the motorbike id throughout.
 * The setters change the vectors in memory and write them back only when asked to save, while the
 * queries work from memory alone. Init has to run before the rest, since it gives both vectors
 * their size.
 */
#include "game/data/moto_data.h"

#include <algorithm>
#include <limits>
#include <string>

#include "game/data/game_define.h"
#include "game/data/store_tools.h"
#include "game/framework/tarn_debug.h"

namespace RaceGame::Data {

using TarnFramework::Core::TarnDebug;

namespace {

std::string UpgradeKey(int id) {
  return "Moto_" + std::to_string(id);
}

bool InRange(int id, std::size_t count) {
  return id >= 0 && static_cast<std::size_t>(id) < count;
}

}  // namespace

template <class T>
void MotoData<T>::Init(std::vector<T> _list) {
  // The base class has to take the rows first: the sizes of MotoUpgrade and UnlcokData both come
  // from dataList.
  BaseData<T>::Init(std::move(_list));
  MotoUpgrade.assign(this->dataList.size(), std::array<int, 3>{0, 0, 0});
  // Three upgradable properties per motorbike, so an UpgradeMax of 5 gives a total of 15.
  AllLevelMax = GameDefine::UpgradeMax * 3;
  ReadData();
}

template <class T>
void MotoData<T>::ReadData() {
  const std::size_t count = this->dataList.size();
  // Resetting to zeros first means a motorbike with no usable saved value ends up with no
  // upgrades, even when ReadData is called again.
  MotoUpgrade.assign(count, std::array<int, 3>{0, 0, 0});
  for (std::size_t i = 0; i < count; ++i) {
    const std::string key = UpgradeKey(static_cast<int>(i));
    const auto saved = StoreTools::GetIntArray(key);
    if (!saved || saved->empty()) continue;
    if (saved->size() < 3) {
      // Three levels are needed; a shorter value cannot be the player's and counts as not saved.
      TarnDebug::Warnning("MotoData: the saved value \"" + key + "\" = \"" +
                          StoreTools::FormatIntArray(*saved) +
                          "\" holds fewer than three levels; the motorbike starts from no upgrades");
      continue;
    }
    if (saved->size() > 3)
      TarnDebug::Warnning("MotoData: the saved value \"" + key +
                          "\" holds more than three levels; the first three count");
    std::copy_n(saved->begin(), 3, MotoUpgrade[i].begin());
  }

  if (auto unlocks = StoreTools::GetIntArray("Moto_UnlcokData")) {
    // Fits the saved flags to the present table: with three saved flags and five rows, ids 3 and 4
    // start locked; flags past the last row are dropped.
    unlocks->resize(count, 0);
    UnlcokData = std::move(*unlocks);
  } else {
    // The vector must have its size before SetUnlock, whose range check would otherwise ignore
    // motorbike 0. Saving at once means the next load finds a value and takes the other branch.
    UnlcokData.assign(count, 0);
    SetUnlock(0, true, true);
  }
}

template <class T>
std::array<int, 3>* MotoData<T>::GetUpgradeData(int _moto_id) {
  if (!InRange(_moto_id, MotoUpgrade.size())) {
    TarnDebug::Error("MotoData: no motorbike " + std::to_string(_moto_id) + " (the table has " +
                     std::to_string(MotoUpgrade.size()) + ")");
    return nullptr;
  }
  // Points into MotoUpgrade, so callers can edit the levels in place, but the pointer must not be
  // kept across Init or ReadData, which reassign the vector.
  return &MotoUpgrade[static_cast<std::size_t>(_moto_id)];
}

template <class T>
int MotoData<T>::LevelSum(int _moto_id) const {
  if (!InRange(_moto_id, MotoUpgrade.size())) return 0;
  const auto& levels = MotoUpgrade[static_cast<std::size_t>(_moto_id)];
  // Saved levels are not trusted to be small: the sum must not wrap round.
  const long long sum = static_cast<long long>(levels[0]) + levels[1] + levels[2];
  return static_cast<int>(
      std::clamp<long long>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

template <class T>
bool MotoData<T>::IsAllLevelMax(int _moto_id) const {
  // Needed besides the check in LevelSum, which gives 0 for an unknown id; that would pass as full
  // if AllLevelMax were 0.
  if (!InRange(_moto_id, MotoUpgrade.size())) return false;
  return LevelSum(_moto_id) >= AllLevelMax;
}

template <class T>
void MotoData<T>::SetUpgradeLevel(int _moto_id, int _prop_id, int _level, bool _isSave) {
  std::array<int, 3>* levels = GetUpgradeData(_moto_id);
  if (levels == nullptr) return;
  if (_prop_id < 0 || _prop_id > 2) {
    TarnDebug::Error("MotoData: no upgradable property " + std::to_string(_prop_id) +
                     " (0 handling, 1 top speed, 2 acceleration)");
    return;
  }
  (*levels)[static_cast<std::size_t>(_prop_id)] = _level;
  // Without saving, the new level lives only in memory until a later save of the same motorbike
  // writes all three levels.
  if (_isSave) SaveUpgrade(_moto_id);
}

template <class T>
void MotoData<T>::SaveUpgrade(int _moto_id) const {
  // Indexes without a range check, so the id must be valid; SetUpgradeLevel has already tested it
  // through GetUpgradeData.
  StoreTools::SetIntArray(UpgradeKey(_moto_id), MotoUpgrade[static_cast<std::size_t>(_moto_id)]);
}

template <class T>
bool MotoData<T>::IsUnlock(int _moto_id) const {
  // Only the value 1 means unlocked; GetLockMoto applies the same test, so any other stored number
  // counts as locked in both.
  return InRange(_moto_id, UnlcokData.size()) && UnlcokData[static_cast<std::size_t>(_moto_id)] == 1;
}

template <class T>
void MotoData<T>::SetUnlock(int _moto_id, bool _isUnLock, bool _isSave) {
  if (!InRange(_moto_id, UnlcokData.size())) return;
  UnlcokData[static_cast<std::size_t>(_moto_id)] = _isUnLock ? 1 : 0;
  if (_isSave) StoreTools::SetIntArray("Moto_UnlcokData", UnlcokData);
}

template <class T>
bool MotoData<T>::IsUnlockMotoLevelMax() const {
  int unlocked = 0;
  int full = 0;
  for (std::size_t i = 0; i < MotoUpgrade.size(); ++i) {
    if (IsUnlock(static_cast<int>(i))) ++unlocked;
    if (IsAllLevelMax(static_cast<int>(i))) ++full;
  }
  return unlocked == full;
}

template <class T>
int MotoData<T>::GetUpgradeMotoId() const {
  // Scans from id 0, so the lowest unlocked motorbike with upgrades left is chosen; -1 means there
  // is none.
  for (std::size_t i = 0; i < MotoUpgrade.size(); ++i) {
    const int id = static_cast<int>(i);
    if (IsUnlock(id) && !IsAllLevelMax(id)) return id;
  }
  return -1;
}

template <class T>
std::vector<int> MotoData<T>::GetLockMoto() const {
  std::vector<int> ids;
  // Ids come out in ascending order, which GameHelper::GetNewCarId relies on when it keeps the
  // first two: flags {1, 0, 1, 0} give {1, 3}.
  for (std::size_t i = 0; i < UnlcokData.size(); ++i)
    if (UnlcokData[i] != 1) ids.push_back(static_cast<int>(i));
  return ids;
}

template <class T>
int MotoData<T>::GetStar(int _id) const {
  // Average level with the fraction dropped: levels {2, 2, 1} sum to 5 and give 1. An unknown id
  // gives 0.
  return LevelSum(_id) / 3;
}

// The member definitions sit in this source file, so a row type without its own line here would
// fail to link.
template class MotoData<MotoDataNode>;

}  // namespace RaceGame::Data
