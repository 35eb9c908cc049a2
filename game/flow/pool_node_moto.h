#pragma once
// PoolNode_Moto: a pooled motorbike body, the visible model with its wheels, exhaust and fire
// points. It records its own body colours and wheel poses when created, so a paint can be put on
// and taken off, and a body that was bound to a racer can go back to its pool as it came.
// MotoColliderParams: where this model wants the racer's body and wheel colliders.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math_types.h"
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

/// Local positions of the racer's colliders for one motorbike model. A wheel position of exactly
/// zero means: at the wheel mesh itself.
class MotoColliderParams final : public engine::Component {
 public:
  engine::Vector3 Collider_Front{0.0f};
  engine::Vector3 Collider_Back{0.0f};
  engine::Vector3 Collider_Mid{0.0f};
  engine::Vector3 Collider_Wheel_F{0.0f};
  engine::Vector3 Collider_Wheel_B{0.0f};

  void Fields(engine::Fields& f);
};

class PoolNode_Moto : public TarnFramework::Core::PoolNode {
 public:
  /// Tag of the renderers that take the paint.
  static constexpr const char* kBodyColorTag = "BodyColor";

  std::string Idle, LeftLean, RightLean, MoveBack, MoveForward;  ///< rider clips on this motorbike
  engine::Ref<engine::Transform> Wheel_F;
  engine::Ref<engine::Transform> Wheel_B;
  engine::Ref<engine::Transform> FirePos;
  engine::Ref<engine::Transform> ExhaustPos;
  engine::Ref<MotoColliderParams> ColliderParams;
  std::array<engine::Vector3, 2> localPosition{};  ///< wheels' recorded local positions (front, back)
  std::array<engine::Vector3, 2> localRotation{};  ///< wheels' recorded local Euler angles
  std::vector<engine::Ref<engine::Renderer>> allRenders;
  /// Recorded body colour per renderer slot (only "BodyColor" renderers have one).
  std::vector<std::unique_ptr<engine::Material>> defaultMat;
  /// The first recorded body colour (a copy; valid for the node's life), or nullptr.
  const engine::Material* defaultMatSingle = nullptr;
  engine::Ref<engine::ParticleSystem> effectFire;

  void Awake() override;

  /// Records the body colours of the "BodyColor" renderers.
  void GetColor();
  void RecordWheel();
  void RestoreWheel();
  /// Paints the body with the material named `_mat` in the material cache. A name the cache does
  /// not hold puts the motorbike's own colours back (logged, naming the paint).
  void ChangeColor(const std::string& _mat);
  void RestoreColor();
  /// The material on the first "BodyColor" renderer, or nullptr.
  const engine::Material* GetMainMat() const;
  void Recycle(bool _isChangeParent = false) override;
  /// The rider's clips on this motorbike (a null clip plays the rider's own).
  const Moto::MotoRiderClips& Clips() const { return clips_; }

  void Fields(engine::Fields& f);

  /// Sets the rider's clips (from the body's animation resources).
  void SetClips(Moto::MotoRiderClips c) { clips_ = std::move(c); }

 private:
  Moto::MotoRiderClips clips_;
  bool IsBody(std::size_t i) const;
};

}  // namespace RaceGame::Res
