/*
 * Clamps the blur strength and lists the component's values by name.
 */
#include "engine/render/radial_blur.h"

#include <cmath>

#include "engine/scene/fields.h"

namespace engine {

float RadialBlur::EffectiveStrength() const {
  // The negated test also catches NaN, which fails every ordered comparison.
  if (!(strength > 0.0f)) return 0.0f;
  return strength < 1.0f ? strength : 1.0f;
}

void RadialBlur::Fields(engine::Fields& f) {
  f.Field("strength", strength);
  f.Field("center", center);
  f.Field("sampleCount", sampleCount);
}

}  // namespace engine
