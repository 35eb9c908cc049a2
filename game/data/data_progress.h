#pragma once
// DataProgress: a saved step counter that becomes active once it has taken its length in steps. The
// game has one, the boss cadence ("BossProgress", length 4): the fourth qualifying ordinary win makes
// it active, so the next level to play is a boss level; winning that resets it. The counter is kept
// in the store as the int array [step, stepLen].
#include <string>

namespace RaceGame::Data {

class DataProgress {
 public:
  /// The counter has reached its length (see isActive).
  bool active = false;
  /// Steps taken.
  int step = 0;
  /// Steps needed.
  int stepLen = 0;
  /// Store key of the [step, stepLen] array.
  std::string key;

  bool isActive() const { return active; }

  /// Restores [step, stepLen] from the store under `_key` (the saved length wins over `_stepLen`);
  /// without a readable saved value starts at `_start` with `_stepLen`, inactive, writing nothing.
  void Init(int _start, int _stepLen, std::string _key);
  /// One step; a full counter starts again at 1. Saves.
  void Step();
  /// Sets the step and saves.
  void SetStep(int _step);
  /// Back to step 0, inactive; saves when `isSave`.
  void Reset(bool isSave = true);
  /// step / stepLen (0 for a counter without length).
  float GetPercent() const;
  /// The value one step back: clamp(step - 1, 0, stepLen) / stepLen (0 for a counter without length).
  float GetLastPercent() const;

 private:
  void Save() const;
};

}  // namespace RaceGame::Data
