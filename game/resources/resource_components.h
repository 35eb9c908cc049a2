#pragma once
// Registers the scene components of resources and pools, so prefabs and scenes can name them.
#include "engine/core/component_registry.h"

namespace TarnFramework::Core {

/// ResManager, PoolManager, PoolNode, PoolNode_UIRender, SimplePoolContainer and
/// PoolManagerDelayRecycle. Safe to call more than once.
void RegisterResourceComponents(engine::ComponentRegistry& registry);

}  // namespace TarnFramework::Core
