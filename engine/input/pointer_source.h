#pragma once
// PointerSource: where pointer events come from. The input system polls every source once at the
// start of each frame; a source hands over, in order, the events it gathered since the last poll.
// SyntheticPointerSource serves tests and the headless bot; the windowed game adds one fed by SDL.
#include <vector>

#include "engine/input/pointer.h"

namespace engine {

class PointerSource {
 public:
  virtual ~PointerSource() = default;
  /// Appends the events gathered since the last poll, oldest first, and forgets them.
  virtual void Poll(std::vector<PointerEvent>& out) = 0;
};

}  // namespace engine
