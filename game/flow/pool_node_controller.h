#pragma once
// PoolNode_Controller: the root of one racer, assembled at load time from three pooled parts: this
// controller (the motorbike control, drive model, body colliders and effects, with no visible
// motorbike), a motorbike body (PoolNode_Moto) and a rider (PoolNode_Dirver). It binds the body
// and the rider, fits the colliders and wheels to the body, paints the player's motorbike, binds
// the exhaust of the motorbike's star level and the nitro flame, and re-binds after a change of
// motorbike. It is what the race manager takes as a racer and what a motorbike asks to put its
// rider back or swap its body.
//
// It sits on the racer's root object; the motorbike (rigid body, control, drive model, colliders,
// wheels, the body mount) is a child of it, so a rider thrown off in a crash can be parked on the
// root, where the falling motorbike does not carry it.
#include <string>
#include <string_view>

#include "engine/core/math_types.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "game/flow/game_manager.h"
#include "game/flow/pool_node_moto.h"
#include "game/flow/pool_node_parts.h"
#include "game/race/moto/moto_user_control.h"
#include "game/resources/pool_node.h"

namespace engine {
class Fields;
}

namespace RaceGame::Res {

class PoolNode_Controller : public TarnFramework::Core::PoolNode,
                            public Moto::IMotoRaceActor,
                            public Flow::IRaceActorEntry {
 public:
  engine::Ref<Moto::MotoUserControl> control;
  engine::Ref<engine::Transform> motoRoot;  ///< parent of the body and the rider
  engine::Ref<engine::Transform> Collider_Front;
  engine::Ref<engine::Transform> Collider_Back;
  engine::Ref<engine::Transform> Collider_Mid;
  engine::Ref<engine::Transform> EmptyFront;  ///< placeholder wheel meshes while no body is bound
  engine::Ref<engine::Transform> EmptyBack;
  engine::Ref<engine::Transform> HeadUI;  ///< anchor of the nitro timer
  engine::Ref<PoolNode_Moto> motoNode;
  engine::Ref<PoolNode_Dirver> driverNode;
  engine::Ref<PoolNode_Exhausts> exhaustsNode;
  engine::Ref<PoolNode_Effect_Particle> n2Effect;

  /// Binds `moto` and `driver`; for the player also the exhaust and the chosen paint.
  void Combine(PoolNode_Dirver* driver, PoolNode_Moto* moto, bool _isPlayer);
  /// Names the three body colliders after their objects' ids and registers them.
  void AddCollider2Cache(Flow::GameManager& manager) override;
  /// Binds the exhaust of motorbike `_moto_id`'s star level (kept pool).
  void AddExhaustsNode(int _moto_id);
  /// Places the body colliders for the body's layout.
  void ColliderFit(const MotoColliderParams* motoParams);
  /// Sizes the body colliders to the body's painted shell: end spheres as tall as the shell, the
  /// middle box its width and height. Nothing for a body without renderers.
  void ColliderSize(const PoolNode_Moto& moto);
  /// The box around the body's painted shell (else its first renderer) in the body's own frame.
  static bool BodyShellSize(const PoolNode_Moto& moto, engine::Vector3& size);
  /// Places wheel collider `id` (at the mesh when `_pos` is zero) and hangs the mesh under it.
  void SetWheel(int id, engine::Transform* mesh, const engine::Vector3& _pos);
  /// Changes the paint of body, exhaust and rider.
  void ChangeColor(const std::string& _color);
  /// The nitro flame's resource path for the current motorbike.
  std::string GetN2EffectRes() const;
  /// The same path without a copy: the table's text, or written into `buffer` (its capacity kept).
  std::string_view N2EffectRes(std::string& buffer) const;

  // IMotoRaceActor.
  void RebindRole() override;
  void UnBindMoto() override;
  void ReBindMoto(int _id) override;
  void LoadN2Effect() override;
  void UnloadN2Effect() override;
  engine::Transform* GetActorTransform() override { return &transform(); }
  engine::Transform* GetHeadUI() override { return HeadUI.Get(); }

  // IRaceActorEntry.
  Moto::MotoUserControl* GetControl() override { return control.Get(); }

  void Fields(engine::Fields& f);

 private:
  void Attach(engine::Transform& part);
  void BindBody(PoolNode_Moto& moto);
  void ShowPlaceholderWheels(bool _show);
  /// A rival's body tells the rival when the race camera stops (or starts) seeing it.
  void RelayVisibility(PoolNode_Moto& moto);

  /// Where LoadN2Effect writes the flame's path: sized when the racer is assembled, so firing
  /// nitro mid-race touches no heap.
  std::string n2ResBuffer_;
};

}  // namespace RaceGame::Res
