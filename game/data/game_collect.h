#pragma once
// GameCollect: how long the player stays on each screen, and small per-screen counters, for the
// analytics reports. Times are real seconds since start-up; a stretch in the background is taken
// out of a screen's time.
#include <map>
#include <string>

#include "engine/core/object.h"

namespace TarnFramework::Core {
class FrameworkMain;
}

namespace RaceGame::Data {

/// The screen the player is on.
enum class GameCollectUI : int {
  None = 0,
  Loading = 1,
  Ready = 2,
  Playing = 3,
  Result = 4,
  PropUnlock = 5,
  Upgrade = 6,
  Garage = 7,
  Setting = 8,
};

/// The value's name ("Ready"); its number for a value outside the list.
std::string GameCollectUIName(GameCollectUI ui);

class GameCollect {
 public:
  /// The single instance; made by CreateInstance, dropped with the framework root.
  static GameCollect* I;

  GameCollectUI ui_flag = GameCollectUI::None;
  /// Real time at which each screen was entered, until read.
  std::map<GameCollectUI, float> RecordTimeStamp;
  /// Real time of the last move to the background.
  float BackGroundTime = 0.0f;
  /// Real time of the last return to the foreground.
  float FrontGroundTime = 0.0f;

  /// Makes `I` once and subscribes it to the framework root's pause event.
  static GameCollect* CreateInstance();
  ~GameCollect();

  /// The player is now on `_ui`; its stamp becomes the present time. The flag has no effect.
  void UIChange(GameCollectUI _ui, bool _isRecordTimeStamp = false);
  /// Seconds since `_ui` was entered (the stamp is used up), less the last background stretch when
  /// it began after the stamp; -1 when there is no stamp.
  float GetTimeStamp(GameCollectUI _ui);
  /// GetTimeStamp with one decimal ("12.3").
  std::string GetTimeFloatFormat(GameCollectUI _ui);
  /// GetTimeStamp in whole seconds rounded up to a multiple of 5, at most 30 ("0" without a stamp).
  std::string GetTimeIntFormat(GameCollectUI _ui);
  /// Counters of a screen, in the cache group named after it under "<screen>_<key>".
  void UICacheSetInt(GameCollectUI _ui, const std::string& _key, int v);
  void UICacheAddInt(GameCollectUI _ui, const std::string& _key, int v);
  int UICacheGetInt(GameCollectUI _ui, const std::string& _key, int v) const;
  void UIClearCache(GameCollectUI _ui);

  /// The root's pause event: true on moving to the background.
  void OnPause(bool _isPause);

 private:
  engine::Ref<TarnFramework::Core::FrameworkMain> subscribed_;
};

}  // namespace RaceGame::Data
