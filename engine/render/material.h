#pragma once
// Material: what a renderer draws with. Headless it is only state: a main colour and named float
// and colour parameters that animations and effects set and tests read.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math_types.h"

namespace engine {

class Material {
 public:
  std::string name;
  /// Main colour (the "_Color" of most shaders).
  engine::Color color;

  /// A named float; 0 when never set.
  float GetFloat(std::string_view property) const;
  void SetFloat(std::string_view property, float value);
  bool HasFloat(std::string_view property) const;
  /// A named colour; white when never set.
  engine::Color GetColor(std::string_view property) const;
  void SetColor(std::string_view property, const engine::Color& value);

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
