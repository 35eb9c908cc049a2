#pragma once
// PoolNode_UIRender: a pooled model shown through a UI camera by layer (previews, floating tips).
// On its return every listed renderer's object drops to layer 0, and the layers it had are kept so
// RestoreRenderLayer can put them back when the node is shown again.
#include <array>
#include <vector>

#include "engine/core/object.h"
#include "engine/render/renderer.h"
#include "game/resources/pool_node.h"

namespace engine {
class Fields;
}

namespace TarnFramework::Core {

class PoolNode_UIRender : public PoolNode {
 public:
  /// Renderers whose objects change layer; set in the prefab. Only the first kMaxRenderers count.
  std::vector<engine::Ref<engine::Renderer>> renderers;
  static constexpr int kMaxRenderers = 8;
  /// The layers the renderers' objects had before the last SetRenderLayer, in renderer order.
  std::array<int, kMaxRenderers> rendersLayer{};

  /// Logs a prefab that lists more renderers than the node handles.
  void Awake() override;
  /// The base return (never re-parenting), then every renderer's object to layer 0.
  void Recycle(bool _isChangeParent = false) override;
  /// Remembers each renderer's object layer, then moves it to `_layer`.
  void SetRenderLayer(int _layer);
  /// Puts back the layers remembered by the last SetRenderLayer.
  void RestoreRenderLayer();

  void Fields(engine::Fields& f);

 private:
  int HandledCount() const;
};

}  // namespace TarnFramework::Core
