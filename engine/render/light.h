#pragma once
// Light: the sun of a scene. Directional: it shines along its transform's forward (+Z), with a
// colour and intensity, optional shadows, and the sky's ambient colour that fills what it does not
// reach. The renderer uses the first enabled light of the runtime; without one it uses a default
// sun from above and behind the view. Headless it is only state.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math_types.h"

namespace engine {

class Fields;

class Light final : public Component {
 public:
  Light() = default;
  ~Light() override;

  // Serialised values.
  engine::Color color{1.0f, 0.96f, 0.9f, 1.0f};
  float intensity = 1.0f;        ///< multiplies color
  bool shadows = true;           ///< casts shadows from every drawn mesh
  float shadowStrength = 0.75f;  ///< 0 (no darkening) .. 1 (shadowed parts get only ambient light)
  /// Light from the sky on every surface (more on those facing up), added to the sun's.
  engine::Color ambientColor{0.36f, 0.4f, 0.48f, 1.0f};

  /// Direction the light travels, world space, unit length.
  Vector3 direction() const;

  /// The first enabled light of the current runtime, in creation order; nullptr if none.
  static Light* main();
  /// Enabled lights of every runtime, in creation order. Valid until one is enabled, disabled or
  /// destroyed.
  static const std::vector<Light*>& allEnabled();

  void Fields(engine::Fields& f);
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Unlist();
  bool listed_ = false;
};

}  // namespace engine
