#pragma once
// One-shot countdowns that their owner advances once per physics step.
#include <array>

namespace Race {

/// True when a countdown with `tick` seconds left has run out. Counts as run out within 1 % of a
/// step of zero, so a hold of n steps (0.2 s at 0.02 s steps) ends in step n even though
/// subtracting float step lengths leaves a crumb of rounding. A crumb left is dropped to 0.
bool TickExpired(float& tick, float stepLength);

/// A countdown: BeginTick starts it, Logic (once per physics step) counts it down, and at expiry
/// Restore() runs once.
class TimerValue {
 public:
  using Action = void (TimerValue::*)();

  TimerValue() = default;
  TimerValue(const TimerValue&) = default;
  TimerValue& operator=(const TimerValue&) = default;
  virtual ~TimerValue() = default;

  /// Binds the two actions (idle, counting); returns the timer. Call before Logic.
  TimerValue& Init();
  /// Starts counting; adds `_tick_add` seconds to what remains.
  void BeginTick(float _tick_add);
  /// Stops counting; the remaining time is kept.
  void StopTick();
  /// Runs the action of slot `id`. Once per physics step.
  void Logic();
  /// Slot 0: does nothing.
  void NoneLogic() {}
  /// Slot 1: counts down one physics step; at expiry Restore() then idle. `tick` keeps the zero or
  /// negative remainder.
  void TickLogic();
  /// Runs at expiry and on Reset.
  virtual void Restore() {}
  /// Idle, no time left, then Restore().
  void Reset();

  float tick = 0.0f;  ///< remaining seconds
  /// Bound from the start as well as by Init, so a Logic before Init is harmless.
  std::array<Action, 2> action_arr{&TimerValue::NoneLogic, &TimerValue::TickLogic};
  int id = 0;  ///< slot Logic runs: 0 idle, 1 counting
};

/// A float that takes a value for a while and then falls back to `restore` (0).
class TimerFloat : public TimerValue {
 public:
  /// value = _v, restore = 0, adds `_m_snd` seconds to the hold and starts counting.
  /// `_src` is accepted for the callers' sake and not used.
  void SetFloat(float _v, float _src, float _m_snd);
  void Restore() override { value = restore; }

  float value = 0.0f;    ///< current value, read by the owner
  float restore = 0.0f;  ///< value taken at expiry
};

}  // namespace Race
