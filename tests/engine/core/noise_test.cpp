#include "engine/core/noise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace engine {
namespace {

TEST(NoiseTest, StaysWithinZeroToOneAndSpreadsAcrossIt) {
  float lo = 1.0f;
  float hi = 0.0f;
  double sum = 0.0;
  int n = 0;
  for (int i = 0; i < 200; ++i) {
    for (int j = 0; j < 200; ++j) {
      const float v =
          Noise::Perlin(static_cast<float>(i) * 0.173f - 17.0f, static_cast<float>(j) * 0.219f + 3.0f);
      ASSERT_GE(v, 0.0f);
      ASSERT_LE(v, 1.0f);
      lo = std::min(lo, v);
      hi = std::max(hi, v);
      sum += v;
      ++n;
    }
  }
  // Centred on one half, reaching well toward both ends.
  EXPECT_NEAR(sum / n, 0.5, 0.05);
  EXPECT_LT(lo, 0.2f);
  EXPECT_GT(hi, 0.8f);
}

TEST(NoiseTest, IsOneHalfOnTheLatticeAndRepeatsEvery256) {
  for (int i = -3; i <= 3; ++i) {
    EXPECT_FLOAT_EQ(Noise::Perlin(static_cast<float>(i), static_cast<float>(2 * i)), 0.5f);
  }
  // Fractions a float holds exactly at both magnitudes.
  EXPECT_EQ(Noise::Perlin(0.25f, 0.75f), Noise::Perlin(256.25f, 0.75f));
  EXPECT_EQ(Noise::Perlin(0.25f, 0.75f), Noise::Perlin(0.25f, -255.25f));
}

TEST(NoiseTest, IsSmoothAndRepeatable) {
  // Neighbouring samples differ little; the same input gives the same output.
  for (int i = 0; i < 1000; ++i) {
    const float x = static_cast<float>(i) * 0.0137f;
    const float y = std::sin(static_cast<float>(i) * 0.01f);
    const float a = Noise::Perlin(x, y);
    const float b = Noise::Perlin(x + 1e-3f, y);
    EXPECT_LT(std::fabs(a - b), 0.01f) << x << ", " << y;
    EXPECT_EQ(a, Noise::Perlin(x, y));
  }
  // And it is not flat.
  EXPECT_NE(Noise::Perlin(0.25f, 0.25f), Noise::Perlin(0.75f, 0.4f));
}

TEST(NoiseTest, NonFiniteAndHugeInputsStayInRange) {
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(Noise::Perlin(std::nanf(""), 0.0f), 0.5f);
  EXPECT_EQ(Noise::Perlin(0.0f, inf), 0.5f);
  const float v = Noise::Perlin(3.0e9f, -7.0e12f);
  EXPECT_GE(v, 0.0f);
  EXPECT_LE(v, 1.0f);
}

}  // namespace
}  // namespace engine
