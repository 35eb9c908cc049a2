#include "engine/core/random.h"

namespace engine {

namespace {
// 2^24: floats have 24 significant bits, so k / 2^24 is exact for every k in [0, 2^24].
constexpr std::uint32_t kUnitSteps = 1u << 24;

constinit RandomSource g_defaultSource{};
constinit RandomSource* g_current = &g_defaultSource;
}  // namespace

std::uint32_t RandomSource::NextBelow(std::uint32_t bound) {
  if (bound == 0u) return 0u;
  // Multiply-and-shift with rejection of the few low products that would favour some results.
  std::uint64_t m = static_cast<std::uint64_t>(NextU32()) * bound;
  std::uint32_t low = static_cast<std::uint32_t>(m);
  if (low < bound) {
    const std::uint32_t threshold = (0u - bound) % bound;
    while (low < threshold) {
      m = static_cast<std::uint64_t>(NextU32()) * bound;
      low = static_cast<std::uint32_t>(m);
    }
  }
  return static_cast<std::uint32_t>(m >> 32);
}

float RandomSource::Value() {
  // kUnitSteps + 1 equally likely outcomes, so 0 and 1 are both reachable.
  const std::uint32_t k = NextBelow(kUnitSteps + 1u);
  return static_cast<float>(k) / static_cast<float>(kUnitSteps);
}

float RandomSource::Range(float min, float max) {
  const float t = Value();
  // Exact ends, whatever rounding the interpolation would do.
  if (t == 0.0f) return min;
  if (t == 1.0f) return max;
  // Double keeps max - min finite for any pair of finite floats.
  const double r = static_cast<double>(min) + (static_cast<double>(max) - static_cast<double>(min)) * t;
  const float lo = min < max ? min : max;
  const float hi = min < max ? max : min;
  const float f = static_cast<float>(r);
  if (f < lo) return lo;
  if (f > hi) return hi;
  return f;
}

int RandomSource::Range(int min, int max) {
  if (max <= min) return min;
  const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(max) - min);
  return static_cast<int>(static_cast<std::int64_t>(min) + NextBelow(span));
}

RandomSource& Random::Global() {
  return *g_current;
}

void Random::Bind(RandomSource* source) {
  if (source == nullptr) {
    g_defaultSource.Seed(RandomSource::kDefaultSeed);
    g_current = &g_defaultSource;
    return;
  }
  g_current = source;
}

}  // namespace engine
