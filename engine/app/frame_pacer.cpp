#include "engine/app/frame_pacer.h"

namespace engine {

namespace {
// Waits shorter than this are not worth a sleep (the system's sleep overshoots by about that).
constexpr double kMinSleep = 0.0005;
}  // namespace

FramePacer::FramePacer(MonotonicSource& clock, Sleep sleep) : clock_(&clock), sleep_(std::move(sleep)) {}

double FramePacer::Wait(int targetFrameRate) {
  const double now = clock_->Seconds();
  if (targetFrameRate <= 0) {
    frameStart_ = now;
    started_ = true;
    return 0.0;
  }
  const double period = 1.0 / static_cast<double>(targetFrameRate);
  if (!started_) {
    frameStart_ = now;
    started_ = true;
    return 0.0;
  }
  const double next = frameStart_ + period;
  double waited = 0.0;
  if (now + kMinSleep < next) {
    sleep_(next - now);
    waited = clock_->Seconds() - now;
  }
  const double after = now + waited;
  // On time (or early): keep the cadence. Late by more than a frame: start again from now.
  frameStart_ = after - next > period ? after : next;
  return waited;
}

}  // namespace engine
