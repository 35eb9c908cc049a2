#pragma once
// SoundChecker: a sound that must not repeat too often (hit sounds on a scraping contact).
#include "game/race/util/time_checker.h"

namespace RaceGame::Moto {

/// A rate-limited sound: plays only when the checker's gap (real time) has passed.
class SoundChecker : public Race::TimeChecker {
 public:
  /// Plays sound `Id` through the bound sound player when CanDo(), then restarts the wait.
  /// Returns whether it played (no sound player bound counts as played: the wait restarts).
  bool Play(int Id, bool _isLoop = false, float volume = 1.0f);
};

}  // namespace RaceGame::Moto
