#pragma once
// UICameraAdapter: sizes the UI camera so one world unit is one screen pixel (orthographic size =
// half the screen height), set once at creation.
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class Camera;
class Fields;
}  // namespace engine

namespace RaceGame::Camera {

class UICameraAdapter : public engine::Component {
 public:
  engine::Ref<engine::Camera> uiCamera;

  void Fields(engine::Fields& f);
  void Awake() override;
};

}  // namespace RaceGame::Camera
