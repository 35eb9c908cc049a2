#pragma once
// Registers the drawing components scenes may name: "Camera", "MeshRenderer",
// "SkinnedMeshRenderer", "MeshFilter", "Light", "RadialBlur", "ParticleSystem".
namespace engine {
class ComponentRegistry;
void RegisterEngineRenderComponents(ComponentRegistry& registry);
}  // namespace engine
