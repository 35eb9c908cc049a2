#pragma once
// TimerStateLogic_Agent: a timed reaction (begin, run for a while, end) bound to one motorbike
// control, and its two kinds: the hit reaction (TimerStateLogic_Agent_MotoHit: a short speed-cap
// cut, for rivals also no yaw alignment and a throttle cut) used by the player and the rivals,
// and the rivals' random side-step loop (TimerStateLogic_Agent_RandomMove). The owner calls
// Logic() once per physics step.
#include "game/race/util/state_logic.h"

namespace RaceGame::Moto {

class MotoUserControl;

class TimerStateLogic_Agent : public Race::TimerStateLogic {
 public:
  /// The control the reaction acts on; it owns the reaction, so it outlives it.
  MotoUserControl* agent = nullptr;

  using Race::TimerStateLogic::Init;  // the state table's own Init stays callable
  /// Binds `_agent`, builds the state table, then OnInit(). Returns the reaction.
  TimerStateLogic_Agent& Init(MotoUserControl* _agent);
  /// Begin: the base step, then OnBegin().
  void StateFun1() override;
  /// End: the base step, then OnEnd().
  void StateFun3() override;

  virtual void OnInit() {}
  virtual void OnBegin() {}
  virtual void OnEnd() {}
};

/// A hit: for its time the control's speed cap is multiplied by f_params; a rival also loses its
/// yaw alignment and 90 % of its throttle. The first hit cuts to 0.7, every later one to 0.8.
class TimerStateLogic_Agent_MotoHit final : public TimerStateLogic_Agent {
 public:
  /// Throttle factor of a rival during a hit.
  static constexpr float kRivalThrottle = 0.1f;
  /// Cap factor of the hits after the first.
  static constexpr float kLaterHits = 0.8f;

  /// Speed-cap factor of the next hit reaction.
  float f_params = 0.7f;

  void OnInit() override;
  void OnBegin() override;
  void OnEnd() override;
};

/// A rival's random side steps: every 1-10 s while it races, the goal offset moves 1.5-2 to a
/// random side near the centre, or back toward the centre when 4 or more out. A period that ends
/// while the rival is not racing is not renewed.
class TimerStateLogic_Agent_RandomMove final : public TimerStateLogic_Agent {
 public:
  void OnBegin() override;
  void OnEnd() override;
};

}  // namespace RaceGame::Moto
