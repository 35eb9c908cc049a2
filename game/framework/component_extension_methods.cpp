/*
 * Wraps a callback in a small coroutine that the component runs, so the call happens after a delay
 * or at the end of the frame. DelayToDo hands inactive objects to a SequenceAction instead, while
 * WaitForEndFrame drops the callback.
 */
#include "game/framework/component_extension_methods.h"

#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "game/framework/sequence_action.h"

namespace TarnFramework::Core {

namespace {
// Parameters by value: they live in the coroutine frame for the whole wait.
engine::Routine DelayRoutine(float delay, bool gameTime, std::function<void()> action) {
  // Both waits take milliseconds, so a delay of 0.5 seconds becomes 500.
  if (gameTime)
    co_await engine::WaitMs(static_cast<double>(delay) * 1000.0);
  else
    co_await engine::WaitRealMs(static_cast<double>(delay) * 1000.0);
  // Invoking an empty std::function would throw, so a missing action just ends the routine.
  if (action) action();
}

engine::Routine EndOfFrameRoutine(std::function<void()> action) {
  co_await engine::WaitEndOfFrame{};
  if (action) action();
}
}  // namespace

void ComponentExtensionMethods::DelayToDo(engine::Component* _script, float _delay,
                                          std::function<void()> _action, bool isTimeScale) {
  if (_script == nullptr) return;
  if (_script->gameObject().activeInHierarchy()) {
    _script->StartRoutine(DelayRoutine(_delay, isTimeScale, std::move(_action)));
    return;
  }
  SequenceAction::Create()->Delay(_delay, std::move(_action)).Execute();
}

void ComponentExtensionMethods::WaitForEndFrame(engine::Component* _script, std::function<void()> _action) {
  if (_script == nullptr || !_script->gameObject().activeInHierarchy()) return;
  _script->StartRoutine(EndOfFrameRoutine(std::move(_action)));
}

}  // namespace TarnFramework::Core
