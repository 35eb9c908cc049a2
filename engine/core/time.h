#pragma once
// Game time as every component reads it. The runtime fills one TimeState per frame and per fixed
// step; the static Time facade reads the state of the current runtime.
#include <cstdint>

namespace engine {

/// Plain time figures of the running frame. Seconds unless named otherwise.
struct TimeState {
  double realtimeSinceStartup = 0.0;  ///< clock time since the runtime started, unscaled
  double time = 0.0;                  ///< scaled game time since start
  double unscaledTime = 0.0;          ///< unscaled game time since start
  double fixedTime = 0.0;             ///< game time at the start of the current fixed step
  float deltaTime = 0.0f;             ///< scaled frame time (fixed step length inside a fixed step)
  float unscaledDeltaTime = 0.0f;     ///< frame time not affected by the time scale
  float fixedDeltaTime = 0.02f;       ///< physics step length
  float timeScale = 1.0f;             ///< 0 stops game time and fixed steps
  float maximumDeltaTime = 0.1f;      ///< at most this much game time of fixed steps per frame
  int targetFrameRate = 60;           ///< frames per second the clocks aim for
  std::int64_t frameCount = 0;        ///< frames begun since start
  bool inFixedStep = false;           ///< true while fixed updates and physics run
};

/// Static access to the current runtime's time, as game code reads it.
class Time {
 public:
  static float DeltaTime() { return state_->inFixedStep ? state_->fixedDeltaTime : state_->deltaTime; }
  static float UnscaledDeltaTime() { return state_->unscaledDeltaTime; }
  static float FixedDeltaTime() { return state_->fixedDeltaTime; }
  static void SetFixedDeltaTime(float v) { state_->fixedDeltaTime = v; }
  static float TimeScale() { return state_->timeScale; }
  static void SetTimeScale(float v) { state_->timeScale = v < 0.0f ? 0.0f : v; }
  static double GameTime() { return state_->time; }
  static double UnscaledTime() { return state_->unscaledTime; }
  static double RealtimeSinceStartup() { return state_->realtimeSinceStartup; }
  static std::int64_t FrameCount() { return state_->frameCount; }
  static int TargetFrameRate() { return state_->targetFrameRate; }
  static void SetTargetFrameRate(int fps) { state_->targetFrameRate = fps; }

  /// The state the facade reads; tests of plain classes may set fields directly.
  static TimeState& State() { return *state_; }
  /// Points the facade at a runtime's state (nullptr restores the process default).
  static void Bind(TimeState* state);

 private:
  static TimeState* state_;
};

}  // namespace engine
