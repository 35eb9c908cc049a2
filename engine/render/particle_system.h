#pragma once
// ParticleSystem: emits particles over time. Headless it simulates only how many particles live,
// exactly and repeatably: every particle lives startLifetime seconds; while emitting, rateOverTime
// particles per second are born (fractions carry over between frames); at most maxParticles live
// at once (births beyond are dropped). One cycle lasts `duration` seconds; without `loop`
// emission ends with the cycle and the system stops once its last particle dies.
//
// The system advances in its own Update (frame time, or unscaled with useUnscaledTime) times
// simulationSpeed. With playOnAwake it plays whenever it is enabled; disabling it stops and
// clears it. Play, Stop and Clear reach the particle systems of child objects too unless told not
// to.
//
// How particles look is drawing only (the count above never depends on it): each flies from the
// emitter's origin (within shapeRadius) into a cone of shapeAngle around the emitter's forward at
// startSpeed, in the emitter's space (it moves with its object), falls by gravityModifier times
// gravity, and blends from startSize/startColor to endSize/endColor over its life, drawn as a quad
// facing the camera; lengthScale > 0 stretches it along its motion (sparks, wind lines).
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math_types.h"

namespace engine {

class Fields;

/// What Stop does with the particles alive.
enum class ParticleSystemStopBehavior : int {
  StopEmitting = 0,          ///< no new particles; the living ones run out (still playing until then)
  StopEmittingAndClear = 1,  ///< no particles at all; not playing
};

class ParticleSystem final : public Component {
 public:
  /// The emission settings.
  struct EmissionModule {
    bool enabled = true;
    float rateOverTime = 10.0f;  ///< particles per second while emitting
  };

  ParticleSystem() = default;
  ~ParticleSystem() override;

  // Serialised values.
  float duration = 5.0f;       ///< seconds of one cycle
  bool loop = true;            ///< cycles repeat
  bool playOnAwake = true;     ///< plays whenever enabled
  float startLifetime = 5.0f;  ///< seconds each particle lives
  int maxParticles = 1000;     ///< living particles at most
  float simulationSpeed = 1.0f;
  bool useUnscaledTime = false;
  // Serialised looks (drawing only).
  float startSpeed = 5.0f;  ///< metres per second
  float startSize = 0.5f;   ///< metres across
  float endSize = 0.5f;     ///< metres across at the end of life
  engine::Color startColor{1.0f, 1.0f, 1.0f, 1.0f};
  engine::Color endColor{1.0f, 1.0f, 1.0f, 0.0f};
  float gravityModifier = 0.0f;  ///< times 9.81 m/s^2 downwards
  float shapeAngle = 25.0f;      ///< degrees: half the opening of the emission cone
  float shapeRadius = 0.0f;      ///< metres: particles start within this of the origin
  float lengthScale = 0.0f;      ///< seconds of motion a stretched quad spans (0: square)
  bool additive = true;          ///< adds light (fire, sparks); false blends over (smoke)

  EmissionModule& emission() { return emission_; }
  const EmissionModule& emission() const { return emission_; }

  /// Starts (or resumes when paused); a stopped system starts a new cycle from time 0.
  void Play(bool withChildren);
  void Play() { Play(true); }
  void Stop(bool withChildren,
            ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
  void Stop() { Stop(true); }
  /// Removes the living particles (playing state unchanged).
  void Clear(bool withChildren);
  void Clear() { Clear(true); }
  /// Freezes the simulation until Play.
  void Pause(bool withChildren = true);
  /// Emits `count` particles at once (playing or not), within maxParticles.
  void Emit(int count);
  /// Advances the simulation by `seconds` now (as if that much frame time passed).
  void Simulate(float seconds);

  /// Playing: emitting, or stopped emitting with particles still alive; paused counts as playing.
  bool isPlaying() const { return playing_; }
  /// Making new particles now.
  bool isEmitting() const { return playing_ && emitting_ && !paused_; }
  bool isPaused() const { return paused_; }
  /// Stopped with nothing alive.
  bool isStopped() const { return !playing_ && particleCount() == 0; }
  /// Particles alive now.
  int particleCount() const { return static_cast<int>(births_.size() - head_); }
  /// Seconds into the current cycle.
  float time() const { return static_cast<float>(cycleTime_); }
  /// Particles born since the last Play from stopped.
  std::int64_t emittedCount() const { return emitted_; }
  /// Alive, or playing.
  bool IsAlive() const { return playing_ || particleCount() > 0; }

  /// Simulation seconds since Awake (particle ages are this minus their birth time).
  double simulationTime() const { return clock_; }
  /// Birth time of each living particle, oldest first. Valid until the system advances.
  std::span<const double> birthTimes() const { return std::span<const double>(births_).subspan(head_); }
  /// Particles born since Awake; the living ones are numbered bornCount() - particleCount() on.
  std::int64_t bornCount() const { return born_; }

  /// Enabled particle systems of every runtime, in creation order. Valid until one is enabled,
  /// disabled or destroyed.
  static const std::vector<ParticleSystem*>& allEnabled();

  void Fields(engine::Fields& f);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  template <class F>
  void ForEach(bool withChildren, F&& f);
  void Advance(double seconds);
  void Born(int count);
  void Reserve();

  EmissionModule emission_;
  std::vector<double> births_;  // birth times, oldest first, from head_
  std::size_t head_ = 0;
  double clock_ = 0.0;      // simulation time since Awake
  double cycleTime_ = 0.0;  // seconds into the current cycle
  double carry_ = 0.0;      // fraction of a particle owed by the rate
  std::int64_t emitted_ = 0;
  std::int64_t born_ = 0;  // since Awake, never reset: numbers particles for their looks
  bool listed_ = false;
  bool playing_ = false;
  bool emitting_ = false;
  bool paused_ = false;
};

}  // namespace engine
