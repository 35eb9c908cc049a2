#pragma once
// Easing functions: the usual set (linear, then quad .. bounce, each in, out and in-out), by value
// or by name. Every ease maps 0 to 0 and 1 to 1; back and elastic overshoot in between.
#include <string_view>

#include "engine/scene/fields.h"

namespace engine {

enum class Ease : int {
  Linear = 0,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InSine,
  OutSine,
  InOutSine,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InBack,
  OutBack,
  InOutBack,
  InElastic,
  OutElastic,
  InOutElastic,
  InBounce,
  OutBounce,
  InOutBounce,
};

/// Number of Ease values (Linear .. InOutBounce).
inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;

/// Eased fraction of `t` (0..1; values outside are clamped first).
float EaseValue(Ease ease, float t);
/// "Linear", "InQuad", "OutQuad", ... as written in the enum.
const char* EaseName(Ease ease);
/// The ease whose name matches `name` (letter case ignored); false, and `out` untouched, if none.
bool EaseFromName(std::string_view name, Ease& out);

template <>
struct EnumInfo<Ease> {
  static EnumNames Names();
};

}  // namespace engine
