#pragma once
// Registers the physics component types (Rigidbody, BoxCollider, SphereCollider, CapsuleCollider,
// MeshCollider, WheelCollider) so scenes and prefabs can name them and author their fields.
namespace engine {

class ComponentRegistry;

void RegisterPhysicsComponents(ComponentRegistry& registry);

}  // namespace engine
