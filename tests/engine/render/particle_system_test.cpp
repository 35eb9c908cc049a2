/*
 * Checks how a ParticleSystem starts, emits, ages and ends its particles by running a Runtime and
 * reading the system's counters and state flags. The fixture hands out an inactive system; a test
 * changes its settings, then activates it or drives it by hand. Time moves through runtime frames,
 * 60 to the second at a time scale of 1, or through Simulate. Expected counts therefore follow
 * from rate, lifetime and elapsed time, and most are compared exactly.
 */
#include "engine/render/particle_system.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace engine {
namespace {

// Make returns a system that is still inactive, so a caller can change more settings before
// SetActive(true). With its 10 births per second and 0.5 s lifetime, a steadily running system
// holds 5 living particles.
class ParticleSystemTest : public ::testing::Test {
 protected:
  // Made inactive so its settings are in place before it first plays.
  ParticleSystem* Make(bool playOnAwake = true, Transform* parent = nullptr) {
    GameObject* go = runtime.CreateGameObject("fx", parent);
    go->SetActive(false);
    auto* p = go->AddComponent<ParticleSystem>();
    p->playOnAwake = playOnAwake;
    p->emission().rateOverTime = 10.0f;
    p->startLifetime = 0.5f;
    return p;
  }

  Runtime runtime;
};

TEST_F(ParticleSystemTest, PlaysOnAwakeAndKeepsTheRateAndLifetime) {
  ParticleSystem* p = Make();
  p->gameObject().SetActive(true);
  EXPECT_TRUE(p->isPlaying());
  EXPECT_TRUE(p->isEmitting());
  runtime.RunFrames(60);
  EXPECT_EQ(p->emittedCount(), 10);  // 10 per second for one second
  runtime.RunFrames(60);
  EXPECT_EQ(p->emittedCount(), 20);
  // Only the ones born in the last half second live.
  EXPECT_EQ(p->particleCount(), 5);
  // The clock is a sum of 120 frame steps, so it is compared with a tolerance.
  EXPECT_NEAR(p->time(), 2.0f, 1e-4f);
}

TEST_F(ParticleSystemTest, StopLetsTheLivingRunOutAndStopAndClearEndsAtOnce) {
  ParticleSystem* a = Make();
  ParticleSystem* b = Make();
  a->gameObject().SetActive(true);
  b->gameObject().SetActive(true);
  runtime.RunFrames(60);
  a->Stop();
  // Both stops end emission; only this one also removes the living particles, which is why b stops
  // playing at once while a still counts as playing.
  b->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
  EXPECT_FALSE(a->isEmitting());
  EXPECT_TRUE(a->isPlaying());  // particles still alive
  EXPECT_GT(a->particleCount(), 0);
  EXPECT_FALSE(b->isPlaying());
  EXPECT_EQ(b->particleCount(), 0);
  const auto emitted = a->emittedCount();
  // 30 frames are the 0.5 s lifetime, so even a particle born just before Stop is gone by the end.
  runtime.RunFrames(30);
  EXPECT_EQ(a->emittedCount(), emitted);
  EXPECT_EQ(a->particleCount(), 0);
  EXPECT_FALSE(a->isPlaying());
  EXPECT_TRUE(a->isStopped());
}

TEST_F(ParticleSystemTest, ACycleWithoutLoopEndsEmissionAfterItsDuration) {
  ParticleSystem* p = Make();
  p->loop = false;
  p->duration = 1.0f;
  p->gameObject().SetActive(true);
  // 90 frames are 1.5 s: 1 s of emission at 10 per second gives 10 births, and 0.5 s more lets the
  // last one die.
  runtime.RunFrames(90);
  EXPECT_FALSE(p->isEmitting());
  EXPECT_EQ(p->emittedCount(), 10);
  EXPECT_FALSE(p->isPlaying());  // its last particle died at 1.5 s
}

TEST_F(ParticleSystemTest, RateChangesTakeEffectAndTheCapHolds) {
  ParticleSystem* p = Make();
  // A lifetime of 10 s keeps deaths out of the first two counts, so they show births alone.
  p->startLifetime = 10.0f;
  p->gameObject().SetActive(true);
  // 180 per second is 3 a frame, so 180 after 60 frames; the later 30 per second adds 30 more, for
  // 210.
  p->emission().rateOverTime = 180.0f;
  runtime.RunFrames(60);
  EXPECT_EQ(p->particleCount(), 180);
  p->emission().rateOverTime = 30.0f;
  runtime.RunFrames(60);
  EXPECT_EQ(p->particleCount(), 210);
  p->maxParticles = 100;
  p->Clear();
  // 10 s at 30 per second would bring 300 births, far over the cap of 100.
  runtime.RunFrames(600);
  EXPECT_EQ(p->particleCount(), 100);
  // Switching emission off is not a stop: nothing is born, yet the system goes on playing.
  p->emission().enabled = false;
  p->Clear();
  runtime.RunFrames(60);
  EXPECT_EQ(p->particleCount(), 0);
  EXPECT_TRUE(p->isPlaying());
}

TEST_F(ParticleSystemTest, PlayOnAwakeOffWaitsForPlayAndChildrenFollow) {
  ParticleSystem* parent = Make(false);
  ParticleSystem* child = Make(false, &parent->transform());
  // Make switched each object off by itself, so both are switched on here.
  parent->gameObject().SetActive(true);
  child->gameObject().SetActive(true);
  runtime.RunFrames(10);
  EXPECT_FALSE(parent->isPlaying());
  EXPECT_EQ(child->emittedCount(), 0);
  parent->Play(false);
  EXPECT_TRUE(parent->isPlaying());
  EXPECT_FALSE(child->isPlaying());
  // The default call includes children, and reaches the child even though the parent is already
  // playing.
  parent->Play();
  EXPECT_TRUE(child->isPlaying());
  parent->Stop();
  EXPECT_FALSE(child->isEmitting());
}

TEST_F(ParticleSystemTest, DisablingStopsAndClearsAndEnablingPlaysAfresh) {
  ParticleSystem* p = Make();
  p->gameObject().SetActive(true);
  runtime.RunFrames(30);
  p->gameObject().SetActive(false);
  EXPECT_FALSE(p->isPlaying());
  EXPECT_EQ(p->particleCount(), 0);
  p->gameObject().SetActive(true);  // as a pooled effect taken again
  EXPECT_TRUE(p->isEmitting());
  // Reactivating restarts the clock and the birth count, so nothing from the earlier half second
  // carries over.
  EXPECT_EQ(p->time(), 0.0f);
  EXPECT_EQ(p->emittedCount(), 0);
}

TEST_F(ParticleSystemTest, GameTimeUnscaledTimePauseAndManualSteps) {
  ParticleSystem* game = Make();
  ParticleSystem* real = Make();
  real->useUnscaledTime = true;
  game->gameObject().SetActive(true);
  real->gameObject().SetActive(true);
  // At a time scale of 0 frames still run, but only the system on unscaled time gets a step from
  // them.
  Time::SetTimeScale(0.0f);
  runtime.RunFrames(60);
  EXPECT_EQ(game->emittedCount(), 0);
  EXPECT_EQ(real->emittedCount(), 10);
  real->Pause();
  EXPECT_TRUE(real->isPaused());
  EXPECT_FALSE(real->isEmitting());
  runtime.RunFrames(60);
  EXPECT_EQ(real->emittedCount(), 10);
  real->Play();
  EXPECT_FALSE(real->isPaused());
  // Simulate advances the system even while game time stands still: 0.5 s at 10 per second is 5
  // births, and Emit(3) makes 8 living.
  game->Simulate(0.5f);
  EXPECT_EQ(game->emittedCount(), 5);
  game->Emit(3);
  EXPECT_EQ(game->particleCount(), 8);
}

TEST_F(ParticleSystemTest, AStoppedSystemsFramesKeepItsClockAsStepsByHandDo) {
  // `framed` idles through frames (stopped, with nothing alive, most of the time); `stepped` is
  // never updated by frames and takes the same times by hand. Their births land on the same clock.
  ParticleSystem* framed = Make(false);
  // Left inactive on purpose: if it were activated, frames would advance it as well as the
  // Simulate calls.
  ParticleSystem* stepped = Make(false);
  framed->gameObject().SetActive(true);
  std::vector<int> counts;
  for (int frame = 1; frame <= 120; ++frame) {
    if (frame == 5 || frame == 50) {
      framed->Emit(2);
      stepped->Emit(2);
    }
    if (frame == 90) {
      framed->Play();
      stepped->Play();
    }
    // The tick comes first so that DeltaTime is the step `framed` has just taken.
    runtime.Tick();
    stepped->Simulate(Time::DeltaTime());
    EXPECT_EQ(framed->particleCount(), stepped->particleCount()) << "frame " << frame;
    counts.push_back(framed->particleCount());
  }
  // Emit accounts for only 2 + 2 births, so more than 4 needs births from the rate after Play at
  // frame 90.
  EXPECT_GT(framed->emittedCount(), 4);
  const auto a = framed->birthTimes();
  // The birth times are compared bit for bit, so adding up the clock in a different way would show
  // even where the counts agree.
  const auto b = stepped->birthTimes();
  ASSERT_EQ(a.size(), b.size());
  ASSERT_FALSE(a.empty());
  for (std::size_t i = 0; i < a.size(); ++i)
    EXPECT_EQ(std::memcmp(&a[i], &b[i], sizeof(double)), 0)
        << "birth " << i << ": " << a[i] << " vs " << b[i];
  // Each pair emitted lives half a second (30 frames), then the system idles empty again.
  EXPECT_EQ(counts[9], 2);
  // counts[i] belongs to frame i + 1. The pair from frame 5 is gone by frame 43, the pair from
  // frame 50 lives at frame 61 and is gone by frame 86, before Play.
  EXPECT_EQ(counts[42], 0);
  EXPECT_EQ(counts[60], 2);
  EXPECT_EQ(counts[85], 0);
}

TEST_F(ParticleSystemTest, TheSameSettingsGiveTheSameCounts) {
  // Each run makes a new system in the same runtime, so the second starts at a later runtime time
  // and must still match frame by frame. At 37 per second a frame is worth about 0.62 of a birth,
  // so the counts also depend on how the fraction is carried over.
  auto run = [this] {
    ParticleSystem* p = Make();
    p->emission().rateOverTime = 37.0f;
    p->startLifetime = 0.3f;
    p->gameObject().SetActive(true);
    std::vector<int> counts;
    for (int i = 0; i < 90; ++i) {
      runtime.Tick();
      counts.push_back(p->particleCount());
    }
    p->gameObject().SetActive(false);
    return counts;
  };
  EXPECT_EQ(run(), run());
}

}  // namespace
}  // namespace engine
