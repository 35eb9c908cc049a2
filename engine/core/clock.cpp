/*
 * Frame length is either computed from the target rate or measured as the time since the previous
 * Advance.
 */
#include "engine/core/clock.h"

#include <chrono>

namespace engine {

double VirtualClock::Advance(int targetFrameRate) {
  // A rate of 50 gives 0.02 s; 0 or less counts as 60.
  const double dt = 1.0 / static_cast<double>(targetFrameRate > 0 ? targetFrameRate : 60);
  now_ += dt;
  return dt;
}

double SteadySource::Seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

RealClock::RealClock(std::unique_ptr<MonotonicSource> source)
    : source_(source ? std::move(source) : std::make_unique<SteadySource>()) {
  // The first Advance therefore measures from construction.
  start_ = source_->Seconds();
  last_ = start_;
}

double RealClock::Advance(int /*targetFrameRate*/) {
  const double t = source_->Seconds();
  double dt = t - last_;
  if (dt < 0.0) dt = 0.0;  // a source that steps back must not run time backwards
  // Also follows a step back, so the next frame is measured from the new reading.
  last_ = t;
  now_ = t - start_;
  return dt;
}

}  // namespace engine
