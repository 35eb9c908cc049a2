/*
 * Keeps the process-wide list of enabled renderers and passes visibility changes on to the
 * components of a renderer's object. OnEnable inserts in order() and listed_ prevents double
 * entries; OnDisable and the destructor both leave through Unlist. SetVisible stores the flag
 * first, then notifies the active components through SafeCall. Skinned renderers add an array of
 * blend-shape weights that grows on demand.
 */
#include "engine/render/renderer.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/transform.h"
#include "engine/scene/fields.h"

namespace engine {

namespace {
std::vector<Renderer*>& Enabled() {
  static std::vector<Renderer*> renderers;
  return renderers;
}

// Carries the new state through SafeCall's untyped argument, as the callback passed there captures
// nothing.
struct Visibility {
  bool visible;
};
}  // namespace

Renderer::~Renderer() {
  Unlist();
}

const std::vector<Renderer*>& Renderer::allEnabled() {
  return Enabled();
}

Bounds Renderer::bounds() const {
  return localBounds.Transformed(transform().localToWorldMatrix());
}

void Renderer::OnEnable() {
  if (listed_) return;
  auto& v = Enabled();
  // Keeps the list sorted by order(), so a renderer enabled again returns to its old place.
  v.insert(std::upper_bound(v.begin(), v.end(), this,
                            [](const Renderer* a, const Renderer* b) { return a->order() < b->order(); }),
           this);
  listed_ = true;
}

void Renderer::OnDisable() {
  Unlist();
  // Leaving the pass: no longer seen. The object's components hear of it only while they are
  // themselves active (not when the whole object is being deactivated).
  if (visible_) SetVisible(false);
}

void Renderer::Unlist() {
  // Makes a second call harmless: the destructor usually runs after OnDisable has already removed
  // the entry.
  if (!listed_) return;
  auto& v = Enabled();
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
  listed_ = false;
}

void Renderer::SetVisible(bool visible) {
  visible_ = visible;
  GameObject& go = gameObject();
  // By index: a callback may add components.
  for (std::size_t i = 0; i < go.components().size(); ++i) {
    Component* c = go.components()[i].get();
    if (c == static_cast<Component*>(&go.transform()) || !c->isActiveAndEnabled()) continue;
    Visibility arg{visible};
    SafeCall(
        c, visible ? "OnBecameVisible" : "OnBecameInvisible",
        [](Component* comp, void* p) {
          if (static_cast<Visibility*>(p)->visible)
            comp->OnBecameVisible();
          else
            comp->OnBecameInvisible();
        },
        &arg);
  }
}

void Renderer::Fields(engine::Fields& f) {
  f.Record("localBounds", localBounds);
  f.Field("color", material_.color);
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
  return index >= 0 && static_cast<std::size_t>(index) < weights_.size()
             ? weights_[static_cast<std::size_t>(index)]
             : 0.0f;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
  if (index < 0) return;
  // Setting index 3 on an empty array makes four weights, the first three 0, and blendShapeCount()
  // then returns 4.
  if (static_cast<std::size_t>(index) >= weights_.size())
    weights_.resize(static_cast<std::size_t>(index) + 1, 0.0f);
  weights_[static_cast<std::size_t>(index)] = weight;
}

}  // namespace engine
