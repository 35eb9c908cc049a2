#pragma once
// Registers the game's value-interpolation components so scenes and prefabs can name them.
namespace engine {
class ComponentRegistry;
}

namespace Tarn::Lerp {

/// Safe to call more than once.
void RegisterLerpComponents(engine::ComponentRegistry& registry);

}  // namespace Tarn::Lerp
