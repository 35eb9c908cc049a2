/*
 * Samples shaking transforms once per frame and checks the path: bounds, turning points, fade,
 * randomness, seeds and the return to the start. Make places a transform at start, a test begins a
 * shake on it, and Run ticks the runtime and collects the offsets. Frames last 1/60 s, so a 1 s
 * shake of vibrato 10 has ten segments of six frames. Index 0 of the offsets holds the state after
 * the first tick.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_manager.h"

namespace engine {
namespace {

class ShakeTest : public ::testing::Test {
 protected:
  Transform* Make() {
    Transform* t = &runtime.CreateGameObject("shaken")->transform();
    t->SetLocalPosition(start);
    return t;
  }
  // Offsets from the start, one per frame, until the shake ends.
  std::vector<Vector3> Run(Transform* t, int frames) {
    std::vector<Vector3> out;
    for (int i = 0; i < frames; ++i) {
      runtime.Tick();
      out.push_back(t->localPosition() - start);
    }
    return out;
  }

  Runtime runtime;
  TweenManager tweens{runtime};
  // Away from the origin, so a shake that ended at zero instead of its starting point would be
  // caught; whole numbers, which the snapping test needs.
  Vector3 start{1.0f, 2.0f, 3.0f};
};

// Turning points of the motion along `axis`: where consecutive steps change direction.
int Reversals(const std::vector<Vector3>& offsets, const Vector3& axis) {
  int n = 0;
  float prev = 0.0f;
  float lastStep = 0.0f;
  for (const Vector3& o : offsets) {
    const float v = glm::dot(o, axis);
    const float step = v - prev;
    // Steps too small to be motion are skipped and lastStep keeps the earlier direction, so a
    // pause at a turn still counts once. Values 0, 1, 2, 1, 0 along the axis give one reversal.
    if (std::fabs(step) > 1e-6f) {
      if (lastStep != 0.0f && (step > 0.0f) != (lastStep > 0.0f)) ++n;
      lastStep = step;
    }
    prev = v;
  }
  return n;
}

TEST_F(ShakeTest, NeverLeavesTheStrengthAndEndsWhereItBegan) {
  Transform* t = Make();
  Tween::ShakePosition(t, 1.0f, 2.0f, 10, 90.0f);
  const std::vector<Vector3> offsets = Run(t, 60);
  float widest = 0.0f;
  for (const Vector3& o : offsets) widest = std::max(widest, glm::length(o));
  EXPECT_LE(widest, 2.0f + 1e-4f);
  EXPECT_GT(widest, 1.0f);  // it does shake
  EXPECT_EQ(t->localPosition(), start);
  EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(ShakeTest, StrengthPerAxisBoundsEachAxis) {
  Transform* t = Make();
  Tween::ShakePosition(t, 1.0f, Vector3(1.0f, 0.0f, 3.0f), 12, 120.0f, false, false);
  for (const Vector3& o : Run(t, 60)) {
    EXPECT_LE(std::fabs(o.x), 1.0f + 1e-4f);
    EXPECT_EQ(o.y, 0.0f);
    EXPECT_LE(std::fabs(o.z), 3.0f + 1e-4f);
  }
}

struct VibratoCase {
  int vibrato;
  float duration;
  int reversals;  // round(vibrato x duration) - 1 extremes, each a turn
};

TEST_F(ShakeTest, VibratoSetsHowOftenItTurns) {
  // 10 x 1.0 gives 10 segments and 9 turns, as the last segment only returns to the start. 4 x 0.5
  // gives 2 segments and 1 turn.
  for (const VibratoCase& c :
       std::vector<VibratoCase>{{10, 1.0f, 9}, {5, 2.0f, 9}, {20, 1.0f, 19}, {4, 0.5f, 1}}) {
    Transform* t = Make();
    // No randomness: back and forth along one line, so every extreme is a reversal along it.
    Tween::ShakePosition(t, c.duration, 1.0f, c.vibrato, 0.0f, false, false);
    const std::vector<Vector3> offsets = Run(t, static_cast<int>(std::lround(c.duration * 60.0f)));
    // A non-zero offset is enough to give the line, and which way it points does not change the
    // count.
    const Vector3 axis = glm::normalize(offsets[1]);
    for (const Vector3& o : offsets) EXPECT_LT(glm::length(glm::cross(o, axis)), 1e-4f);
    EXPECT_EQ(Reversals(offsets, axis), c.reversals) << "vibrato " << c.vibrato << " over " << c.duration;
  }
}

TEST_F(ShakeTest, FadeOutShrinksTheExtremesLinearlyToZero) {
  for (const bool fade : {true, false}) {
    Transform* t = Make();
    Tween::ShakePosition(t, 1.0f, 2.0f, 10, 0.0f, false, fade);
    const std::vector<Vector3> offsets = Run(t, 60);
    // Ten segments of six frames: extreme k (1..9) is reached at frame 6k.
    for (int k = 1; k <= 9; ++k) {
      // Fading, k = 5 gives 2 x (1 - 0.5) = 1.
      const float expected = fade ? 2.0f * (1.0f - static_cast<float>(k) / 10.0f) : 2.0f;
      EXPECT_NEAR(glm::length(offsets[static_cast<std::size_t>(6 * k - 1)]), expected, 1e-3f)
          << "extreme " << k << (fade ? " fading" : " steady");
    }
    EXPECT_EQ(offsets.back(), Vector3(0.0f));
  }
}

TEST_F(ShakeTest, RandomnessTurnsEachExtremeAwayFromOppositeByAtMostItsAngle) {
  Transform* t = Make();
  Tween::ShakePosition(t, 1.0f, 1.0f, 10, 30.0f, false, false);
  const std::vector<Vector3> offsets = Run(t, 60);
  // Compares extreme k with k + 1, so it stops at 8: the tenth segment ends at zero offset, which
  // has no direction to normalize.
  for (int k = 1; k < 9; ++k) {
    const Vector3 a = glm::normalize(offsets[static_cast<std::size_t>(6 * k - 1)]);
    const Vector3 b = glm::normalize(offsets[static_cast<std::size_t>(6 * (k + 1) - 1)]);
    // b is negated so that a swing straight back measures 0 degrees. Rounding can push the dot
    // product just past 1, where acos gives NaN, hence the clamp.
    const float angleFromOpposite =
        std::acos(std::clamp(glm::dot(a, -b), -1.0f, 1.0f)) * 180.0f / 3.14159265f;
    EXPECT_LE(angleFromOpposite, 30.0f + 0.05f) << k;
  }
}

TEST_F(ShakeTest, TheSameSeedShakesTheSameWay) {
  auto run = [this](std::uint64_t seed) {
    // Seeded before the shake is created, because the runs share one manager and its random state.
    tweens.SetSeed(seed);
    Transform* t = Make();
    Tween::ShakePosition(t, 0.5f, 1.0f, 10, 90.0f);
    return Run(t, 30);
  };
  const auto a = run(7);
  const auto b = run(7);
  const auto c = run(8);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
}

TEST_F(ShakeTest, SnappingKeepsWholeUnits) {
  Transform* t = Make();
  Tween::ShakePosition(t, 1.0f, 3.0f, 10, 90.0f, true);
  for (const Vector3& o : Run(t, 60)) {
    const Vector3 p = o + start;
    EXPECT_EQ(p.x, std::round(p.x));
    EXPECT_EQ(p.y, std::round(p.y));
    EXPECT_EQ(p.z, std::round(p.z));
  }
}

TEST_F(ShakeTest, RotationShakeStaysWithinItsAnglesAndReturns) {
  Transform* t = Make();
  const Quaternion begin = EulerDegrees({10.0f, 20.0f, 0.0f});
  t->SetLocalRotation(begin);
  Tween::ShakeRotation(t, 0.8f, 2.5f, 10, 90.0f);
  float widest = 0.0f;
  for (int i = 0; i < 48; ++i) {
    runtime.Tick();
    // The turn since begin alone, without the starting rotation in it.
    const Quaternion rel = glm::inverse(begin) * t->localRotation();
    widest = std::max(widest, glm::degrees(glm::angle(rel)));
  }
  // Euler offsets of at most 2.5 degrees per axis turn by at most 2.5 x sqrt(3) in all.
  EXPECT_LE(widest, 2.5f * std::sqrt(3.0f) + 1e-2f);
  EXPECT_GT(widest, 1.0f);
  // q and -q are the same rotation, so the sign of the dot product is dropped.
  EXPECT_GT(std::fabs(glm::dot(begin, t->localRotation())), 0.999999f);
}

TEST_F(ShakeTest, GameTimeShakeWaitsWhileTimeStands) {
  Transform* t = Make();
  Tween::ShakePosition(t, 0.5f, 1.0f);
  Time::SetTimeScale(0.0f);
  runtime.RunFrames(20);
  EXPECT_EQ(t->localPosition(), start);
  // Game time is still stopped, so only this unscaled shake can move the transform.
  Tween::ShakePosition(t, 0.5f, 1.0f).SetUnscaled();
  runtime.RunFrames(5);
  EXPECT_NE(t->localPosition(), start);
}

}  // namespace
}  // namespace engine
