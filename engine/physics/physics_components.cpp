/*
 * Enters the rigid body, four collider kinds and the wheel in the caller's registry. The strings
 * are the lookup keys, so renaming a class should leave its string alone or existing scenes lose
 * it.
 */
#include "engine/physics/physics_components.h"

#include "engine/core/component_registry.h"
#include "engine/physics/collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"

namespace engine {

void RegisterPhysicsComponents(ComponentRegistry& registry) {
  registry.Register<Rigidbody>("Rigidbody");
  registry.Register<BoxCollider>("BoxCollider");
  registry.Register<SphereCollider>("SphereCollider");
  registry.Register<CapsuleCollider>("CapsuleCollider");
  registry.Register<MeshCollider>("MeshCollider");
  registry.Register<WheelCollider>("WheelCollider");
}

}  // namespace engine
