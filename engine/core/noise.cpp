#include "engine/core/noise.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "engine/core/random.h"

namespace engine {

namespace {

// The lattice: a shuffle of 0..255 drawn from our own seeded stream (so no table is copied from
// anywhere), doubled so corner lookups never wrap.
constexpr std::array<std::uint8_t, 512> MakePermutation() {
  std::array<std::uint8_t, 256> p{};
  for (int i = 0; i < 256; ++i) p[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  RandomSource r(0x5045524C494Eull);
  for (int i = 255; i > 0; --i) {
    // The tiny modulo bias is irrelevant for a fixed table.
    const int j = static_cast<int>(r.NextU32() % static_cast<std::uint32_t>(i + 1));
    const std::uint8_t t = p[static_cast<std::size_t>(i)];
    p[static_cast<std::size_t>(i)] = p[static_cast<std::size_t>(j)];
    p[static_cast<std::size_t>(j)] = t;
  }
  std::array<std::uint8_t, 512> out{};
  for (int i = 0; i < 512; ++i) out[static_cast<std::size_t>(i)] = p[static_cast<std::size_t>(i & 255)];
  return out;
}

constexpr std::array<std::uint8_t, 512> kPerm = MakePermutation();

// Quintic fade: zero first and second derivatives at the lattice, so cells join smoothly.
inline float Fade(float t) {
  return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

// Eight gradients: the four diagonals (1, 1) and the four axes. With them the raw noise stays in
// [-1, 1]: the largest value, 1, is reached only where four diagonals all point at a cell centre.
inline float Gradient(std::uint8_t hash, float x, float y) {
  switch (hash & 7u) {
    case 0:
      return x + y;
    case 1:
      return -x + y;
    case 2:
      return x - y;
    case 3:
      return -x - y;
    case 4:
      return x;
    case 5:
      return -x;
    case 6:
      return y;
    default:
      return -y;
  }
}

inline float Mix(float a, float b, float t) {
  return a + (b - a) * t;
}

// Cell index of a coordinate, wrapped to the 256-cell lattice; keeps the fractional part in [0, 1).
inline int Cell(float v, float& frac) {
  const double f = std::floor(static_cast<double>(v));
  frac = static_cast<float>(static_cast<double>(v) - f);
  if (frac >= 1.0f) frac = 0.0f;  // v just below an integer rounds up in float
  const double wrapped = f - 256.0 * std::floor(f / 256.0);
  return static_cast<int>(wrapped) & 255;
}

}  // namespace

float Noise::Perlin(float x, float y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return 0.5f;
  float fx = 0.0f;
  float fy = 0.0f;
  const int xi = Cell(x, fx);
  const int yi = Cell(y, fy);
  const auto at = [](int i) { return kPerm[static_cast<std::size_t>(i)]; };
  const std::uint8_t aa = at(at(xi) + yi);
  const std::uint8_t ab = at(at(xi) + yi + 1);
  const std::uint8_t ba = at(at(xi + 1) + yi);
  const std::uint8_t bb = at(at(xi + 1) + yi + 1);
  const float u = Fade(fx);
  const float v = Fade(fy);
  const float x1 = Mix(Gradient(aa, fx, fy), Gradient(ba, fx - 1.0f, fy), u);
  const float x2 = Mix(Gradient(ab, fx, fy - 1.0f), Gradient(bb, fx - 1.0f, fy - 1.0f), u);
  const float n = Mix(x1, x2, v);
  const float result = 0.5f + 0.5f * n;
  return result < 0.0f ? 0.0f : (result > 1.0f ? 1.0f : result);
}

}  // namespace engine
