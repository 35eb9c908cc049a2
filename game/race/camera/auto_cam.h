#pragma once
// AutoCam: the race camera rig. It glides after the player's motorbike, turns toward a blend of
// the motorbike's heading and the camera direction its drive model offers, and rolls with the
// road's up direction. The race manager steps it once per physics step (FixedLogic) and hands it
// the player (SetTarget); the finish releases it with SetTarget(nullptr). The rig never steps
// itself, so only the race decides when the view moves.
#include "engine/core/math_types.h"
#include "engine/core/object.h"
#include "engine/render/follow_rig.h"
#include "game/flow/game_manager.h"

namespace engine {
class Fields;
class Transform;
}  // namespace engine

namespace RaceGame::Moto {

class MotoUserControl;

class AutoCam : public engine::FollowRig, public Flow::IRaceCameraRig {
 public:
  /// Turn amount's smoothing time while it falls toward a lower spin allowance, seconds.
  static constexpr float kTurnDownTime = 0.1f;
  /// ... and while it rises, seconds.
  static constexpr float kTurnUpTime = 1.0f;
  /// The heading moves at most this many degrees toward the camera direction per step.
  static constexpr float kHeadingStepDegrees = 0.5f;
  /// The up direction follows the ground normal by this many times the physics step per step.
  static constexpr float kUpFollowRate = 2.0f;

  // Serialised values, in authoring order.
  float m_MoveSpeed = 3.0f;       ///< smoothing time of the position follow, seconds
  float m_TurnSpeed = 1.0f;       ///< rotation blend speed, per second
  float m_RollSpeed = 0.2f;       ///< how fast the roll-up follows m_UpDir, per second; <= 0 snaps
  bool m_FollowVelocity = false;  ///< heading mode driven by the target's velocity
  bool m_FollowTilt = true;       ///< keep the heading's vertical component
  float m_SpinTurnLimit = 90.0f;  ///< spin (degrees per second) above which turning stops; <= 0 never
  float m_TargetVelocityLowerLimit = 4.0f;  ///< below this speed (m/s) velocity mode keeps the heading
  float m_SmoothTurnTime = 0.2f;            ///< smoothing time of the turn amount in velocity mode, seconds
  float m_LastFlatAngle = 0.0f;             ///< heading angle of the previous step, degrees
  float m_CurrentTurnAmount = 0.0f;         ///< 0..1, scales the rotation blend
  float m_TurnSpeedVelocityChange = 0.0f;   ///< velocity state of the turn-amount smoothing
  engine::Vector3 m_RollUp{0.0f, 1.0f, 0.0f};  ///< current roll-up direction
  engine::Vector3 m_UpDir{0.0f, 1.0f, 0.0f};   ///< target up direction, fed by the race manager
  engine::Vector3 moveVeolcity{0.0f};          ///< velocity state of the position smoothing, m/s
  engine::Vector3 lastPos{0.0f};               ///< kept with the rig
  /// The followed motorbike's control: bound by the first SetTarget that finds one, then kept.
  engine::Ref<MotoUserControl> userControl;

  /// Follows `newTransform` (nullptr stops following); binds userControl once.
  void SetTarget(engine::Transform* newTransform) override;
  /// One physics step: m_UpDir turns toward `_up`, then the follow step by the physics step length.
  void FixedLogic(const engine::Vector3& _up) override;

  void Fields(engine::Fields& f);

  /// Turns heading `f` toward `cf` by at most kHeadingStepDegrees; closer than that it is `cf`.
  static engine::Vector3 BlendHeading(const engine::Vector3& f, const engine::Vector3& cf);
  /// The turn amount a spin of `spin` degrees per second allows under `limit`: 1 up to 0.75 x
  /// limit, 0 from limit on, linear between. `limit` > 0.
  static float SpinTurnAmount(float spin, float limit);

 protected:
  void FollowTarget(float deltaTime) override;
};

}  // namespace RaceGame::Moto
