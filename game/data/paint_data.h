#pragma once
// PaintData: the paint table, carrying which paints the player has unlocked ("Paint_PaintUnlcok"),
// the paint being earned ("Paint_PaintProgressId") and the points towards it ("Paint_PaintProgress";
// 100 completes it). Read once when the table is built; SaveData writes all three back.
#include <vector>

#include "game/data/base_data.h"
#include "game/data/table_rows.h"

namespace RaceGame::Data {

template <class T = PaintDataNode>
class PaintData : public BaseData<T> {
 public:
  /// The paint currently being earned.
  int PaintProgressId = 1;
  /// Points towards it; 100 completes it.
  int PaintProgress = 0;
  /// 1 = unlocked, 0 = locked, one per paint.
  std::vector<int> PaintUnlcok;

  /// Stores the rows and reads the player's progress.
  void Init(std::vector<T> _list) override;
  /// The saved progress; with no unlocks saved only paint 0 is unlocked (nothing is written).
  void ReadData();
  /// Writes the progress id, the progress and the unlocks.
  void SaveData();
  bool IsUnlock(int _paint_id) const;
  /// Locks or unlocks an id inside the table (others change nothing); with `_isSave` writes the unlocks.
  void SetUnlock(int _paint_id, bool _isUnLock, bool _isSave = false);
  /// Which paint the player is earning: moves on to the next locked paint once the present one is
  /// complete. The paint id, or -1 when there is nothing to earn (nothing changes then).
  int RefreshProgressId();
  /// Adds points; at 100 the progress moves to the next paint (wrapping to 0) and restarts at 0, and
  /// the result is true. The completed paint is not unlocked here. Saves when `_isSave`.
  bool ProgressUpdate(int _value, bool _isSave);
};

extern template class PaintData<PaintDataNode>;

}  // namespace RaceGame::Data
