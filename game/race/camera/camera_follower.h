#pragma once
// CameraFollower: keeps its object at a fixed offset from a target, moved every physics step. The
// offset is whatever it is at Start. It serves the earlier vehicle prototypes, not the race.
#include "engine/core/component.h"
#include "engine/core/math_types.h"
#include "engine/core/object.h"

namespace engine {
class Fields;
class Transform;
}  // namespace engine

namespace RaceGame::Camera {

class CameraFollower : public engine::Component {
 public:
  // Serialised values, in authoring order.
  engine::Ref<engine::Transform> target;
  engine::Ref<engine::Transform> aimTarget;
  engine::Ref<engine::Component> car;          ///< the prototype vehicle's body
  engine::Vector3 offset{0.0f};                ///< own position - target position, taken at Start
  engine::Ref<engine::Transform> cameraTrans;  ///< the main camera's transform, taken at Start

  void Fields(engine::Fields& f);
  void Start() override;
  void FixedUpdate() override;
};

}  // namespace RaceGame::Camera
