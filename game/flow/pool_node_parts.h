#pragma once
// The small pooled race parts that go with a motorbike body: the rider (PoolNode_Dirver, which
// takes the body's colours), the exhaust model (PoolNode_Exhausts, which takes the paint) and a
// pooled particle effect (PoolNode_Effect_Particle, the nitro exhaust flame).
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "game/race/moto/rider_controller.h"
#include "game/resources/pool_node.h"

namespace engine {
class Fields;
}

namespace RaceGame::Res {

/// A pooled rider.
class PoolNode_Dirver : public TarnFramework::Core::PoolNode {
 public:
  engine::Ref<Moto::RiderController> riderController;
  engine::Ref<engine::Renderer> renderer;

  /// Copies "_Color", "_EmissionColor" and "_SColor" of `_mat` into the rider's material; nothing
  /// for a null material.
  void ChangeColor(const engine::Material* _mat);

  void Fields(engine::Fields& f);
};

/// A pooled exhaust model. The engine's renderers carry one material each, so the material slots
/// are the renderers': slot i is renderer i's material, and slot MatId takes the paint.
class PoolNode_Exhausts : public TarnFramework::Core::PoolNode {
 public:
  std::vector<engine::Ref<engine::Renderer>> renders;
  std::vector<engine::Material> Default;  ///< the renderers' materials at creation
  std::vector<engine::Material> Change;   ///< Default with the paint in slot MatId
  std::vector<engine::Ref<engine::ParticleSystem>> effect;
  int MatId = 1;  ///< the slot that takes the paint

  void Awake() override;
  /// Attaches under `_parent` at its origin (unit scale) and puts every renderer and effect on
  /// `_layer`.
  void SetParentWithParams(engine::Transform* _parent, int _layer);
  /// Slot MatId takes the material named `_mat` from the material cache, or `_default` when the
  /// cache has none (or the motorbike's own colour when that is null too).
  void ChangeColor(const std::string& _mat, const engine::Material* _default);
  void RestoreColor();
  void Recycle(bool _isChangeParent = false) override;

  void Fields(engine::Fields& f);

 private:
  void Apply(const std::vector<engine::Material>& mats);
};

/// A pooled particle effect.
class PoolNode_Effect_Particle : public TarnFramework::Core::PoolNode {
 public:
  engine::Ref<engine::ParticleSystem> Effect;

  /// Starts the effect unless it is already playing.
  void Play();

  void Fields(engine::Fields& f);
};

}  // namespace RaceGame::Res
