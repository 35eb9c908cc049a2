/*
 * Binds component types to the names scenes use for them, and some of their methods to names that
 * scene callbacks can call. The strings are separate from the C++ identifiers, so renaming a class
 * or method leaves the scene name as it was.
 */
#include "game/race/camera/camera_components.h"

#include "engine/core/component_registry.h"
#include "game/race/camera/auto_cam.h"
#include "game/race/camera/camera_controller.h"
#include "game/race/camera/camera_event.h"
#include "game/race/camera/camera_follower.h"
#include "game/race/camera/camera_shake.h"
#include "game/race/camera/camera_track.h"
#include "game/race/camera/ui_camera_adapter.h"

namespace RaceGame::Camera {

void RegisterRaceCameraComponents(engine::ComponentRegistry& registry) {
  registry.Register<Moto::AutoCam>("AutoCam");
  // The scene name "ChangeTo" leads to ChangeToAnimated, which needs only an id; ChangeTo itself
  // is overloaded and takes more arguments.
  registry.Register<CameraController>("CameraController")
      .Method("Begin", &CameraController::Begin)
      .Method("Stop", &CameraController::Stop)
      .Method("BeginWithCurrent", &CameraController::BeginWithCurrent)
      .Method("ChangeTo", &CameraController::ChangeToAnimated)
      .Method("FitField", &CameraController::FitField)
      .Method("ConvertToLocal", &CameraController::ConvertToLocal)
      .Method("ConvertToWorld", &CameraController::ConvertToWorld);
  // Begin is overloaded, so the cast picks the version without arguments.
  registry.Register<CameraTrack>("CameraTrack")
      .Method("Begin", static_cast<void (CameraTrack::*)()>(&CameraTrack::Begin));
  registry.Register<CameraShake>("CameraShake")
      .Method("OnShakePositoin", &CameraShake::OnShakePositoin)
      .Method("OnShakeRotation", &CameraShake::OnShakeRotation);
  registry.Register<Tarn::Game::CameraEvent>("CameraEvent");
  registry.Register<CameraFollower>("CameraFollower");
  registry.Register<UICameraAdapter>("UICameraAdapter");
}

}  // namespace RaceGame::Camera
