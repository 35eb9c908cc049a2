/*
 * Turns linear progress into eased progress, and converts eases to and from their names. EaseValue
 * first settles inputs at or beyond the ends, so its formulas see only values strictly between 0
 * and 1, then picks a formula by ease. The power and bounce families share small helpers, and the
 * in-out forms join two half-size curves at 0.5. The name and value tables are indexed by the
 * enum's number, so their order has to follow the Ease declaration. All the tables are constant,
 * so no call affects another.
 */
#include "engine/tween/ease.h"

#include <array>
#include <cmath>
#include <cstddef>

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979323846f;
// Overshoot of the back eases (about 10 % past the end).
constexpr float kBack = 1.70158f;
// InOutBack draws each back curve at half height, so it needs a larger constant, about 2.59, to
// keep its dip and overshoot near 10 % of the whole ease.
constexpr float kBackInOut = kBack * 1.525f;

// Entry i must spell the Ease whose number is i: EaseName indexes with the enum value and
// EaseFromName casts the index back.
constexpr std::array<const char*, kEaseCount> kNames = {
    "Linear",    "InQuad",    "OutQuad",     "InOutQuad", "InCubic",   "OutCubic",   "InOutCubic",
    "InQuart",   "OutQuart",  "InOutQuart",  "InQuint",   "OutQuint",  "InOutQuint", "InSine",
    "OutSine",   "InOutSine", "InExpo",      "OutExpo",   "InOutExpo", "InCirc",     "OutCirc",
    "InOutCirc", "InBack",    "OutBack",     "InOutBack", "InElastic", "OutElastic", "InOutElastic",
    "InBounce",  "OutBounce", "InOutBounce",
};

constexpr std::array<int, kEaseCount> MakeValues() {
  std::array<int, kEaseCount> v{};
  for (int i = 0; i < kEaseCount; ++i) v[static_cast<std::size_t>(i)] = i;
  return v;
}
constexpr std::array<int, kEaseCount> kValues = MakeValues();

