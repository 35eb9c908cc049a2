#pragma once
// BuffBase: a timed modifier attached to one motorbike control. A buff goes pool -> running
// (Begin) -> expired (the step after its time ran out) -> idle and back in its pool (End,
// Recycle). The control's buff pass steps it once per physics step (Logic). Buff objects are
// owned by their factory and handed round by pointer.
#include "game/resources/simple_pool.h"

namespace RaceGame::Moto {

class MotoUserControl;

class BuffBase {
 public:
  /// Status values.
  static constexpr int kIdle = 0;     ///< idle or pooled
  static constexpr int kRunning = 1;  ///< counting its time
  static constexpr int kExpired = 2;  ///< time ran out; ends at the next step

  BuffBase() = default;
  BuffBase(const BuffBase&) = delete;
  BuffBase& operator=(const BuffBase&) = delete;
  virtual ~BuffBase() = default;

  /// The control the buff acts on; nullptr while pooled.
  MotoUserControl* target = nullptr;
  /// The pool the buff returns to (set by the factory).
  TarnFramework::Core::SimplePool<BuffBase*>* poolRef = nullptr;
  float Duration = 0.0f;        ///< total seconds
  float Tick = 0.0f;            ///< elapsed seconds
  float Percent = 0.0f;         ///< Tick / Duration, 0..1 (1 for a buff without duration)
  float InversePercent = 0.0f;  ///< 1 - Percent
  float LeftTime = 0.0f;        ///< Duration - Tick, seconds
  int status = kIdle;

  /// Starts on `_control` for `_time` seconds.
  virtual void Begin(MotoUserControl* _control, float _time);
  /// The buff step, once per physics step of `_deltaTime` seconds: counts the time and runs
  /// BuffLogic while running; an expired buff ends.
  virtual void Logic(float _deltaTime);
  /// Lengthens the buff by `_v` seconds.
  void DurationPlus(float _v) { Duration += _v; }
  /// Per-step work of the kind; nothing in the base.
  virtual void BuffLogic(float /*_deltaTime*/) {}
  /// Leaves the control (removed from its list after the buff pass) and goes back to the pool. A
  /// buff on no control has nothing to end.
  virtual void End();
  /// Back to the pool, idle.
  virtual void Recycle();
};

}  // namespace RaceGame::Moto
