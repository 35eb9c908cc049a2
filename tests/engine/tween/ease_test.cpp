/*
 * Tests the tween curves and their name lookup against one table of midpoints. Cases() feeds the
 * endpoint, clamping and round-trip tests, while the mirror test walks the enum by number and
 * finds partners by name. Enum values must run from 0 to kEaseCount - 1 without gaps, because they
 * serve as loop counters and array indexes.
 */
#include "engine/tween/ease.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace engine {
namespace {

struct EaseCase {
  Ease ease;
  const char* name;
  float half;  ///< value at t = 0.5, worked out by hand from each curve's formula
};

const std::vector<EaseCase>& Cases() {
  static const std::vector<EaseCase> cases = {
      {Ease::Linear, "Linear", 0.5f},
      {Ease::InQuad, "InQuad", 0.25f},
      {Ease::OutQuad, "OutQuad", 0.75f},
      {Ease::InOutQuad, "InOutQuad", 0.5f},
      {Ease::InCubic, "InCubic", 0.125f},
      {Ease::OutCubic, "OutCubic", 0.875f},
      {Ease::InOutCubic, "InOutCubic", 0.5f},
      {Ease::InQuart, "InQuart", 0.0625f},
      {Ease::OutQuart, "OutQuart", 0.9375f},
      {Ease::InOutQuart, "InOutQuart", 0.5f},
      {Ease::InQuint, "InQuint", 0.03125f},
      {Ease::OutQuint, "OutQuint", 0.96875f},
      {Ease::InOutQuint, "InOutQuint", 0.5f},
      {Ease::InSine, "InSine", 0.29289322f},    // 1 - cos(pi / 4)
      {Ease::OutSine, "OutSine", 0.70710678f},  // sin(pi / 4)
      {Ease::InOutSine, "InOutSine", 0.5f},
      {Ease::InExpo, "InExpo", 0.03125f},  // 2^-5
      {Ease::OutExpo, "OutExpo", 0.96875f},
      {Ease::InOutExpo, "InOutExpo", 0.5f},
      {Ease::InCirc, "InCirc", 0.13397460f},    // 1 - sqrt(3) / 2
      {Ease::OutCirc, "OutCirc", 0.86602540f},  // sqrt(3) / 2
      {Ease::InOutCirc, "InOutCirc", 0.5f},
      {Ease::InBack, "InBack", -0.0876975f},  // 0.25 * (2.70158 * 0.5 - 1.70158)
      {Ease::OutBack, "OutBack", 1.0876975f},
      {Ease::InOutBack, "InOutBack", 0.5f},
      {Ease::InElastic, "InElastic", -0.015625f},  // -2^-5 * sin(pi / 6)
      {Ease::OutElastic, "OutElastic", 1.015625f},
      {Ease::InOutElastic, "InOutElastic", 0.5f},
      {Ease::InBounce, "InBounce", 0.234375f},  // 1 - (7.5625 * (0.5 - 1.5 / 2.75)^2 + 0.75)
      {Ease::OutBounce, "OutBounce", 0.765625f},
      {Ease::InOutBounce, "InOutBounce", 0.5f},
  };
  return cases;
}

TEST(EaseTest, EveryEaseStartsAtZeroEndsAtOneAndPassesItsHalfwayValue) {
  // Ties the table to the enum: if kEaseCount grows without a new row here, this fails instead of
  // leaving an ease untested.
  ASSERT_EQ(Cases().size(), static_cast<std::size_t>(kEaseCount));
  for (const EaseCase& c : Cases()) {
    EXPECT_EQ(EaseValue(c.ease, 0.0f), 0.0f) << c.name;
    EXPECT_EQ(EaseValue(c.ease, 1.0f), 1.0f) << c.name;
    // The ends must be exact so that a finished tween lands on its target; the midpoint gets a
    // tolerance for rounding in curves such as sine.
    EXPECT_NEAR(EaseValue(c.ease, 0.5f), c.half, 1e-5f) << c.name;
  }
}

TEST(EaseTest, InputOutsideZeroToOneIsClamped) {
  for (const EaseCase& c : Cases()) {
    EXPECT_EQ(EaseValue(c.ease, -2.0f), 0.0f) << c.name;
    EXPECT_EQ(EaseValue(c.ease, 3.0f), 1.0f) << c.name;
    // NaN compares false with everything, so a plain pair of range checks would let it through; it
    // must come out as the start value.
    EXPECT_EQ(EaseValue(c.ease, std::nanf("")), 0.0f) << c.name;
  }
}

TEST(EaseTest, InAndOutMirrorEachOther) {
  // out(t) = 1 - in(1 - t) for every family.
  for (int i = 0; i < kEaseCount; ++i) {
    const Ease e = static_cast<Ease>(i);
    const std::string name = EaseName(e);
    // rfind with position 0 is a prefix test. Linear and the Out eases lack the prefix, and an
    // InOut curve has no separate partner.
    if (name.rfind("In", 0) != 0 || name.rfind("InOut", 0) == 0) continue;
    Ease out = Ease::Linear;
    // InQuad drops its first two letters and becomes OutQuad.
    ASSERT_TRUE(EaseFromName("Out" + name.substr(2), out)) << name;
    // Ten samples, 0.05 to 0.95, which stay clear of the ends.
    for (float t = 0.05f; t < 1.0f; t += 0.1f)
      EXPECT_NEAR(EaseValue(out, t), 1.0f - EaseValue(e, 1.0f - t), 1e-5f) << name << " at " << t;
  }
}

TEST(EaseTest, NamesRoundTripIgnoringLetterCase) {
  for (const EaseCase& c : Cases()) {
    EXPECT_STREQ(EaseName(c.ease), c.name);
    Ease e = Ease::Linear;
    ASSERT_TRUE(EaseFromName(c.name, e)) << c.name;
    EXPECT_EQ(e, c.ease);
  }
  Ease e = Ease::Linear;
  EXPECT_TRUE(EaseFromName("outquad", e));
  EXPECT_EQ(e, Ease::OutQuad);
  // Set to something other than OutQuad, so a near miss that still wrote its result would show.
  e = Ease::InBack;
  EXPECT_FALSE(EaseFromName("OutQuadd", e));
  EXPECT_FALSE(EaseFromName("", e));
  EXPECT_FALSE(EaseFromName("Out", e));
  EXPECT_EQ(e, Ease::InBack);  // untouched on failure
}

TEST(EaseTest, EnumNamesServeScenes) {
  const EnumNames names = EnumInfo<Ease>::Names();
  ASSERT_EQ(names.count, kEaseCount);
  EXPECT_STREQ(names.names[static_cast<int>(Ease::OutBounce)], "OutBounce");
  EXPECT_EQ(names.values[static_cast<int>(Ease::OutBounce)], static_cast<int>(Ease::OutBounce));
}

}  // namespace
}  // namespace engine
