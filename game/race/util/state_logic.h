#pragma once
// Five-slot state machines: the base of the riders' timed reactions.
#include <array>

namespace Race {

/// A state machine with states 0..4; Logic() runs the handler of the current state.
class StateLogic {
 public:
  using StateFun = void (StateLogic::*)();

  StateLogic() = default;
  StateLogic(const StateLogic&) = default;
  StateLogic& operator=(const StateLogic&) = default;
  virtual ~StateLogic() = default;

  /// Binds slots 0..4 to StateFun0..StateFun4 (the object's own overrides).
  virtual void Init();
  /// Runs the handler of `status`; a status outside 0..4 runs nothing.
  void Logic();

  virtual void StateFun0() {}
  virtual void StateFun1() {}
  virtual void StateFun2() {}
  virtual void StateFun3() {}
  virtual void StateFun4() {}

  /// Current state (0..4).
  int status() const { return _status; }
  void set_status(int value) { _status = value; }

  int _status = 0;
  /// Member pointers to virtual handlers call the most derived override. Bound from the start
  /// as well as by Init, so a Logic before Init is harmless.
  std::array<StateFun, 5> statusFuns{&StateLogic::StateFun0, &StateLogic::StateFun1, &StateLogic::StateFun2,
                                     &StateLogic::StateFun3, &StateLogic::StateFun4};
};

/// A timed reaction: 0 idle, 1 begin, 2 running, 3 end (state 4 does nothing). Subclasses call
/// the base StateFun1 / StateFun3 first, then do their begin / end work.
class TimerStateLogic : public StateLogic {
 public:
  /// Runs for `time` seconds. From idle (or always, with isStateReset) the begin step runs at
  /// once; while running it only replaces the remaining time.
  void Start(float time);

  void StateFun0() override {}
  /// Begin: state 2.
  void StateFun1() override;
  /// Running: counts down one physics step; state 3 when the time is up.
  void StateFun2() override;
  /// End: state 0.
  void StateFun3() override;

  float tick = 0.0f;          ///< remaining seconds of the running state
  bool isStateReset = false;  ///< when true, Start re-runs the begin step even while running
};

}  // namespace Race
