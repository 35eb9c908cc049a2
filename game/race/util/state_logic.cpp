/*
 * Dispatches the current state through a table of member pointers. In the timed machine Start sets
 * the time and enters state 2; later Logic calls count down, and the end handler runs one call
 * after expiry.
 */
#include "game/race/util/state_logic.h"

#include "engine/core/time.h"
#include "game/race/util/timer_value.h"

namespace Race {

void StateLogic::Init() {
  statusFuns = {&StateLogic::StateFun0, &StateLogic::StateFun1, &StateLogic::StateFun2,
                &StateLogic::StateFun3, &StateLogic::StateFun4};
}

void StateLogic::Logic() {
  if (_status < 0 || _status >= static_cast<int>(statusFuns.size())) return;
  const StateFun fun = statusFuns[static_cast<std::size_t>(_status)];
  if (fun != nullptr) (this->*fun)();
}

void TimerStateLogic::Start(float time) {
  tick = time;
  // The virtual call runs a subclass's begin work inside Start, without waiting for Logic.
  if (isStateReset || status() == 0) StateFun1();
}

void TimerStateLogic::StateFun1() {
  set_status(2);
}

void TimerStateLogic::StateFun2() {
  const float step = engine::Time::FixedDeltaTime();
  tick -= step;
  if (TickExpired(tick, step)) set_status(3);
}

void TimerStateLogic::StateFun3() {
  set_status(0);
}

}  // namespace Race
