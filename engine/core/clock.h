#pragma once
// Clocks drive the frame. The virtual clock advances by exactly one target frame per frame
// (headless, deterministic); the real clock measures a monotonic source.
#include <cstdint>
#include <memory>

namespace engine {

class Clock {
 public:
  virtual ~Clock() = default;
  /// Advances to the next frame and returns its length in seconds (unscaled).
  virtual double Advance(int targetFrameRate) = 0;
  /// Seconds since the clock started.
  virtual double Now() const = 0;
  virtual bool IsVirtual() const = 0;
};

class VirtualClock final : public Clock {
 public:
  double Advance(int targetFrameRate) override;
  double Now() const override { return now_; }
  bool IsVirtual() const override { return true; }

 private:
  double now_ = 0.0;
};

/// Monotonic time in seconds; replaced by a fake in tests.
class MonotonicSource {
 public:
  virtual ~MonotonicSource() = default;
  virtual double Seconds() = 0;
};

/// std::chrono::steady_clock.
class SteadySource final : public MonotonicSource {
 public:
  double Seconds() override;
};

class RealClock final : public Clock {
 public:
  /// Takes the source; nullptr uses the steady clock.
  explicit RealClock(std::unique_ptr<MonotonicSource> source = nullptr);
  double Advance(int targetFrameRate) override;
  double Now() const override { return now_; }
  bool IsVirtual() const override { return false; }

 private:
  std::unique_ptr<MonotonicSource> source_;
  double start_ = 0.0;
  double last_ = 0.0;
  double now_ = 0.0;
};

}  // namespace engine
