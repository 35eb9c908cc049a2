#pragma once
// Renderer: something drawn, with a box around it in its object's space and a material. Headless
// it keeps that state and whether some camera sees it; the visibility system updates isVisible()
// at the end of every frame and tells the components of the renderer's object when it changes
// (OnBecameVisible / OnBecameInvisible).
#include <vector>

#include "engine/core/component.h"
#include "engine/render/bounds.h"
#include "engine/render/material.h"

namespace engine {

class Fields;

class Renderer : public Component {
 public:
  Renderer() = default;
  ~Renderer() override;

  /// Box around the drawn shape in the object's own space (default: the unit cube).
  Bounds localBounds{Vector3(0.0f), Vector3(1.0f)};

  /// The box in world space (the local box carried by the object's transform).
  Bounds bounds() const;
  /// Whether some enabled camera saw it at the last visibility pass.
  bool isVisible() const { return visible_; }
  Material& material() { return material_; }
  const Material& material() const { return material_; }

  /// Enabled renderers of every runtime, in creation order. Valid until one is enabled, disabled
  /// or destroyed.
  static const std::vector<Renderer*>& allEnabled();

  void Fields(engine::Fields& f);

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class VisibilitySystem;
  /// Records the new state and tells the object's enabled components.
  void SetVisible(bool visible);
  void Unlist();

  Material material_;
  bool visible_ = false;
  bool listed_ = false;
};

/// A renderer of a static mesh.
class MeshRenderer final : public Renderer {};

/// A renderer of a skinned mesh; headless it keeps the blend-shape weights (0..100) it is given.
class SkinnedMeshRenderer final : public Renderer {
 public:
  /// Weight of blend shape `index`; 0 when never set.
  float GetBlendShapeWeight(int index) const;
  /// Negative indices are ignored.
  void SetBlendShapeWeight(int index, float weight);
  int blendShapeCount() const { return static_cast<int>(weights_.size()); }

 private:
  std::vector<float> weights_;
};

}  // namespace engine