// Four parabolas of equal curvature that meet at height 1. Since n is d squared, the first reaches
// 7.5625 * (1 / 2.75)^2 = 1 at t = 1 / 2.75, where the second starts at 0.25 + 0.75 = 1. The later
// arcs dip less and less: to 0.75, 0.9375 and 0.984375.
float OutBounce(float t) {
  constexpr float n = 7.5625f;
  constexpr float d = 2.75f;
  if (t < 1.0f / d) return n * t * t;
  if (t < 2.0f / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

float Pow(float v, int n) {
  float r = 1.0f;
  for (int i = 0; i < n; ++i) r *= v;
  return r;
}

float InPow(float t, int n) {
  return Pow(t, n);
}
float OutPow(float t, int n) {
  return 1.0f - Pow(1.0f - t, n);
}
// The second half is the first turned about the midpoint. With n = 2, t = 0.25 gives 0.5 * 0.5^2 =
// 0.125 and t = 0.75 gives 1 - 0.125 = 0.875.
float InOutPow(float t, int n) {
  if (t < 0.5f) return 0.5f * Pow(2.0f * t, n);
  return 1.0f - 0.5f * Pow(2.0f - 2.0f * t, n);
}

// Folds ASCII letters only. The check for the end of b comes before each comparison so a longer a
// cannot read past it, and the final check rejects a mere prefix such as "InQu" for "InQuad".
bool SameLetters(std::string_view a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size(); ++i) {
    if (b[i] == '\0') return false;
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return b[i] == '\0';
}

}  // namespace

float EaseValue(Ease ease, float t) {
  if (!(t > 0.0f)) return 0.0f;  // NaN reads as the start
  if (t >= 1.0f) return 1.0f;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InQuad:
      return InPow(t, 2);
    case Ease::OutQuad:
      return OutPow(t, 2);
    case Ease::InOutQuad:
      return InOutPow(t, 2);
    case Ease::InCubic:
      return InPow(t, 3);
    case Ease::OutCubic:
      return OutPow(t, 3);
    case Ease::InOutCubic:
      return InOutPow(t, 3);
    case Ease::InQuart:
      return InPow(t, 4);
    case Ease::OutQuart:
      return OutPow(t, 4);
    case Ease::InOutQuart:
      return InOutPow(t, 4);
    case Ease::InQuint:
      return InPow(t, 5);
    case Ease::OutQuint:
      return OutPow(t, 5);
    case Ease::InOutQuint:
      return InOutPow(t, 5);
    case Ease::InSine:
      return 1.0f - std::cos(t * kPi * 0.5f);
    case Ease::OutSine:
      return std::sin(t * kPi * 0.5f);
    case Ease::InOutSine:
      return 0.5f * (1.0f - std::cos(kPi * t));
    case Ease::InExpo:
      // The bare curve starts at 2^-10, about 0.001, not 0; the guards at the top supply the exact
      // ends.
      return std::pow(2.0f, 10.0f * (t - 1.0f));
    case Ease::OutExpo:
      return 1.0f - std::pow(2.0f, -10.0f * t);
    case Ease::InOutExpo:
      return t < 0.5f ? 0.5f * std::pow(2.0f, 20.0f * t - 10.0f)
                      : 1.0f - 0.5f * std::pow(2.0f, -20.0f * t + 10.0f);
    case Ease::InCirc:
      return 1.0f - std::sqrt(1.0f - t * t);
    case Ease::OutCirc:
      return std::sqrt((2.0f - t) * t);
    case Ease::InOutCirc:
      if (t < 0.5f) return 0.5f * (1.0f - std::sqrt(1.0f - 4.0f * t * t));
      return 0.5f * (std::sqrt(1.0f - (2.0f - 2.0f * t) * (2.0f - 2.0f * t)) + 1.0f);
    case Ease::InBack:
      return t * t * ((kBack + 1.0f) * t - kBack);
    case Ease::OutBack: {
      const float u = t - 1.0f;
      return 1.0f + u * u * ((kBack + 1.0f) * u + kBack);
    }
    case Ease::InOutBack: {
      if (t < 0.5f) {
        const float u = 2.0f * t;
        return 0.5f * u * u * ((kBackInOut + 1.0f) * u - kBackInOut);
      }
      const float u = 2.0f * t - 2.0f;
      return 0.5f * (u * u * ((kBackInOut + 1.0f) * u + kBackInOut) + 2.0f);
    }
    case Ease::InElastic: {
      // Period 0.3 of the whole ease, amplitude 1.
      constexpr float c = 2.0f * kPi / 0.3f;
      // The 0.075 shift is a quarter of the period, so the sine is -1 at t = 1 and the ease
      // arrives at exactly the end.
      return -std::pow(2.0f, 10.0f * (t - 1.0f)) * std::sin((t - 1.075f) * c);
    }
    case Ease::OutElastic: {
      constexpr float c = 2.0f * kPi / 0.3f;
      return std::pow(2.0f, -10.0f * t) * std::sin((t - 0.075f) * c) + 1.0f;
    }
    case Ease::InOutElastic: {
      // Period 0.45 over the whole ease.
      constexpr float c = 2.0f * kPi / 0.45f;
      const float u = 2.0f * t - 1.0f;
      if (u < 0.0f) return -0.5f * std::pow(2.0f, 10.0f * u) * std::sin((u - 0.1125f) * c);
      return 0.5f * std::pow(2.0f, -10.0f * u) * std::sin((u - 0.1125f) * c) + 1.0f;
    }
    case Ease::InBounce:
      return 1.0f - OutBounce(1.0f - t);
    case Ease::OutBounce:
      return OutBounce(t);
    case Ease::InOutBounce:
      return t < 0.5f ? 0.5f * (1.0f - OutBounce(1.0f - 2.0f * t)) : 0.5f * OutBounce(2.0f * t - 1.0f) + 0.5f;
  }
  // Reached only by a number outside the enum, for example one cast from an integer; it plays as
  // linear, in line with the name EaseName gives it.
  return t;
}

const char* EaseName(Ease ease) {
  const int i = static_cast<int>(ease);
  return i >= 0 && i < kEaseCount ? kNames[static_cast<std::size_t>(i)] : "Linear";
}

bool EaseFromName(std::string_view name, Ease& out) {
  for (int i = 0; i < kEaseCount; ++i) {
    if (SameLetters(name, kNames[static_cast<std::size_t>(i)])) {
      out = static_cast<Ease>(i);
      return true;
    }
  }
  return false;
}

EnumNames EnumInfo<Ease>::Names() {
  return {kNames.data(), kValues.data(), kEaseCount};
}

}  // namespace engine
