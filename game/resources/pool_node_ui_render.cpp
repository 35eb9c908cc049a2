/*
 * Switches the layer of a pooled object's listed renderers and can put the former layers back.
 * SetRenderLayer and RestoreRenderLayer share rendersLayer by list position, so the renderer list
 * must keep its order between the two calls.
 */
#include "game/resources/pool_node_ui_render.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/scene/fields.h"

namespace TarnFramework::Core {

namespace {

// Climbs to the root, putting each parent's name in front: c under b under a gives "a/b/c".
std::string ObjectPath(const engine::Transform& t) {
  std::string path = t.gameObject().name();
  for (const engine::Transform* p = t.parent(); p != nullptr; p = p->parent())
    path = p->gameObject().name() + "/" + path;
  return path;
}

}  // namespace

int PoolNode_UIRender::HandledCount() const {
  const int n = static_cast<int>(renderers.size());
  return n < kMaxRenderers ? n : kMaxRenderers;
}

void PoolNode_UIRender::Awake() {
  // More would overrun the remembered layers; the rest keep their layer, and the prefab is named.
  if (static_cast<int>(renderers.size()) > kMaxRenderers)
    engine::Log::Error(
        "object '" + ObjectPath(transform()) +
        "', component 'PoolNode_UIRender', field 'renderers': " + std::to_string(renderers.size()) +
        " renderers listed, only the first " + std::to_string(kMaxRenderers) + " change layer");
}

// The argument is dropped and false passed on, so isChangeParent has no effect for this kind and
// the object keeps its current parent.
void PoolNode_UIRender::Recycle(bool /*_isChangeParent*/) {
  PoolNode::Recycle(false);
  SetRenderLayer(0);
}

void PoolNode_UIRender::SetRenderLayer(int _layer) {
  const int n = HandledCount();
  for (int i = 0; i < n; ++i) {
    engine::Renderer* r = renderers[static_cast<std::size_t>(i)].Get();
    if (r == nullptr) continue;
    // Each call overwrites the remembered layer: going from 5 to 8 and then to 0 leaves 8 to
    // restore, not 5. The return to the pool counts as such a call.
    rendersLayer[static_cast<std::size_t>(i)] = r->gameObject().layer();
    r->gameObject().set_layer(_layer);
  }
}

void PoolNode_UIRender::RestoreRenderLayer() {
  const int n = HandledCount();
  for (int i = 0; i < n; ++i) {
    engine::Renderer* r = renderers[static_cast<std::size_t>(i)].Get();
    if (r != nullptr) r->gameObject().set_layer(rendersLayer[static_cast<std::size_t>(i)]);
  }
}

void PoolNode_UIRender::Fields(engine::Fields& f) {
  PoolNode::Fields(f);
  f.List("renderers", renderers);
}

}  // namespace TarnFramework::Core
