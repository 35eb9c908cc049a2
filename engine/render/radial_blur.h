#pragma once
// RadialBlur: a blur streaking out from a point of the view, drawn after the camera on the same
// object (the nitro rush). Strength 0 costs nothing; 1 streaks each pixel over a fifth of its way
// to the centre. Headless it is only state.
#include "engine/core/component.h"
#include "engine/core/math_types.h"

namespace engine {

class Fields;

class RadialBlur final : public Component {
 public:
  // Serialised values.
  float strength = 0.0f;       ///< 0 .. 1
  Vector2 center{0.5f, 0.5f};  ///< viewport point the streaks leave from (0..1, y up)
  int sampleCount = 8;         ///< taps per pixel, 2 .. 16

  /// Strength clamped to 0..1 (NaN reads as 0).
  float EffectiveStrength() const;

  void Fields(engine::Fields& f);
};

}  // namespace engine
