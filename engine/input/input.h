#pragma once
// Input: static access to the pointer state of the current runtime's InputSystem, as game code
// reads it. Without an input system it reads as no pointer at all. The mouse calls treat the
// pointers as one button 0: held while any pointer is down, at the first pointer's position.
#include <span>

#include "engine/input/pointer.h"

namespace engine {

class Input {
 public:
  /// This frame's pointer events in the order they happened.
  static std::span<const PointerEvent> pointerEvents();
  /// Pointers down this frame or lifted this frame, in order of touch-down.
  static std::span<const Pointer> pointers();
  /// Number of pointers() (lifted-this-frame ones included, as touch counts usually are).
  static int touchCount() { return static_cast<int>(pointers().size()); }
  /// The index-th of pointers(); index must be below touchCount().
  static const Pointer& GetTouch(int index) { return pointers()[static_cast<std::size_t>(index)]; }
  /// The pointer with `id`, or nullptr.
  static const Pointer* FindPointer(int id);
  /// Pointers down now.
  static int heldCount();

  /// Where the first pointer down is, or where the last one was (pixels, y up).
  static Vector2 mousePosition();
  /// Button 0: some pointer is down. Other buttons: false.
  static bool GetMouseButton(int button);
  /// Button 0: a pointer went down this frame while none was down.
  static bool GetMouseButtonDown(int button);
  /// Button 0: the last pointer down was lifted this frame.
  static bool GetMouseButtonUp(int button);
};

}  // namespace engine
