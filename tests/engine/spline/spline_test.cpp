/*
 * Builds roads whose shape can be worked out by hand, such as straight lines, circles, banked
 * strips and a loop-the-loop, and checks the lengths, positions, frames, fractions and problem
 * messages that come back. Each test makes its own roads and shares no state with the others. Most
 * sample a road at a series of fractions and pass the result to ExpectNear, or to
 * ExpectSoundFrame, which builds on it. Tests that look for jumps carry the previous up vector
 * from step to step. The parameterised suites run one body over a table of named cases.
 */
#include "engine/spline/spline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "engine/spline/test_roads.h"

namespace {

using engine::Spline;
using engine::SplinePoint;
using engine::SplineSample;
using engine::SplineSettings;
using engine::SplineUpMode;
using engine::Vector3;
using spline_test::kPi;

// Measures the distance between the two points, so the tolerance covers the vector as a whole and
// not each axis. The comparison includes equality, so a tolerance of 0 asks for an exact match,
// and a NaN fails it.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance, const char* what) {
  EXPECT_LE(glm::distance(actual, expected), tolerance)
      << what << ": (" << actual.x << ", " << actual.y << ", " << actual.z << ") expected (" << expected.x
      << ", " << expected.y << ", " << expected.z << ")";
}

// The frame of a sample is orthonormal, follows the engine's axis convention, and the rotation
// carries the world axes onto it.
void ExpectSoundFrame(const SplineSample& s) {
  EXPECT_NEAR(glm::length(s.forward), 1.0f, 1e-4f);
  EXPECT_NEAR(glm::length(s.up), 1.0f, 1e-4f);
  EXPECT_NEAR(glm::dot(s.forward, s.up), 0.0f, 1e-4f);
  // Fixes the handedness: up (0, 1, 0) crossed with forward (0, 0, 1) is (1, 0, 0), the engine's
  // right. The length of right needs no check of its own, because the cross product of two
  // perpendicular unit vectors is itself a unit vector.
  ExpectNear(s.right, glm::cross(s.up, s.forward), 1e-4f, "right");
  ExpectNear(s.rotation * engine::axis::Forward, s.forward, 1e-4f, "rotation * forward");
  ExpectNear(s.rotation * engine::axis::Up, s.up, 1e-4f, "rotation * up");
  ExpectNear(s.rotation * engine::axis::Right, s.right, 1e-4f, "rotation * right");
}

// The points must lie on one line, in order, with the last apart from the first, because the test
// takes its direction from those two. The name becomes part of the test's name, so it may hold
// only letters and digits.
struct StraightCase {
  const char* name;
  std::vector<Vector3> points;
  float length;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const StraightCase& c, std::ostream* os) {
  *os << c.name;
}

class SplineStraight : public ::testing::TestWithParam<StraightCase> {};

TEST_P(SplineStraight, LengthAndPositionsAreExactAlongTheLine) {
  const StraightCase& c = GetParam();
  std::vector<SplinePoint> points;
  for (const Vector3& p : c.points) points.push_back({p, 0.0f});
  const Spline spline(points, false);
  // The tolerance grows with the road: 0.02 m on 200 m, 0.2 m on 2000 m.
  EXPECT_NEAR(spline.Length(), c.length, 1e-4f * c.length);
  const Vector3 start = c.points.front();
  const Vector3 direction = glm::normalize(c.points.back() - start);
  for (float f : {0.0f, 0.1f, 0.37f, 0.5f, 0.9f, 1.0f}) {
    // A fraction is a share of the length, not of the points. On UnevenSpacing 0.5 must give z =
    // 100, although four of its five points lie in the first 51 m.
    ExpectNear(spline.Position(f), start + direction * (f * c.length), 2e-3f, "position");
    const SplineSample s = spline.Evaluate(f);
    ExpectNear(s.forward, direction, 1e-5f, "forward");
    EXPECT_FLOAT_EQ(s.fraction, f);
    ExpectSoundFrame(s);
  }
}

