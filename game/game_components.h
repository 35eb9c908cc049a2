#pragma once
// Every component type a scene or prefab of the game may name: the engine's and the game's.
#include "engine/core/component_registry.h"

namespace ridgeline {
/// Registers every type in `registry` (the process registry by default); safe to call again.
void RegisterGameComponents(engine::ComponentRegistry& registry = engine::ComponentRegistry::Instance());
}  // namespace ridgeline
