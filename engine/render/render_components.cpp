/*
 * Ties each drawing component class to its name in the registry, and adds three methods by name
 * for ParticleSystem.
 */
#include "engine/render/render_components.h"

#include "engine/core/component_registry.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/particle_system.h"
#include "engine/render/radial_blur.h"
#include "engine/render/renderer.h"

namespace engine {

void RegisterEngineRenderComponents(ComponentRegistry& registry) {
  registry.Register<Camera>("Camera");
  registry.Register<MeshRenderer>("MeshRenderer");
  registry.Register<SkinnedMeshRenderer>("SkinnedMeshRenderer");
  registry.Register<MeshFilter>("MeshFilter");
  registry.Register<Light>("Light");
  registry.Register<RadialBlur>("RadialBlur");
  // Play, Stop and Clear are overloaded, so the casts pick the versions without parameters; those
  // act on the particle systems of child objects too.
  registry.Register<ParticleSystem>("ParticleSystem")
      .Method("Play", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::Play))
      .Method("Stop", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::Stop))
      .Method("Clear", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::Clear));
}

}  // namespace engine
