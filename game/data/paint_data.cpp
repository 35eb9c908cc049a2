/*
 * Carries the player's unlock flags, the id of the paint being earned and the points towards it
 * alongside the paint rows. ProgressUpdate adds points and steps the id on, while
 * RefreshProgressId moves a completed id to a locked paint. Neither sets an unlock flag; that
 * happens through SetUnlock. RefreshProgressId changes memory only, so its new id reaches the
 * store with the next SaveData.
 */
#include "game/data/paint_data.h"

#include <algorithm>
#include <limits>

#include "engine/store/prefs.h"
#include "game/data/store_tools.h"

namespace RaceGame::Data {

namespace {

bool InRange(int id, std::size_t count) {
  return id >= 0 && static_cast<std::size_t>(id) < count;
}

}  // namespace

template <class T>
void PaintData<T>::Init(std::vector<T> _list) {
  // The rows go in first because ReadData fits the unlock flags to dataList.size().
  BaseData<T>::Init(std::move(_list));
  ReadData();
}

template <class T>
void PaintData<T>::ReadData() {
  // The fallback is the id already in memory, so with nothing saved a fresh table keeps its
  // initial 1.
  PaintProgressId = StoreTools::GetInt("Paint_PaintProgressId", PaintProgressId);
  PaintProgress = StoreTools::GetInt("Paint_PaintProgress", 0);
  const std::size_t count = this->dataList.size();
  if (auto unlocks = StoreTools::GetIntArray("Paint_PaintUnlcok")) {
    // Fits flags saved with another row count: "1,1" read for four paints becomes 1,1,0,0, and
    // surplus flags are cut off.
    unlocks->resize(count, 0);
    PaintUnlcok = std::move(*unlocks);
  } else {
    PaintUnlcok.assign(count, 0);
    if (count > 0) PaintUnlcok[0] = 1;
  }
}

template <class T>
void PaintData<T>::SaveData() {
  // The three values describe one state: they land together or not at all.
  engine::Prefs::Transaction([this] {
    StoreTools::SetInt("Paint_PaintProgressId", PaintProgressId);
    StoreTools::SetInt("Paint_PaintProgress", PaintProgress);
    StoreTools::SetIntArray("Paint_PaintUnlcok", PaintUnlcok);
  });
}

template <class T>
bool PaintData<T>::IsUnlock(int _paint_id) const {
  return InRange(_paint_id, PaintUnlcok.size()) && PaintUnlcok[static_cast<std::size_t>(_paint_id)] == 1;
}

template <class T>
void PaintData<T>::SetUnlock(int _paint_id, bool _isUnLock, bool _isSave) {
  if (!InRange(_paint_id, PaintUnlcok.size())) return;
  PaintUnlcok[static_cast<std::size_t>(_paint_id)] = _isUnLock ? 1 : 0;
  if (_isSave) StoreTools::SetIntArray("Paint_PaintUnlcok", PaintUnlcok);
}

template <class T>
int PaintData<T>::RefreshProgressId() {
  const int count = static_cast<int>(PaintUnlcok.size());
  if (!InRange(PaintProgressId, PaintUnlcok.size()) || IsUnlock(PaintProgressId)) return -1;
  if (PaintProgress < 100) return PaintProgressId;
  // Starts after the present id and wraps: with four paints and id 2 it tries 3, 0, 1. Stopping
  // before count keeps the present id out of the search.
  for (int k = 1; k < count; ++k) {
    const int id = (PaintProgressId + k) % count;
    if (!IsUnlock(id)) {
      PaintProgressId = id;
      return id;
    }
  }
  return -1;
}

template <class T>
bool PaintData<T>::ProgressUpdate(int _value, bool _isSave) {
  // Added in long long because an int sum could overflow, which is undefined; the clamp then
  // brings it back into int range.
  const long long sum = static_cast<long long>(PaintProgress) + _value;
  PaintProgress = static_cast<int>(
      std::clamp<long long>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  bool completed = false;
  if (PaintProgress >= 100) {
    PaintProgressId += 1;
    PaintProgress = 0;
    // With five paints, completing id 4 gives 5, which wraps to 0.
    if (PaintProgressId >= this->Count()) PaintProgressId = 0;
    completed = true;
  }
  if (_isSave) SaveData();
  return completed;
}

template class PaintData<PaintDataNode>;

}  // namespace RaceGame::Data
