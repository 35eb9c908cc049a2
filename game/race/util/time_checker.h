#pragma once
// A rate limiter for effects and sounds that must not repeat too often.

namespace Race {

/// A rate limiter on real time since start-up (unaffected by time scale and physics steps).
class TimeChecker {
 public:
  /// Starts the wait now with a new minimum gap; returns the checker.
  TimeChecker& Init(float _delay);
  /// True when strictly more than `delay` seconds passed since the last Init, Dump or accepted Invoke.
  bool CanDo() const;
  /// Restarts the wait now.
  void Dump();
  /// Runs `action` when CanDo(), restarting the wait first; otherwise does nothing.
  template <class F>
  void Invoke(F&& action) {
    if (!CanDo()) return;
    Dump();
    action();
  }

  float timestamp = 0.0f;  ///< real time of the last accepted action, seconds since start-up
  float delay = 0.1f;      ///< minimum seconds between accepted actions
};

}  // namespace Race
