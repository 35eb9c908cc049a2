/*
 * Stores named floats and colours in two vectors, searched from the front, and adds a name the
 * first time it is set. "_Color" is kept out of the colour vector: getter, setter and test all
 * send it to the color member, so both ways of reaching it agree. Reading a missing name adds
 * nothing.
 */
#include "engine/render/material.h"

namespace engine {

float Material::GetFloat(std::string_view property) const {
  for (const FloatParam& p : floats_)
    if (p.name == property) return p.value;
  // A name never set reads the same as one set to 0; HasFloat tells them apart.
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

namespace {
// The main colour under the name shaders give it, so paints copying "_Color" change what is drawn.
constexpr std::string_view kMainColor = "_Color";
}  // namespace

engine::Color Material::GetColor(std::string_view property) const {
  if (property == kMainColor) return color;
  for (const ColorParam& p : colors_)
    if (p.name == property) return p.value;
  return engine::Color();
}

bool Material::HasColor(std::string_view property) const {
  if (property == kMainColor) return true;
  for (const ColorParam& p : colors_)
    if (p.name == property) return true;
  return false;
}

void Material::SetColor(std::string_view property, const engine::Color& value) {
  if (property == kMainColor) {
    color = value;
    // Without this return a "_Color" entry would be stored that GetColor never reads.
    return;
  }
  for (ColorParam& p : colors_) {
    if (p.name == property) {
      p.value = value;
      return;
    }
  }
  colors_.push_back({std::string(property), value});
}

}  // namespace engine
