#pragma once
// FramePacer: keeps a windowed run from drawing faster than the target frame rate when the swap
// does not wait for the display (no vsync, or an off-screen driver). Frames start at most once
// per 1 / targetFrameRate seconds on a steady cadence; a frame that ran late starts the cadence
// again from now instead of rushing the next ones to catch up. With vsync holding frames to the
// display, the waits come out near zero and cost nothing.
#include <functional>

#include "engine/core/clock.h"

namespace engine {

class FramePacer {
 public:
  /// Sleeps for `seconds` (the real one uses the system's sleep; tests move a fake clock).
  using Sleep = std::function<void(double seconds)>;

  /// `clock` must outlive the pacer.
  FramePacer(MonotonicSource& clock, Sleep sleep);

  /// Called once per frame, after the frame was shown: waits until the next frame may start.
  /// Returns the seconds waited. A target of 0 or less waits for nothing.
  double Wait(int targetFrameRate);
  /// Forgets the cadence (after a pause, say), so the next frame starts at once.
  void Reset() { started_ = false; }

 private:
  MonotonicSource* clock_;
  Sleep sleep_;
  double frameStart_ = 0.0;
  bool started_ = false;
};

}  // namespace engine
