/*
 * Counts time down in fixed physics steps and calls the virtual Restore at expiry, which
 * TimerFloat uses to drop its held value.
 */
#include "game/race/util/timer_value.h"

#include "engine/core/time.h"

namespace Race {

bool TickExpired(float& tick, float stepLength) {
  // With a 0.02 s step the threshold is 0.0002 s, so a remainder of 0.0001 s expires now instead
  // of costing another step.
  const float crumb = 0.01f * (stepLength > 0.0f ? stepLength : 0.0f);
  if (tick > crumb) return false;
  if (tick > 0.0f) tick = 0.0f;
  return true;
}

TimerValue& TimerValue::Init() {
  action_arr = {&TimerValue::NoneLogic, &TimerValue::TickLogic};
  return *this;
}

void TimerValue::BeginTick(float _tick_add) {
  id = 1;
  tick += _tick_add;
}

void TimerValue::StopTick() {
  id = 0;
}

void TimerValue::Logic() {
  // An id set from outside to a slot that does not exist runs nothing.
  if (id < 0 || id >= static_cast<int>(action_arr.size())) return;
  const Action action = action_arr[static_cast<std::size_t>(id)];
  if (action != nullptr) (this->*action)();
}

void TimerValue::TickLogic() {
  const float step = engine::Time::FixedDeltaTime();
  tick -= step;
  if (TickExpired(tick, step)) {
    // Restore runs before id is cleared, so a BeginTick made inside an override would be stopped
    // by the next line.
    Restore();
    id = 0;
  }
}

void TimerValue::Reset() {
  id = 0;
  tick = 0.0f;
  Restore();
}

void TimerFloat::SetFloat(float _v, float /*_src*/, float _m_snd) {
  value = _v;
  restore = 0.0f;
  tick += _m_snd;
  id = 1;
}

}  // namespace Race
