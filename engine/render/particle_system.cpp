/*
 * Simulates how many particles live by keeping just their birth times on a private clock. Update
 * and Simulate feed seconds into Advance, which moves the clock, works out how many births the
 * rate owes, hands them to Born and retires expired particles from the front. Play, Stop, Clear
 * and Pause change the state flags, on child objects too when asked. Enabled systems sit in one
 * process-wide list sorted by order(), which OnEnable and OnDisable maintain.
 */
#include "engine/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/scene/fields.h"

namespace engine {

namespace {
std::vector<ParticleSystem*>& Enabled() {
  static std::vector<ParticleSystem*> systems;
  return systems;
}
}  // namespace

ParticleSystem::~ParticleSystem() {
  // Covers a system destroyed while still listed, which would otherwise leave a dangling pointer
  // in the list.
  if (!listed_) return;
  auto& v = Enabled();
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

const std::vector<ParticleSystem*>& ParticleSystem::allEnabled() {
  return Enabled();
}

template <class F>
void ParticleSystem::ForEach(bool withChildren, F&& f) {
  f(*this);
  if (!withChildren) return;
  // Depth first over the children, without a scratch list.
  struct Walk {
    static void Down(Transform& t, F& fn) {
      for (Transform* c : t.children()) {
        // A child without a particle system is still descended into, so systems further down are
        // reached.
        if (ParticleSystem* p = c->gameObject().GetComponent<ParticleSystem>()) fn(*p);
        Down(*c, fn);
      }
    }
  };
  Walk::Down(transform(), f);
}

void ParticleSystem::Reserve() {
  const std::size_t cap = static_cast<std::size_t>(std::max(0, maxParticles));
  if (births_.capacity() < cap) births_.reserve(cap);
}

void ParticleSystem::Awake() {
  Reserve();
}

void ParticleSystem::OnEnable() {
  if (!listed_) {
    auto& v = Enabled();
    // Inserting by order() puts a re-enabled system back in its old place rather than at the end.
    v.insert(std::upper_bound(
                 v.begin(), v.end(), this,
                 [](const ParticleSystem* a, const ParticleSystem* b) { return a->order() < b->order(); }),
             this);
    listed_ = true;
  }
  if (playOnAwake) Play(false);
}

void ParticleSystem::OnDisable() {
  if (listed_) {
    auto& v = Enabled();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    listed_ = false;
  }
  Stop(false, ParticleSystemStopBehavior::StopEmittingAndClear);
}

void ParticleSystem::Play(bool withChildren) {
  ForEach(withChildren, [](ParticleSystem& p) {
    // Resuming returns early, so cycle time, carry and emitted count go on from where Pause left
    // them.
    if (p.paused_) {
      p.paused_ = false;
      return;
    }
    if (p.playing_ && p.emitting_) return;  // already running its cycle
    // Also reached when emission has stopped but particles still live: a new cycle starts and the
    // old particles go on ageing, as births_ is not cleared.
    p.Reserve();
    p.playing_ = true;
    p.emitting_ = true;
    p.cycleTime_ = 0.0;
    p.carry_ = 0.0;
    p.emitted_ = 0;
  });
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
  ForEach(withChildren, [behavior](ParticleSystem& p) {
    p.emitting_ = false;
    p.paused_ = false;
    p.carry_ = 0.0;
    if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) {
      p.births_.clear();
      p.head_ = 0;
    }
    // Read after the clear above. With StopEmitting and particles alive the system stays playing
    // until Advance retires the last one.
    p.playing_ = p.particleCount() > 0;
  });
}

void ParticleSystem::Clear(bool withChildren) {
  ForEach(withChildren, [](ParticleSystem& p) {
    p.births_.clear();
    p.head_ = 0;
    if (!p.emitting_) p.playing_ = false;
  });
}

void ParticleSystem::Pause(bool withChildren) {
  ForEach(withChildren, [](ParticleSystem& p) {
    if (p.playing_) p.paused_ = true;
  });
}

void ParticleSystem::Emit(int count) {
  Born(count);
}

void ParticleSystem::Simulate(float seconds) {
  // Goes straight to Advance, so it works while paused and ignores simulationSpeed. An infinite
  // step is refused because it would leave clock_ infinite.
  if (std::isfinite(seconds) && seconds > 0.0f) Advance(seconds);
}

void ParticleSystem::Update() {
  if (paused_) return;
  const float dt = useUnscaledTime ? Time::UnscaledDeltaTime() : Time::DeltaTime();
  const double seconds = static_cast<double>(dt) * simulationSpeed;
  if (!playing_ && births_.empty()) {
    // Stopped with nothing alive (most systems, most frames): only the clock moves, as Advance
    // would move it.
    if (seconds > 0.0) clock_ += seconds;
    return;
  }
  Advance(seconds);
}

void ParticleSystem::Born(int count) {
  if (count <= 0) return;
  // With 990 of 1000 alive, a count of 25 gives 10 births; the other 15 are dropped, not owed.
  const int room = std::max(0, maxParticles - particleCount());
  const int n = std::min(count, room);
  if (head_ > 0 && births_.size() + static_cast<std::size_t>(n) > births_.capacity()) {
    // Reuse the dead front instead of growing.
    births_.erase(births_.begin(), births_.begin() + static_cast<std::ptrdiff_t>(head_));
    // The living particles now start at index 0, so head_ has to follow.
    head_ = 0;
  }
  for (int i = 0; i < n; ++i) births_.push_back(clock_);
  emitted_ += n;
  born_ += n;
}

void ParticleSystem::Advance(double seconds) {
  // Written as a negation so that NaN is rejected too.
  if (!(seconds > 0.0)) return;
  clock_ += seconds;
  if (playing_ && emitting_) {
    // Emission runs to the end of the cycle at most (a cycle that ends stops it without a loop).
    double emitFor = seconds;
    const double cycle = std::max(1e-6, static_cast<double>(duration));
    // With duration 5, cycleTime_ 4.9 and a step of 0.3, a system without loop emits for 0.1 s and
    // stops; a looping one emits for 0.3 s and wraps to 0.2.
    if (!loop && cycleTime_ + seconds >= cycle) {
      emitFor = std::max(0.0, cycle - cycleTime_);
      emitting_ = false;
      cycleTime_ = cycle;
    } else {
      cycleTime_ = std::fmod(cycleTime_ + seconds, cycle);
    }
    if (emission_.enabled && emission_.rateOverTime > 0.0f) {
      // At 10 per second a step of 0.25 s owes 2.5: two are born and 0.5 is carried to the next
      // step.
      carry_ += emitFor * emission_.rateOverTime;
      // A hair of tolerance: a rate times a run of float frame times lands a little under whole numbers.
      const double whole = std::floor(carry_ + 1e-9);
      carry_ = std::max(0.0, carry_ - whole);
      // The cap keeps the cast within int. clock_ has already moved, so all births of a step carry
      // the time of its end.
      Born(static_cast<int>(std::min(whole, 1e9)));
    }
  }
  // Particles older than their lifetime die (oldest first: births are in order).
  const double lifetime = std::max(0.0f, startLifetime);
  while (head_ < births_.size() && clock_ - births_[head_] >= lifetime - 1e-9) ++head_;
  if (head_ == births_.size()) {
    births_.clear();
    head_ = 0;
  }
  // Has to follow the deaths above, so the system stops in the same step in which its last
  // particle dies.
  if (playing_ && !emitting_ && particleCount() == 0) playing_ = false;
}

void ParticleSystem::Fields(engine::Fields& f) {
  f.Field("duration", duration);
  f.Field("loop", loop);
  f.Field("playOnAwake", playOnAwake);
  f.Field("startLifetime", startLifetime);
  f.Field("maxParticles", maxParticles);
  f.Field("simulationSpeed", simulationSpeed);
  f.Field("useUnscaledTime", useUnscaledTime);
  f.Field("emissionEnabled", emission_.enabled);
  f.Field("rateOverTime", emission_.rateOverTime);
  f.Field("startSpeed", startSpeed);
  f.Field("startSize", startSize);
  f.Field("endSize", endSize);
  f.Field("startColor", startColor);
  f.Field("endColor", endColor);
  f.Field("gravityModifier", gravityModifier);
  f.Field("shapeAngle", shapeAngle);
  f.Field("shapeRadius", shapeRadius);
  f.Field("lengthScale", lengthScale);
  f.Field("additive", additive);
}

}  // namespace engine
