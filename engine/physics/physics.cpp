/*
 * Forwards static calls to the newest world still alive, looked up anew on each call. Setters go
 * through World, which warns when there is none; the other calls ask PhysicsWorld::Current and
 * fall back silently.
 */
#include "engine/physics/physics.h"

#include <string>

#include "engine/core/log.h"
#include "engine/physics/physics_world.h"

namespace engine {

// `what` completes the message, as in "Physics.SetGravity: no physics world is running". Callers
// must still check for null.
PhysicsWorld* Physics::World(const char* what) {
  PhysicsWorld* w = PhysicsWorld::Current();
  if (w == nullptr) Log::Warning(std::string("Physics.") + what + ": no physics world is running");
  return w;
}

Vector3 Physics::gravity() {
  PhysicsWorld* w = PhysicsWorld::Current();
  return w != nullptr ? w->gravity() : Vector3(0.0f, -9.81f, 0.0f);
}

void Physics::SetGravity(const Vector3& g) {
  if (PhysicsWorld* w = World("SetGravity")) w->SetGravity(g);
}

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (PhysicsWorld* w = World("IgnoreLayerCollision")) w->IgnoreLayerCollision(a, b, ignore);
}

bool Physics::GetIgnoreLayerCollision(int a, int b) {
  PhysicsWorld* w = PhysicsWorld::Current();
  // No world means false, so layers count as colliding; queriesHitTriggers below answers true
  // instead.
  return w != nullptr && w->GetIgnoreLayerCollision(a, b);
}

bool Physics::queriesHitTriggers() {
  PhysicsWorld* w = PhysicsWorld::Current();
  return w == nullptr || w->queriesHitTriggers();
}

void Physics::SetQueriesHitTriggers(bool on) {
  if (PhysicsWorld* w = World("SetQueriesHitTriggers")) w->SetQueriesHitTriggers(on);
}

// `hit` is written only when the result is true, so after a miss it keeps its earlier contents.
bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      int layerMask, QueryTriggerInteraction triggers) {
  PhysicsWorld* w = PhysicsWorld::Current();
  return w != nullptr && w->Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
  RaycastHit hit;
  return Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

void Physics::SyncTransforms() {
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->SyncTransforms();
}

}  // namespace engine
