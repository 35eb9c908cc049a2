#include "game/race/camera/ui_camera_adapter.h"

#include "engine/input/screen.h"
#include "engine/render/camera.h"
#include "engine/scene/fields.h"
#include "game/race/camera/camera_log.h"

namespace RaceGame::Camera {

void UICameraAdapter::Awake() {
  engine::Camera* cam = uiCamera.Get();
  if (cam == nullptr) {
    LogFieldProblem(*this, "UICameraAdapter", "uiCamera", "not set");
    return;
  }
  // Whole pixels: an odd height rounds down, as the UI layout expects.
  cam->orthographicSize = static_cast<float>(engine::Screen::height() / 2);
}

void UICameraAdapter::Fields(engine::Fields& f) {
  f.Field("uiCamera", uiCamera);
}

}  // namespace RaceGame::Camera
