#pragma once
// Material: what a renderer draws with. Headless it is only state: a main colour and named float
// and colour parameters that animations and effects set and tests read. The GL renderer draws the
// main colour (also reached by name as "_Color"), adds "_EmissionColor" when set (it glows: lit or
// not), and reads "_Glossiness" (0..1, shine of the sun's highlight; 0.25 unset) and, on road strips,
// "_LaneMarks" (0..1, how strongly the lane lines are painted; 1 unset).
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math_types.h"

namespace engine {

class Material {
 public:
  std::string name;
  /// Main colour, the same value as the named colour "_Color".
  engine::Color color;

  /// A named float; 0 when never set.
  float GetFloat(std::string_view property) const;
  void SetFloat(std::string_view property, float value);
  bool HasFloat(std::string_view property) const;
  /// A named colour; white when never set. "_Color" is `color`.
  engine::Color GetColor(std::string_view property) const;
  void SetColor(std::string_view property, const engine::Color& value);
  /// Whether a named colour was set ("_Color" always is).
  bool HasColor(std::string_view property) const;

 private:
  struct FloatParam {
    std::string name;
    float value = 0.0f;
  };
  struct ColorParam {
    std::string name;
    engine::Color value;
  };
  std::vector<FloatParam> floats_;
  std::vector<ColorParam> colors_;
};

}  // namespace engine
