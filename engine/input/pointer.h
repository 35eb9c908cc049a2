#pragma once
// Pointer input values: what a finger (or the mouse standing in for one) did, and where each
// pointer that is down is now. Positions are screen pixels, origin bottom-left, y up (see Screen).
#include <cstdint>

#include "engine/core/math_types.h"

namespace engine {

/// What happened to a pointer.
enum class PointerEventType : std::uint8_t {
  Down,  ///< touched down (delta zero)
  Drag,  ///< moved while down
  Up,    ///< lifted
};

/// One pointer event, delivered in the order it happened.
struct PointerEvent {
  PointerEventType type = PointerEventType::Down;
  int pointerId = 0;       ///< stable while the pointer is down; may be reused after it lifts
  Vector2 position{0.0f};  ///< pixels
  Vector2 delta{0.0f};     ///< pixels moved since this pointer's previous event
};

/// Where a pointer is in the current frame.
enum class PointerPhase : std::uint8_t {
  Began,       ///< went down this frame
  Moved,       ///< moved this frame
  Stationary,  ///< down, did not move this frame
  Ended,       ///< lifted this frame (gone next frame)
};

/// A pointer that is down (or lifted this frame).
struct Pointer {
  int id = 0;
  PointerPhase phase = PointerPhase::Began;
  Vector2 position{0.0f};      ///< pixels, now
  Vector2 delta{0.0f};         ///< pixels moved during this frame
  Vector2 downPosition{0.0f};  ///< where it went down
  std::int64_t downFrame = 0;  ///< frame in which it went down
};

}  // namespace engine
