#pragma once
// RiderController: the rider on a motorbike. Every physics step it turns the drive model's state
// and the sideways input into the rider animator's two values: "lean" (-1..1, from the sideways
// input, easing back to the centre when the input is let go) and "moveAlong" (-1..1: up toward
// the normalised speed on the ground, sinking toward -1 in the air). After a crash it switches the
// rider to a ragdoll (its jointed body parts fall as one body) and, when the rider is put back on
// the motorbike, back into the riding pose.
//
// It sits on the rider's root object; the ragdoll's parts (bodies, colliders, joints and the
// engine Ragdoll that records their riding pose) are in its children.
#include <memory>
#include <vector>

#include "engine/animation/animation_clip.h"
#include "engine/animation/animator.h"
#include "engine/animation/animator_controller.h"
#include "engine/core/component.h"
#include "engine/core/math_types.h"
#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/ragdoll.h"
#include "engine/physics/rigidbody.h"
#include "game/race/moto/i_rider_input.h"
#include "game/race/util/float_range.h"

namespace engine {
class Fields;
}

namespace RaceGame::Moto {

/// The rider's clips for one motorbike model, by the names the rider's controller plays. The
/// motorbike body the race actors bind carries them; a null clip plays the controller's own.
struct MotoRiderClips {
  engine::AnimationClipPtr Idle;
  engine::AnimationClipPtr LeftLean;
  engine::AnimationClipPtr RightLean;
  engine::AnimationClipPtr MoveBack;
  engine::AnimationClipPtr MoveForward;
};

class RiderController final : public engine::Component {
 public:
  /// Animator parameters the pose sets.
  static constexpr const char* kLeanParam = "lean";
  static constexpr const char* kMoveAlongParam = "moveAlong";

  RiderController() = default;

  // Scene values.
  /// The rider's animator (floats "lean" and "moveAlong").
  engine::Ref<engine::Animator> animator;
  /// Lean change per step per unit of sideways input.
  float HorParamsSpeed = 1.0f;
  /// Move-along change per second.
  float VerParamsSpeed = 1.0f;
  /// Seconds for a full lean to come back to the centre.
  float time2HorCenter = 0.3f;
  /// Speed in display units that maps to move-along 1.
  float maxSpeed = 100.0f;

  // State of the pose.
  float HorParams = 0.0f;            ///< lean, -1..1
  float VerParams = 0.0f;            ///< move-along, -1..1
  bool isFloor = false;              ///< the drive model's IsFloor (airborne 0.1 s or more)
  float speed = 0.0f;                ///< the drive model's speed, display units
  float speed2Ver = 0.0f;            ///< speed / maxSpeed, clamped to 0..1
  bool isFloorLastFrame = false;     ///< isFloor at the previous step
  float lastInputH = 0.0f;           ///< sideways input at the previous step
  float verParamsDir = 1.0f;         ///< +1 on the ground, -1 in the air
  float time2HorCenterTick = 0.0f;   ///< seconds left of the return to the centre
  Race::FloatRange VerParamsFormat;  ///< bounds of VerParams now
  Race::FloatRange HorParamsFormat;  ///< [0, lean at release] for the return to the centre
  /// The per-motorbike clip set over the animator's controller, made on first use.
  std::shared_ptr<engine::AnimatorOverrideController> motoAnimation;
  /// The ragdoll's bodies and colliders in the rider's children, found at Init.
  std::vector<engine::Ref<engine::Rigidbody>> rigidbodies;
  std::vector<engine::Ref<engine::Collider>> colliders;

  /// Before the first race step: resets the bounds and finds the ragdoll (animated, not ragdoll).
  void Init(const IRiderInput& driver);
  /// Collects every rigid body and collider in the rider's children, then DeAcitveRagdoll().
  void InitRagdoll();
  /// The pose step, every physics step: `_h_input` is the sideways input (-1..1).
  void FixedLogic(const IRiderInput& driver, float _h_input);
  /// Animator "lean" = HorParams, "moveAlong" = VerParams.
  void UpdateAniamtor();
  /// speed / maxSpeed clamped to 0..1 (0 while maxSpeed is not above 0).
  float NormalizeSpeed() const;
  /// Installs a motorbike model's clips over the animator's controller.
  void SetAnimation(const MotoRiderClips& _moto);
  /// Ragdoll: animator off, every body dynamic (from rest), every collider solid.
  void AcitveRagdoll();
  /// Riding pose: every body kinematic, every collider a trigger, the parts back in the riding
  /// pose, animator on and advanced by one frame.
  void DeAcitveRagdoll();
  /// An explosion force (plain force mode) on every ragdoll body.
  void RagdollAddExplosionForce(float force, const engine::Vector3& center, float raidus);
  /// A force of `_mode` on every ragdoll body.
  void RagdollAddForce(const engine::Vector3& force, engine::ForceMode _mode);

  /// True between AcitveRagdoll and DeAcitveRagdoll.
  bool IsRagdoll() const { return isRagdoll_; }
  /// The engine ragdoll among the rider's children, or nullptr.
  engine::Ragdoll* ragdoll() const { return ragdoll_.Get(); }

  /// The controller the rider's animator plays when its scene gives it none: the two floats and
  /// the five per-motorbike clips. Shared by every rider.
  static std::shared_ptr<const engine::AnimatorController> DefaultController();

  void Fields(engine::Fields& f);

 private:
  void EnsureController();
  engine::Ref<engine::Ragdoll> ragdoll_;
  // The animator's two float ids, taken again when the animator or its controller changes.
  engine::ObjectId paramsOf_{};
  std::uint64_t paramsVersion_ = 0;
  int leanId_ = -1;
  int moveAlongId_ = -1;
  bool isRagdoll_ = false;
};

}  // namespace RaceGame::Moto
