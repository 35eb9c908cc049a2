#include "engine/render/material.h"

namespace engine {

float Material::GetFloat(std::string_view property) const {
  for (const FloatParam& p : floats_)
    if (p.name == property) return p.value;
  return 0.0f;
}

bool Material::HasFloat(std::string_view property) const {
  for (const FloatParam& p : floats_)
    if (p.name == property) return true;
  return false;
}

void Material::SetFloat(std::string_view property, float value) {
  for (FloatParam& p : floats_) {
    if (p.name == property) {
      p.value = value;
      return;
    }
  }
  floats_.push_back({std::string(property), value});
}

engine::Color Material::GetColor(std::string_view property) const {
  for (const ColorParam& p : colors_)
    if (p.name == property) return p.value;
  return engine::Color();
}

void Material::SetColor(std::string_view property, const engine::Color& value) {
  for (ColorParam& p : colors_) {
    if (p.name == property) {
      p.value = value;
      return;
    }
  }
  colors_.push_back({std::string(property), value});
}

}  // namespace engine
