#pragma once
// Small option enums shared by tweens and their records.
#include <cstdint>

namespace engine {

/// How a rotation tween turns.
enum class RotateMode : std::uint8_t {
  Shortest,  ///< along the shortest arc between the two orientations (at most 180 degrees)
  Euler,     ///< each Euler angle moves numerically from its start to the end value (turns > 360 allowed)
};

/// What a looping tween does at the end of each pass.
enum class LoopType : std::uint8_t {
  Restart,  ///< jump back to the start and play again
  Yoyo,     ///< play backward, then forward, ...
};

/// Which clock drives a tween.
enum class TweenTime : std::uint8_t {
  Game,      ///< scaled frame time: stands still at time scale 0
  Unscaled,  ///< frame time not affected by the time scale
};

/// How a value tween reads and writes the four floats it animates.
enum class TweenValueKind : std::uint8_t { Float, Int, Vector3, Color, Alpha };

}  // namespace engine