// Diagonal takes two equal steps of (30, 20, 60), each sqrt(900 + 400 + 3600) = 70 long, hence
// 140.
INSTANTIATE_TEST_SUITE_P(
    Roads, SplineStraight,
    ::testing::Values(
        StraightCase{"TwoPoints", {{0, 0, 0}, {0, 0, 1000}}, 1000.0f},
        StraightCase{"UnevenSpacing", {{0, 0, 0}, {0, 0, 3}, {0, 0, 50}, {0, 0, 51}, {0, 0, 200}}, 200.0f},
        StraightCase{"Diagonal", {{10, 5, -20}, {40, 25, 40}, {70, 45, 100}}, 140.0f},
        StraightCase{"Long", {{0, 0, 0}, {0, 0, 500}, {0, 0, 1200}, {0, 0, 2000}}, 2000.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SplineFrame, StraightRoadUsesEngineAxes) {
  const Spline spline({{{0, 0, 0}, 0.0f}, {{0, 0, 100}, 0.0f}}, false);
  const SplineSample s = spline.Evaluate(0.5f);
  ExpectNear(s.position, {0, 0, 50}, 1e-4f, "position");
  ExpectNear(s.forward, {0, 0, 1}, 1e-6f, "forward");
  ExpectNear(s.up, {0, 1, 0}, 1e-6f, "up");
  ExpectNear(s.right, {1, 0, 0}, 1e-6f, "right");
  // A quaternion and its negative are the same rotation, so the dot product with the identity may
  // be 1 or -1; the absolute value accepts both.
  EXPECT_NEAR(std::abs(glm::dot(s.rotation, engine::Quaternion(1, 0, 0, 0))), 1.0f, 1e-6f);
}

TEST(SplineLength, CircleComesCloseToItsCircumference) {
  for (int count : {16, 32, 64}) {
    const Spline spline(spline_test::CirclePoints(100.0f, count), true);
    const float circumference = 2.0f * kPi * 100.0f;
    // Fewer points cut the corners a little more.
    const float tolerance = count == 16 ? 0.5f : count == 32 ? 0.05f : 0.005f;
    EXPECT_NEAR(spline.Length(), circumference, tolerance) << count << " points";
  }
}

TEST(SplineFrame, FlatCircleStaysOnTheCircleWithLevelFrame) {
  const Spline spline(spline_test::CirclePoints(100.0f, 64), true);
  for (int i = 0; i < 200; ++i) {
    const float f = static_cast<float>(i) / 200.0f;
    const SplineSample s = spline.Evaluate(f);
    EXPECT_NEAR(glm::length(s.position), 100.0f, 1e-3f);
    // Counter-clockwise from +X: a quarter of the lap brings the road to +Z.
    const float angle = 2.0f * kPi * f;
    ExpectNear(s.position, {100.0f * std::cos(angle), 0, 100.0f * std::sin(angle)}, 0.02f, "position");
    // This is the derivative of the position above, scaled to unit length: a quarter of the way
    // round, at (0, 0, 100), the road heads towards (-1, 0, 0).
    ExpectNear(s.forward, {-std::sin(angle), 0, std::cos(angle)}, 1e-3f, "forward");
    ExpectNear(s.up, {0, 1, 0}, 1e-5f, "up");
    // Driving counter-clockwise the centre is on the left: right points outwards.
    EXPECT_GT(glm::dot(s.right, s.position), 99.9f);
    ExpectSoundFrame(s);
  }
}

TEST(SplineFrame, ControlPointsLieOnTheCurveAtTheirFractions) {
  const std::vector<SplinePoint> points = spline_test::HillyLoopPoints();
  const Spline spline(points, true);
  // Matching by index works only while no authored point is merged away, so the loop's points must
  // all be distinct.
  for (int i = 0; i < spline.PointCount(); ++i) {
    ExpectNear(spline.Position(spline.PointFraction(i)), points[static_cast<size_t>(i)].position, 2e-3f,
               "point");
  }
  EXPECT_FLOAT_EQ(spline.PointFraction(0), 0.0f);
  EXPECT_GT(spline.PointFraction(1), 0.0f);
  // The last point falls short of 1 because the stretch from it back to the first point is still
  // to come.
  EXPECT_LT(spline.PointFraction(spline.PointCount() - 1), 1.0f);
}

TEST(SplineFrame, AuthoredRollBanksUpAroundForward) {
  // Roll 30 degrees all along a straight road: up turns towards the left (-X).
  const Spline banked({{{0, 0, 0}, 30.0f}, {{0, 0, 50}, 30.0f}, {{0, 0, 100}, 30.0f}}, false);
  // At 30 degrees the expected up is (-0.5, 0.866, 0); a positive roll leans it towards -X when
  // the road runs along +Z.
  const float r = glm::radians(30.0f);
  for (float f : {0.0f, 0.3f, 1.0f}) {
    const SplineSample s = banked.Evaluate(f);
    ExpectNear(s.up, {-std::sin(r), std::cos(r), 0}, 1e-5f, "up");
    ExpectNear(s.forward, {0, 0, 1}, 1e-5f, "forward");
    ExpectSoundFrame(s);
  }
  // Roll authored per point shows at each point and changes smoothly between them.
  const Spline varying({{{0, 0, 0}, 0.0f}, {{0, 0, 50}, 90.0f}, {{0, 0, 100}, -20.0f}}, false);
  ExpectNear(varying.Evaluate(0.0f).up, {0, 1, 0}, 1e-5f, "up at point 0");
  // The points are evenly spaced on a straight line, so fraction 0.5 is exactly point 1, where a
  // roll of 90 degrees lays up along -X.
  ExpectNear(varying.Evaluate(0.5f).up, {-1, 0, 0}, 1e-4f, "up at point 1");
  const float r2 = glm::radians(-20.0f);
  // A negative roll leans the other way: -20 degrees gives about (0.342, 0.940, 0).
  ExpectNear(varying.Evaluate(1.0f).up, {-std::sin(r2), std::cos(r2), 0}, 1e-5f, "up at point 2");
  Vector3 previous = varying.Evaluate(0.0f).up;
  for (int i = 1; i <= 1000; ++i) {
    const Vector3 up = varying.Evaluate(static_cast<float>(i) / 1000.0f).up;
    // The larger change is 110 degrees over 500 steps, 0.22 a step on average. One degree leaves
    // room for easing in and out but not for a jump at a point.
    EXPECT_GT(glm::dot(up, previous), std::cos(glm::radians(1.0f))) << "jump at step " << i;
    previous = up;
  }
}

TEST(SplineFrame, RotationMatchesFrameOnAHillyBankedLoop) {
  const Spline spline(spline_test::HillyLoopPoints(), true);
  for (int i = 0; i < 500; ++i) ExpectSoundFrame(spline.Evaluate(static_cast<float>(i) / 500.0f));
}

struct ModeCase {
  const char* name;
  SplineUpMode mode;
  float uprightAfterLoop;  ///< least up.y once out of the loop-the-loop
};

void PrintTo(const ModeCase& c, std::ostream* os) {
  *os << c.name;
}

class SplineFrameModes : public ::testing::TestWithParam<ModeCase> {};

// The frame turns smoothly everywhere, across the seam of a closed road too.
TEST_P(SplineFrameModes, UpTurnsSmoothlyRoundAClosedLoop) {
  SplineSettings settings;
  settings.points = spline_test::HillyLoopPoints();
  settings.closed = true;
  settings.upMode = GetParam().mode;
  const Spline spline(settings);
  const int steps = 20000;  // about 0.1 m apart
  Vector3 previous = spline.Evaluate(0.0f).up;
  for (int i = 1; i <= steps; ++i) {
    const Vector3 up = spline.Evaluate(static_cast<float>(i) / static_cast<float>(steps)).up;
    // An assertion that ends the test at the first jump, which otherwise could report thousands of
    // steps.
    ASSERT_GT(glm::dot(up, previous), std::cos(glm::radians(0.5f))) << "jump at step " << i;
    previous = up;
  }
  // The loop above finishes at 1 and never compares that with 0. Fraction 1 is not wrapped to 0,
  // so this sets the frame at the end of the last stretch against the one at the start of the
  // first.
  ExpectNear(spline.Evaluate(1.0f).up, spline.Evaluate(0.0f).up, 1e-4f, "seam");
  ExpectNear(spline.Evaluate(1.0f).position, spline.Evaluate(0.0f).position, 1e-3f, "seam position");
}

// A loop-the-loop: the road turns upside down over the top and back upright, never flipping. The
// loop shifts sideways, so a least-twist frame comes out of it somewhat turned; a level one does not.
TEST_P(SplineFrameModes, LoopTheLoopGoesUpsideDownWithoutFlipping) {
  SplineSettings settings;
  settings.points = {{{0, 0, -30}, 0},  {{0, 0, -15}, 0}, {{0, 0, 0}, 0},  {{1, 10, 10}, 0}, {{2, 20, 0}, 0},
                     {{3, 10, -10}, 0}, {{4, 0, 0}, 0},   {{4, 0, 15}, 0}, {{4, 0, 30}, 0}};
  settings.upMode = GetParam().mode;
  const Spline spline(settings);
  ExpectNear(spline.Evaluate(0.0f).up, {0, 1, 0}, 1e-4f, "up before the loop");
  // Points count from 0, so point 4 is (2, 20, 0), the highest. Exactly upside down would be -1;
  // -0.95 allows about 18 degrees of lean.
  EXPECT_LT(spline.Evaluate(spline.PointFraction(4)).up.y, -0.95f) << "up at the top of the loop";
  EXPECT_GT(spline.Evaluate(1.0f).up.y, GetParam().uprightAfterLoop) << "up after the loop";
  Vector3 previous = spline.Evaluate(0.0f).up;
  for (int i = 1; i <= 4000; ++i) {
    const SplineSample s = spline.Evaluate(static_cast<float>(i) / 4000.0f);
    // The road turns through a full circle in the loop, spread over many steps, while a flip would
    // swing up by about 180 degrees at once.
    ASSERT_GT(glm::dot(s.up, previous), std::cos(glm::radians(3.0f))) << "jump at step " << i;
    // The road's right edge keeps to the same side, the loop's inside never becomes its outside.
    ASSERT_GT(s.right.x, 0.5f) << "right at step " << i;
    previous = s.up;
  }
}

// The limits are cosines of the lean left after the loop: 0.9999 allows under 1 degree for the
// level frame, 0.85 nearly 32 for the least-twist one.
INSTANTIATE_TEST_SUITE_P(Modes, SplineFrameModes,
                         ::testing::Values(ModeCase{"WorldUp", SplineUpMode::WorldUp, 0.9999f},
                                           ModeCase{"Minimising", SplineUpMode::Minimising, 0.85f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SplineFrame, WorldUpKeepsAClimbingBendLevel) {
  // A spiral ramp: the level frame keeps right horizontal, the least-twist frame leans.
  std::vector<SplinePoint> points;
  // Makes 25 points 15 degrees apart, one full turn of radius 50 that climbs 48 m.
  for (int i = 0; i <= 24; ++i) {
    const float a = kPi * static_cast<float>(i) / 12.0f;
    points.push_back({Vector3(50.0f * std::cos(a), 2.0f * static_cast<float>(i), 50.0f * std::sin(a)), 0.0f});
  }
  SplineSettings settings;
  settings.points = points;
  // upMode is left at its default here, so the level half of the test also depends on that default
  // being WorldUp.
  const Spline level(settings);
  // The first road is still sampled after this change, so the test relies on a Spline not looking
  // back at the settings it was built from.
  settings.upMode = SplineUpMode::Minimising;
  const Spline minimising(settings);
  float largestLean = 0.0f;
  for (int i = 0; i <= 100; ++i) {
    const float f = static_cast<float>(i) / 100.0f;
    EXPECT_NEAR(level.Evaluate(f).right.y, 0.0f, 1e-4f);
    // Only the largest lean counts, since the least-twist frame may pass through level on its way;
    // 0.05 is a tilt of about 3 degrees.
    largestLean = std::max(largestLean, std::abs(minimising.Evaluate(f).right.y));
  }
  EXPECT_GT(largestLean, 0.05f);
}

TEST(SplineFraction, WrapsOnClosedRoadsAndClampsOnOpenOnes) {
  const Spline closed(spline_test::CirclePoints(100.0f, 32), true);
  const Spline open({{{0, 0, 0}, 0}, {{0, 0, 100}, 0}}, false);
  EXPECT_NEAR(closed.WrapFraction(1.25f), 0.25f, 1e-6f);
  EXPECT_NEAR(closed.WrapFraction(-0.25f), 0.75f, 1e-6f);
  // Exactly 1 is kept as the end of the lap, so the road's end can be asked for; other whole
  // numbers go to the start, as 2 does below.
  EXPECT_FLOAT_EQ(closed.WrapFraction(1.0f), 1.0f);
  EXPECT_FLOAT_EQ(closed.WrapFraction(2.0f), 0.0f);
  EXPECT_FLOAT_EQ(open.WrapFraction(1.25f), 1.0f);
  EXPECT_FLOAT_EQ(open.WrapFraction(-0.25f), 0.0f);
  // NaN has no place on the road and is answered with the start.
  EXPECT_FLOAT_EQ(open.WrapFraction(std::nanf("")), 0.0f);

  ExpectNear(closed.Position(1.1f), closed.Position(0.1f), 1e-3f, "closed past the end");
  ExpectNear(closed.Position(-0.1f), closed.Position(0.9f), 1e-3f, "closed before the start");
  EXPECT_NEAR(closed.Evaluate(1.1f).fraction, 0.1f, 1e-6f);
  ExpectNear(open.Position(1.5f), {0, 0, 100}, 1e-4f, "open past the end");
  ExpectNear(open.Position(-0.5f), {0, 0, 0}, 1e-4f, "open before the start");

  // The open road is 100 m long, so a quarter of it is 25 m.
  EXPECT_FLOAT_EQ(open.FractionToDistance(0.25f), 25.0f);
  EXPECT_FLOAT_EQ(open.DistanceToFraction(25.0f), 0.25f);
  ExpectNear(open.PositionAtDistance(25.0f), {0, 0, 25}, 1e-4f, "at distance");
  EXPECT_NEAR(open.EvaluateAtDistance(25.0f).fraction, 0.25f, 1e-6f);
  // 1.1 laps is about 691 m on a lap of about 628 m, which leaves about 63 m, the same place as
  // fraction 0.1.
  ExpectNear(closed.PositionAtDistance(closed.Length() * 1.1f), closed.Position(0.1f), 1e-2f,
             "distance wraps");
}

TEST(SplineSamples, EvenlySpacedAcrossTheStartOfAClosedRoad) {
  const Spline spline(spline_test::CirclePoints(100.0f, 64), true);
  std::vector<SplineSample> out;
  // Both ends are included, so 21 samples over 0.2 of the road are 0.01 apart, and the one at
  // index 10 falls on the start.
  spline.Samples(0.9f, 1.1f, out, 21);
  ASSERT_EQ(out.size(), 21u);
  const float step = 0.01f * spline.Length();
  for (size_t i = 0; i < out.size(); ++i) {
    const float f = 0.9f + 0.01f * static_cast<float>(i);
    ExpectNear(out[i].position, spline.Position(f), 1e-3f, "sample position");
    EXPECT_NEAR(out[i].fraction, spline.WrapFraction(f), 1e-5f);
    EXPECT_GE(out[i].fraction, 0.0f);
    EXPECT_LE(out[i].fraction, 1.0f);
    if (i > 0) {
      // Chord of a 1% arc on the circle.
      const float chord = 2.0f * 100.0f * std::sin(step / 200.0f);
      // The gaps on either side of the start must match the rest, which shows that crossing it
      // neither repeats nor skips a place.
      EXPECT_NEAR(glm::distance(out[i].position, out[i - 1].position), chord, 2e-3f) << "gap before " << i;
    }
  }
  ExpectNear(out[10].position, spline.Position(0.0f), 1e-3f, "sample at the start");

  // Backwards and below zero work the same way.
  spline.Samples(0.05f, -0.05f, out, 3);
  // The old 21 samples are replaced, not added to. The three run in the order asked for, 0.05, 0,
  // -0.05, so the last one is at 0.95.
  ASSERT_EQ(out.size(), 3u);
  ExpectNear(out[2].position, spline.Position(0.95f), 1e-3f, "backwards below zero");
}

TEST(SplineSamples, SpacingGivesEnoughSamplesAndReusesCapacity) {
  const Spline spline({{{0, 0, 0}, 0}, {{0, 0, 40}, 0}, {{0, 0, 100}, 0}}, false);
  std::vector<SplineSample> out;
  out.reserve(200);
  // Kept to show that refilling the vector uses the storage it already has; 101 samples fit in the
  // 200 reserved, so the pointer must not change.
  const SplineSample* storage = out.data();
  spline.SamplesBySpacing(0.0f, 1.0f, out, 1.0f);
  // 100 m at 1 m makes 100 gaps, and so 101 samples.
  ASSERT_EQ(out.size(), 101u);
  EXPECT_EQ(out.data(), storage);
  for (size_t i = 0; i < out.size(); ++i) ExpectNear(out[i].position, {0, 0, float(i)}, 2e-3f, "sample");
  spline.SamplesBySpacing(0.0f, 0.1f, out, 3.0f);  // 10 m at most 3 m apart
  // 10 m does not divide into gaps of 3 m, so the number of gaps is rounded up to 4 of 2.5 m each,
  // which makes 5 samples.
  EXPECT_EQ(out.size(), 5u);
  spline.SamplesBySpacing(0.2f, 0.4f, out, 0.0f);
  // A spacing of 0 gives no usable number of gaps, and only the two ends come back.
  ASSERT_EQ(out.size(), 2u);
  ExpectNear(out[1].position, {0, 0, 40}, 2e-3f, "end sample");
  spline.Samples(0.0f, 1.0f, out, 0);
  // Asking for no samples still clears what the vector held before.
  EXPECT_TRUE(out.empty());
  spline.Samples(0.3f, 1.0f, out, 1);
  ASSERT_EQ(out.size(), 1u);
  // A single sample is taken at the beginning of the stretch, not at its middle or end: 0.3 of 100
  // m is 30.
  ExpectNear(out[0].position, {0, 0, 30}, 2e-3f, "single sample");
  // Past the end of an open road the samples stop at the end.
  spline.Samples(0.9f, 1.1f, out, 3);
  ExpectNear(out[2].position, {0, 0, 100}, 1e-4f, "clamped sample");
}

TEST(SplineDegenerate, TooFewPointsGiveAFixedPointAndNoLength) {
  const Spline empty;
  EXPECT_FALSE(empty.HasLength());
  EXPECT_EQ(empty.Length(), 0.0f);
  ExpectNear(empty.Position(0.5f), {0, 0, 0}, 0.0f, "empty position");
  ExpectNear(empty.Project({3, 4, 5}).position, {0, 0, 0}, 0.0f, "empty projection");
  // There is no point 0 here, yet the call must still return 0.
  EXPECT_EQ(empty.PointFraction(0), 0.0f);

  const Spline one({{{1, 2, 3}, 90.0f}}, false);
  EXPECT_EQ(one.Length(), 0.0f);
  EXPECT_EQ(one.PointCount(), 1);
  const SplineSample s = one.Evaluate(0.7f);
  ExpectNear(s.position, {1, 2, 3}, 0.0f, "single point");
  // One point gives no direction of travel, so the frame falls back to forward along +Z, and the
  // 90 degree roll turns up to -X about it.
  ExpectNear(s.up, {-1, 0, 0}, 1e-6f, "single point rolled up");
  ExpectSoundFrame(s);
  ExpectNear(one.Project({50, 0, 0}, 0.2f, 0.4f).position, {1, 2, 3}, 0.0f, "single point projection");
  std::vector<SplineSample> out;
  one.Samples(0.0f, 1.0f, out, 4);
  // The number of samples asked for is still honoured; here each is the same fixed point.
  ASSERT_EQ(out.size(), 4u);
  ExpectNear(out[3].position, {1, 2, 3}, 0.0f, "single point samples");

  // Every point in one place is one point.
  const Spline same({{{1, 1, 1}, 0}, {{1, 1, 1}, 0}, {{1, 1, 1}, 0}}, true);
  // Merging leaves one point, too few for a loop, so the request for a closed road is dropped.
  EXPECT_EQ(same.PointCount(), 1);
  EXPECT_FALSE(same.IsClosed());
  EXPECT_FALSE(same.HasLength());
}

TEST(SplineDegenerate, DuplicatePointsAreMerged) {
  const Spline clean({{{0, 0, 0}, 0}, {{30, 0, 40}, 0}, {{60, 0, 0}, 0}, {{90, 0, 40}, 0}}, false);
  const Spline doubled({{{0, 0, 0}, 0},
                        {{30, 0, 40}, 0},
                        {{30, 0, 40}, 0},
                        {{60, 0, 0}, 0},
                        {{60, 0, 0}, 0},
                        {{90, 0, 40}, 0}},
                       false);
  // Six authored points with two repeats leave four, and the length and positions must then equal
  // those of the road written without repeats.
  EXPECT_EQ(doubled.PointCount(), 4);
  EXPECT_FLOAT_EQ(doubled.Length(), clean.Length());
  for (float f : {0.1f, 0.5f, 0.77f}) ExpectNear(doubled.Position(f), clean.Position(f), 1e-5f, "position");

  // A loop authored with its first point repeated at the end is the same loop.
  std::vector<SplinePoint> circle = spline_test::CirclePoints(100.0f, 16);
  const Spline loop(circle, true);
  // On a closed road the last point is also a neighbour of the first, so a repeat there must be
  // merged as well; kept, it would add a closing stretch of no length.
  circle.push_back(circle.front());
  const Spline repeated(circle, true);
  EXPECT_EQ(repeated.PointCount(), 16);
  EXPECT_FLOAT_EQ(repeated.Length(), loop.Length());
  // A loop needs three distinct points; two stay an open road.
  const Spline two({{{0, 0, 0}, 0}, {{0, 0, 10}, 0}}, true);
  EXPECT_FALSE(two.IsClosed());
  EXPECT_NEAR(two.Length(), 10.0f, 1e-4f);
}

TEST(SplineDegenerate, NonFinitePointsAreReportedAndDropped) {
  const float nan = std::nanf("");
  SplineSettings settings;
  settings.points = {{{0, 0, 0}, 0}, {{nan, 0, 5}, 0}, {{0, 0, 10}, 0}};
  // Check names the point by its index from 0. Building a Spline from the same settings still
  // works and simply leaves that point out.
  EXPECT_EQ(settings.Check(), "point 1: position is not finite");
  const Spline spline(settings);
  EXPECT_EQ(spline.PointCount(), 2);
  EXPECT_NEAR(spline.Length(), 10.0f, 1e-4f);
  // A road that doubles straight back on itself still has a direction everywhere.
  const Spline back({{{0, 0, 0}, 0}, {{0, 0, 10}, 0}, {{0, 0, 0}, 0}}, false);
  // At the far end the direction reverses, where a tangent could shrink to nothing; the frame
  // check needs a forward of unit length there too.
  for (int i = 0; i <= 100; ++i) ExpectSoundFrame(back.Evaluate(static_cast<float>(i) / 100.0f));
}

// The message is compared in full, so any rewording in Check has to be repeated in these cases.
struct CheckCase {
  const char* name;
  SplineSettings settings;
  std::string problem;
};

void PrintTo(const CheckCase& c, std::ostream* os) {
  *os << c.name;
}

class SplineCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(SplineCheck, NamesTheFirstProblem) {
  EXPECT_EQ(GetParam().settings.Check(), GetParam().problem);
}

// Gives the cases a one-line way to fill in settings; the default spacing of 0.5 keeps
// tableSpacing valid in the cases that are about something else.
SplineSettings MakeSettings(std::vector<SplinePoint> points, bool closed, float spacing = 0.5f) {
  SplineSettings s;
  s.points = std::move(points);
  s.closed = closed;
  s.tableSpacing = spacing;
  return s;
}

// The point cases count distinct points: ShortLoop lists three, but its last repeats its first,
// leaving two, one short of a loop. Each faulty case has a single fault, so the order in which
// Check looks for problems does not matter here.
INSTANTIATE_TEST_SUITE_P(
    Settings, SplineCheck,
    ::testing::Values(
        CheckCase{"Sound", MakeSettings({{{0, 0, 0}, 0}, {{0, 0, 1}, 0}}, false), ""},
        CheckCase{"SoundLoop", MakeSettings(spline_test::CirclePoints(10, 3), true), ""},
        CheckCase{"NoPoints", MakeSettings({}, false), "points: a road needs at least two distinct points"},
        CheckCase{"OnlyDuplicates", MakeSettings({{{1, 0, 0}, 0}, {{1, 0, 0}, 0}}, false),
                  "points: a road needs at least two distinct points"},
        CheckCase{"ShortLoop", MakeSettings({{{0, 0, 0}, 0}, {{0, 0, 1}, 0}, {{0, 0, 0}, 0}}, true),
                  "points: a closed road needs at least three distinct points"},
        CheckCase{"BadRoll", MakeSettings({{{0, 0, 0}, 0}, {{0, 0, 1}, INFINITY}}, false),
                  "point 1: roll is not finite"},
        CheckCase{"BadSpacing", MakeSettings({{{0, 0, 0}, 0}, {{0, 0, 1}, 0}}, false, -1.0f),
                  "tableSpacing: must be a positive length"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
