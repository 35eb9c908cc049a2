/*
 * Keeps the Time facade's pointer non-null through a process-wide fallback state.
 */
#include "engine/core/time.h"

namespace engine {

namespace {
TimeState g_defaultState;
}

TimeState* Time::state_ = &g_defaultState;

void Time::Bind(TimeState* state) {
  state_ = state != nullptr ? state : &g_defaultState;
  // Unbinding also wipes values written there earlier.
  if (state == nullptr) g_defaultState = TimeState{};
}

}  // namespace engine
