// A curve remembers the segment it was last read in; these tests hold every read to the value a
// curve that has never been read gives (it searches the keys), bit for bit, however the times move
// and whatever changes the keys in between.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/core/animation_curve.h"

namespace engine {
namespace {

std::uint32_t Bits(float v) {
  std::uint32_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// The value read from a fresh copy of the keys: no remembered segment but the first.
float Fresh(const AnimationCurve& curve, float t) {
  return AnimationCurve(curve.Keys()).Evaluate(t);
}

void ExpectSame(const AnimationCurve& curve, float t, const char* when) {
  const float fresh = Fresh(curve, t);
  const float read = curve.Evaluate(t);
  EXPECT_EQ(Bits(read), Bits(fresh)) << when << " t = " << t << ": " << read << " vs " << fresh;
}

// Uneven keys with curved tangents, a step (infinite tangent) and two keys at the same time.
AnimationCurve Bumpy() {
  const float inf = std::numeric_limits<float>::infinity();
  return AnimationCurve({{0.0f, 0.0f, 0.0f, 2.0f},
                         {0.3f, 0.5f, 1.0f, -1.0f},
                         {0.35f, 0.2f, -3.0f, 0.5f},
                         {1.0f, 1.0f, 0.0f, inf},
                         {1.5f, -0.5f, 0.0f, 0.0f},
                         {1.5f, 2.0f, 4.0f, 0.25f},
                         {2.75f, 0.75f, -0.5f, 0.0f},
                         {4.0f, 3.0f, 1.0f, 1.0f}});
}

TEST(AnimationCurveSegmentTest, ReadsSweepingEitherWayOrJumpingGiveTheSearchedValue) {
  const AnimationCurve curve = Bumpy();
  for (int i = -50; i <= 450; ++i) ExpectSame(curve, 0.01f * static_cast<float>(i), "forward");
  for (int i = 450; i >= -50; --i) ExpectSame(curve, 0.01f * static_cast<float>(i), "backward");
  std::uint32_t state = 12345u;
  for (int i = 0; i < 2000; ++i) {
    state = state * 1664525u + 1013904223u;
    const float t = -0.5f + 5.0f * static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    ExpectSame(curve, t, "jump");
  }
}

TEST(AnimationCurveSegmentTest, ReadsOnAndBesideEveryKeyGiveTheSearchedValue) {
  const AnimationCurve curve = Bumpy();
  const float inf = std::numeric_limits<float>::infinity();
  for (const Keyframe& k : curve.Keys()) {
    // Each from the segment before and after it, so the remembered segment is the wrong one.
    for (const float t : {std::nextafter(k.time, -inf), k.time, std::nextafter(k.time, inf), k.time,
                          std::nextafter(k.time, -inf)})
      ExpectSame(curve, t, "at a key");
  }
  for (const float t : {std::numeric_limits<float>::quiet_NaN(), inf, -inf, 0.32f,
                        std::numeric_limits<float>::quiet_NaN(), 0.32f})
    ExpectSame(curve, t, "odd time");
}

TEST(AnimationCurveSegmentTest, ChangedKeysAreReadAsTheyAreNow) {
  AnimationCurve curve = Bumpy();
  ExpectSame(curve, 3.5f, "last segment");  // remembers the last segment
  curve.RemoveKey(curve.Length() - 1);
  curve.RemoveKey(curve.Length() - 1);
  ExpectSame(curve, 1.9f, "after removing the end");
  ExpectSame(curve, 0.1f, "after removing the end");
  ASSERT_EQ(curve.AddKey(Keyframe(0.05f, 0.9f, 2.0f, -2.0f)), 1);  // a key inside the read segment
  ExpectSame(curve, 0.1f, "after adding inside");
  ExpectSame(curve, 0.02f, "after adding inside");
  curve.SetKeys({{-1.0f, 4.0f}, {0.0f, 1.0f}});
  ExpectSame(curve, -0.5f, "new keys");
  ExpectSame(curve, 0.02f, "new keys");
  curve.SetKeys({});
  EXPECT_EQ(curve.Evaluate(0.5f), 0.0f);
  curve.SetKeys({{2.0f, 7.0f}});
  EXPECT_EQ(curve.Evaluate(0.5f), 7.0f);

  // A copy carries the remembered segment along with the keys; both read right afterwards.
  AnimationCurve a = Bumpy();
  ExpectSame(a, 2.0f, "original");
  AnimationCurve b = a;
  EXPECT_EQ(a, b);
  b.SetKeys({{0.0f, 0.0f}, {0.5f, 1.0f}});
  ExpectSame(b, 0.25f, "changed copy");
  ExpectSame(a, 0.25f, "original after the copy changed");
  // Where each was last read does not make two curves differ.
  EXPECT_EQ(Bumpy(), a);
}

}  // namespace
}  // namespace engine
