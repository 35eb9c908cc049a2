/*
 * Makes the resource and pool components known to the engine's registry under the names that
 * prefabs and scenes use. Each type is looked up before it is registered, so a repeated call adds
 * nothing and an existing entry is left as it is. The pool node types also expose methods by name.
 */
#include "game/resources/resource_components.h"

#include "game/resources/pool_manager.h"
#include "game/resources/pool_manager_delay_recycle.h"
#include "game/resources/pool_node.h"
#include "game/resources/pool_node_ui_render.h"
#include "game/resources/res_manager.h"
#include "game/resources/simple_pool_container.h"

namespace TarnFramework::Core {

void RegisterResourceComponents(engine::ComponentRegistry& registry) {
  // Methods named again would be added twice: register each type once.
  if (registry.Find("ResManager") == nullptr) registry.Register<ResManager>("ResManager");
  if (registry.Find("PoolManager") == nullptr) registry.Register<PoolManager>("PoolManager");
  if (registry.Find("PoolNode") == nullptr)
    registry.Register<PoolNode>("PoolNode")
        .Method("Acitve", &PoolNode::Acitve)
        .Method("Recycle", &PoolNode::Recycle);
  // The inherited methods are bound through PoolNode. Recycle is virtual, so a call by name on
  // this type still runs its own override, which resets the layers.
  if (registry.Find("PoolNode_UIRender") == nullptr)
    registry.Register<PoolNode_UIRender>("PoolNode_UIRender")
        .Method("Acitve", &PoolNode::Acitve)
        .Method("Recycle", &PoolNode::Recycle)
        .Method("SetRenderLayer", &PoolNode_UIRender::SetRenderLayer)
        .Method("RestoreRenderLayer", &PoolNode_UIRender::RestoreRenderLayer);
  if (registry.Find("SimplePoolContainer") == nullptr)
    registry.Register<SimplePoolContainer>("SimplePoolContainer");
  if (registry.Find("PoolManagerDelayRecycle") == nullptr)
    registry.Register<PoolManagerDelayRecycle>("PoolManagerDelayRecycle");
}

}  // namespace TarnFramework::Core
