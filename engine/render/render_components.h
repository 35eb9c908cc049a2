#pragma once
// Registers the drawing components scenes may name: "Camera", "MeshRenderer",
// "SkinnedMeshRenderer", "ParticleSystem".
namespace engine {
class ComponentRegistry;
void RegisterEngineRenderComponents(ComponentRegistry& registry);
}  // namespace engine
