/*
 * Each pass gathers the frustum planes and culling masks of this runtime's active cameras, then
 * tests each active renderer's box against them until one camera sees it. SetVisible is called
 * only when the answer differs from the renderer's stored state. The system registers with its
 * runtime on construction and leaves it on destruction.
 */
#include "engine/render/visibility_system.h"

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"

namespace engine {

VisibilitySystem::VisibilitySystem(Runtime& runtime) : runtime_(&runtime) {
  views_.reserve(8);
  renderers_.reserve(1024);
  runtime.AddSystem(this);
}

VisibilitySystem::~VisibilitySystem() {
  runtime_->RemoveSystem(this);
}

void VisibilitySystem::Update() {
  views_.clear();
  for (const Camera* c : Camera::allEnabled()) {
    // The camera list is not per runtime, so other runtimes' cameras are filtered out here.
    if (&c->gameObject().runtime() != runtime_ || !c->isActiveAndEnabled()) continue;
    views_.push_back({c->CalculateFrustumPlanes(), c->cullingMask});
  }
  // A copy: callbacks may enable or disable renderers.
  renderers_.assign(Renderer::allEnabled().begin(), Renderer::allEnabled().end());
  int visible = 0;
  for (std::size_t i = 0; i < renderers_.size(); ++i) {
    Renderer* r = renderers_[i];
    // Skip ones a callback earlier in this pass disabled (they left the list and are invisible).
    if (&r->gameObject().runtime() != runtime_ || !r->listed_ || !r->isActiveAndEnabled()) continue;
    const Bounds box = r->bounds();
    // The mask keeps the shift within 32 bits: layer 33 would use bit 1.
    const unsigned layerBit = 1u << (r->gameObject().layer() & 31);
    bool seen = false;
    for (const View& v : views_) {
      if ((static_cast<unsigned>(v.cullingMask) & layerBit) == 0u) continue;
      if (TestPlanesAABB(v.planes, box)) {
        seen = true;
        break;
      }
    }
    if (seen) ++visible;
    if (seen != r->visible_) r->SetVisible(seen);
  }
  visibleCount_ = visible;
}

}  // namespace engine
