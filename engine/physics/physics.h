#pragma once
// Physics: the static face of the current physics world, as game code calls it. With no world
// running, queries hit nothing and settings are ignored (with a warning).
#include <cstdint>
#include <limits>

#include "engine/core/math_types.h"
#include "engine/physics/physics_types.h"

namespace engine {

class PhysicsWorld;

class Physics {
 public:
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  static Vector3 gravity();
  static void SetGravity(const Vector3& g);

  /// Layers a and b stop (or start again) colliding and triggering each other.
  static void IgnoreLayerCollision(int a, int b, bool ignore = true);
  static bool GetIgnoreLayerCollision(int a, int b);

  static bool queriesHitTriggers();
  static void SetQueriesHitTriggers(bool on);

  /// Closest hit along a ray of `maxDistance` metres (cut to 10 km) among the layers of `layerMask`.
  static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                      float maxDistance = kInfinity, int layerMask = layers::kDefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  /// Whether the ray hits anything.
  static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = kInfinity,
                      int layerMask = layers::kDefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

  /// Pushes Transforms moved by code to the simulation now (queries do it themselves).
  static void SyncTransforms();

 private:
  static PhysicsWorld* World(const char* what);
};

}  // namespace engine
