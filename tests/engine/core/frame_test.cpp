/*
 * Runs whole frames and checks how elapsed time is split into game time, unscaled time and fixed
 * steps. Most tests use the virtual clock, which advances by one target frame per Tick without
 * waiting, so the results are repeatable; one feeds the real clock from a scripted source. Time is
 * read through static functions, so each test creates its Runtime first and sets rate and scale
 * after that.
 */
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"

namespace {

using engine::Runtime;
using engine::Time;

struct StepCounter : engine::Component {
  int fixed = 0;
  int updates = 0;
  // The check runs inside the callback because DeltaTime has this value just during the step; in
  // Update it is the frame's own length.
  void FixedUpdate() override {
    ++fixed;
    EXPECT_FLOAT_EQ(Time::DeltaTime(), Time::FixedDeltaTime()) << "inside a fixed step deltaTime is the step";
  }
  void Update() override { ++updates; }
};

TEST(FrameTest, VirtualClockAdvancesOneTargetFramePerFrame) {
  Runtime rt;
  EXPECT_FLOAT_EQ(Time::FixedDeltaTime(), 0.02f);
  EXPECT_EQ(Time::TargetFrameRate(), 60);
  rt.RunFrames(60);
  EXPECT_EQ(Time::FrameCount(), 60);
  EXPECT_NEAR(Time::GameTime(), 1.0, 1e-9);
  EXPECT_NEAR(Time::RealtimeSinceStartup(), 1.0, 1e-9);
  EXPECT_NEAR(Time::UnscaledDeltaTime(), 1.0 / 60.0, 1e-7);
  // The new rate takes effect with the next Tick: 1/30 s instead of 1/60 s.
  Time::SetTargetFrameRate(30);
  rt.Tick();
  EXPECT_NEAR(Time::UnscaledDeltaTime(), 1.0 / 30.0, 1e-7);
}

TEST(FrameTest, FixedStepsFollowGameTime) {
  // Table: frame rate, time scale, frames -> fixed steps expected.
  struct Case {
    int fps;
    float scale;
    int frames;
    int fixedSteps;
  };
  const Case cases[] = {
      {60, 1.0f, 60, 50},   // one second of game time
      {50, 1.0f, 50, 50},   // one step per frame
      {60, 0.5f, 120, 50},  // half speed: two seconds of frames, one second of game time
      {60, 0.0f, 120, 0},   // time scale 0: no fixed step at all
      {30, 2.0f, 30, 100},  // 0.0667 s of game time per frame: three or four steps each
  };
  // A new Runtime for each case starts with default time settings and no leftover fraction of a
  // fixed step. The expected count is frames / fps * scale / 0.02, so 30 / 30 * 2 / 0.02 = 100 for
  // the last row.
  for (const Case& c : cases) {
    Runtime rt;
    Time::SetTargetFrameRate(c.fps);
    Time::SetTimeScale(c.scale);
    auto* counter = rt.CreateGameObject("C")->AddComponent<StepCounter>();
    rt.RunFrames(c.frames);
    EXPECT_EQ(counter->fixed, c.fixedSteps) << c.fps << " fps, scale " << c.scale;
    EXPECT_EQ(counter->updates, c.frames);
  }
}

// Time beyond the cap is not carried over: each 0.5 s frame runs 0.1 / 0.02 = 5 steps, so two
// frames give 10 and not a growing backlog.
TEST(FrameTest, SlowFrameCatchesUpAtMostATenthOfASecond) {
  Runtime rt;
  Time::SetTargetFrameRate(2);  // 0.5 s frames
  auto* counter = rt.CreateGameObject("C")->AddComponent<StepCounter>();
  rt.Tick();
  EXPECT_EQ(counter->fixed, 5) << "0.1 s of steps; the other 0.4 s is dropped";
  rt.Tick();
  EXPECT_EQ(counter->fixed, 10);
  EXPECT_NEAR(Time::GameTime(), 1.0, 1e-9) << "game time itself is not capped";
}

TEST(FrameTest, UnscaledTimeIgnoresTheTimeScale) {
  Runtime rt;
  Time::SetTimeScale(0.0f);
  rt.RunFrames(30);
  EXPECT_DOUBLE_EQ(Time::GameTime(), 0.0);
  EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.0f);
  EXPECT_NEAR(Time::UnscaledTime(), 0.5, 1e-9);
  EXPECT_NEAR(Time::RealtimeSinceStartup(), 0.5, 1e-9);
}

// Plays back scripted readings and repeats the last one once the script runs out. The deque
// belongs to the test, must outlive the clock and must not be empty, since front() on an empty
// deque is undefined.
class FakeSource final : public engine::MonotonicSource {
 public:
  explicit FakeSource(std::deque<double>* readings) : readings_(readings) {}
  double Seconds() override {
    const double v = readings_->front();
    if (readings_->size() > 1) readings_->pop_front();
    return v;
  }

 private:
  std::deque<double>* readings_;
};

TEST(FrameTest, RealClockMeasuresItsSource) {
  // The first reading becomes the starting point, so the frames measure 0.25, 0.05, 0 and then up
  // to 101.0. Time since startup ends at 101 - 100 = 1 despite the step backwards.
  std::deque<double> readings{100.0, 100.25, 100.30, 100.29, 101.0};
  engine::RuntimeSettings s;
  s.realClock = true;
  s.realSource = std::make_unique<FakeSource>(&readings);
  Runtime rt(std::move(s));
  auto* counter = rt.CreateGameObject("C")->AddComponent<StepCounter>();
  rt.Tick();
  EXPECT_NEAR(Time::UnscaledDeltaTime(), 0.25, 1e-6);
  EXPECT_NEAR(Time::RealtimeSinceStartup(), 0.25, 1e-9);
  EXPECT_EQ(counter->fixed, 5) << "0.25 s frame: capped at 0.1 s of steps";
  rt.Tick();
  EXPECT_NEAR(Time::UnscaledDeltaTime(), 0.05, 1e-6);
  rt.Tick();  // the source stepped back: the frame has length 0, never negative
  EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 0.0f);
  rt.Tick();
  EXPECT_NEAR(Time::RealtimeSinceStartup(), 1.0, 1e-9);
}

TEST(FrameTest, EachRuntimeStartsWithFreshTime) {
  {
    // The inner scope ends the first Runtime before the second is made, so its scale of 0.25 and
    // its ten frames could leak only through the static Time.
    Runtime rt;
    Time::SetTimeScale(0.25f);
    rt.RunFrames(10);
  }
  Runtime fresh;
  EXPECT_EQ(Time::FrameCount(), 0);
  EXPECT_FLOAT_EQ(Time::TimeScale(), 1.0f);
}

}  // namespace
