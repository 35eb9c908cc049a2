/*
 * Shakes the main camera's position or rotation on request, using one set of tuning values for
 * both. The component itself does not move; it holds the settings and, when its object is a root,
 * stays alive across scene loads.
 */
#include "game/race/camera/camera_shake.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/scene/fields.h"
#include "engine/tween/tween.h"

namespace RaceGame::Camera {

namespace {
// Looks the camera up on each request instead of storing it, because this object can outlive the
// scene its camera belonged to. A missing camera is logged under the name in `what`, and the
// caller then skips the shake.
engine::Camera* MainCamera(const engine::Component& c, const char* what) {
  engine::Camera* cam = engine::Camera::main();
  if (cam == nullptr)
    engine::Log::Warning("object '" + c.gameObject().name() + "', CameraShake: " + what +
                         ": no main camera to shake");
  return cam;
}
}  // namespace

void CameraShake::Awake() {
  // Only a root object can outlive its scene on its own; keeping a nested one would keep the
  // whole tree above it (a level) alive.
  if (transform().parent() != nullptr) {
    engine::Log::Warning("object '" + gameObject().name() +
                         "', CameraShake: not a root object, so it ends with its scene");
    return;
  }
  gameObject().runtime().DontDestroyOnLoad(&gameObject());
}

void CameraShake::OnShakePositoin() {
  if (engine::Camera* cam = MainCamera(*this, "OnShakePositoin"))
    engine::Tween::ShakePosition(&cam->transform(), duration, strength, vibrato, randomness, snapping,
                                 fadeOut);
}

void CameraShake::OnShakeRotation() {
  // Shares duration, strength, vibrato and randomness with the position shake, so tuning one
  // changes the other; `snapping` applies to position only.
  if (engine::Camera* cam = MainCamera(*this, "OnShakeRotation"))
    engine::Tween::ShakeRotation(&cam->transform(), duration, strength, vibrato, randomness, fadeOut);
}

void CameraShake::Fields(engine::Fields& f) {
  f.Field("duration", duration);
  f.Field("strength", strength);
  f.Field("vibrato", vibrato);
  f.Field("randomness", randomness);
  f.Field("snapping", snapping);
  f.Field("fadeOut", fadeOut);
}

}  // namespace RaceGame::Camera
