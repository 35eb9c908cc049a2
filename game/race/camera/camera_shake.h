#pragma once
// CameraShake: shakes the main camera's position or rotation when a scene event asks, with the
// shake set on the component. Its object (a root object) survives scene changes, so a level's
// events can still reach it while the next scene loads.
#include "engine/core/component.h"

namespace engine {
class Fields;
}

namespace RaceGame::Camera {

class CameraShake : public engine::Component {
 public:
  // Serialised values, in authoring order.
  float duration = 1.0f;     ///< seconds
  float strength = 1.0f;     ///< metres for positions, degrees for rotations
  int vibrato = 10;          ///< extremes per second
  float randomness = 90.0f;  ///< degrees, 0..180
  bool snapping = false;     ///< positions only: round to whole units
  bool fadeOut = true;

  void OnShakePositoin();
  /// Rotation shakes ignore snapping.
  void OnShakeRotation();

  void Fields(engine::Fields& f);
  void Awake() override;
};

}  // namespace RaceGame::Camera
