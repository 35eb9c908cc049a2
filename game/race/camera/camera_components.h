#pragma once
// Registers the race camera's scene components so level and menu scenes can place them and author
// their fields: "AutoCam", "CameraController", "CameraTrack", "CameraShake", "CameraEvent",
// "CameraFollower", "UICameraAdapter".
namespace engine {
class ComponentRegistry;
}

namespace RaceGame::Camera {

/// Safe to call more than once.
void RegisterRaceCameraComponents(engine::ComponentRegistry& registry);

}  // namespace RaceGame::Camera
