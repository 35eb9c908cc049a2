#pragma once
// Registers the race flow's scene components (the race manager and the pooled race parts: the
// motorbike body, its collider layout, the rider, the exhaust and the pooled effect) so level
// scenes and race actor prefabs can name them.
namespace engine {
class ComponentRegistry;
}

namespace RaceGame::Flow {

/// Safe to call more than once.
void RegisterFlowComponents(engine::ComponentRegistry& registry);

}  // namespace RaceGame::Flow
