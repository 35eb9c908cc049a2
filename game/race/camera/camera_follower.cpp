/*
 * Holds an object at the offset from its target measured in Start, rewriting its position on each
 * physics step and leaving its rotation alone.
 */
#include "game/race/camera/camera_follower.h"

#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/scene/fields.h"
#include "game/race/camera/camera_log.h"

namespace RaceGame::Camera {

void CameraFollower::Start() {
  // Without a target the authored offset stays, and FixedUpdate would use it for a target assigned
  // later.
  if (const engine::Transform* t = target.Get())
    offset = transform().position() - t->position();
  else
    LogFieldProblem(*this, "CameraFollower", "target", "not set; nothing to follow");
  if (engine::Camera* cam = engine::Camera::main()) cameraTrans = &cam->transform();
}

void CameraFollower::FixedUpdate() {
  if (const engine::Transform* t = target.Get()) transform().SetPosition(t->position() + offset);
}

void CameraFollower::Fields(engine::Fields& f) {
  f.Field("target", target);
  f.Field("aimTarget", aimTarget);
  f.Field("car", car);
  f.Field("offset", offset);
  f.Field("cameraTrans", cameraTrans);
}

}  // namespace RaceGame::Camera
