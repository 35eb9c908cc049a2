/*
 * Compares the current real time with a stored timestamp; nothing is counted down, so the checker
 * needs no per-frame call.
 */
#include "game/race/util/time_checker.h"

#include "engine/core/time.h"

namespace Race {

namespace {
float Now() {
  return static_cast<float>(engine::Time::RealtimeSinceStartup());
}
}  // namespace

TimeChecker& TimeChecker::Init(float _delay) {
  timestamp = Now();
  delay = _delay;
  return *this;
}

bool TimeChecker::CanDo() const {
  return Now() - timestamp > delay;
}

void TimeChecker::Dump() {
  timestamp = Now();
}

}  // namespace Race
