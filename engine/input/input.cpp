/*
 * Forwards reads to the system that InputSystem::Current() picks, with an empty, null, zero or
 * false answer when there is none, so callers need no check.
 */
#include "engine/input/input.h"

#include "engine/input/input_system.h"

namespace engine {

// A span owns nothing: copy events that must outlast the frame, since BeginFrame clears them.
std::span<const PointerEvent> Input::pointerEvents() {
  const InputSystem* s = InputSystem::Current();
  return s != nullptr ? s->events() : std::span<const PointerEvent>();
}

std::span<const Pointer> Input::pointers() {
  const InputSystem* s = InputSystem::Current();
  return s != nullptr ? s->pointers() : std::span<const Pointer>();
}

const Pointer* Input::FindPointer(int id) {
  const InputSystem* s = InputSystem::Current();
  return s != nullptr ? s->FindPointer(id) : nullptr;
}

int Input::heldCount() {
  const InputSystem* s = InputSystem::Current();
  return s != nullptr ? s->heldCount() : 0;
}

Vector2 Input::mousePosition() {
  const InputSystem* s = InputSystem::Current();
  return s != nullptr ? s->primaryPosition() : Vector2(0.0f);
}

// A tap that lands and lifts within one frame reads false here, because the count sees only
// pointers still down.
bool Input::GetMouseButton(int button) {
  return button == 0 && heldCount() > 0;
}

bool Input::GetMouseButtonDown(int button) {
  const InputSystem* s = InputSystem::Current();
  return button == 0 && s != nullptr && s->primaryWentDown();
}

bool Input::GetMouseButtonUp(int button) {
  const InputSystem* s = InputSystem::Current();
  return button == 0 && s != nullptr && s->primaryWentUp();
}

}  // namespace engine
