#pragma once
// MotoDriveControl: the physical model of one motorbike. It sits on the motorbike's root object
// beside its control and its way-point follower, and drives the rigid body that carries two wheel
// colliders: [0] the front wheel (the only steered one), [1] the rear wheel (the only one the hand
// brake holds). The control calls Move once per physics step while the rider is driven.
//
// Motion is a blend of wheel physics and direct velocity control:
//  - forward, the wheels pull, but the speed is capped every step and, while both wheels stand on
//    counted ground, set outright to a throttle ramp (the cap times the share of the throttle time
//    held so far); nitro doubles the ramp's rate and raises the cap;
//  - sideways, a velocity correction along the road's right closes the gap to a target offset from
//    the centre line (hor_move) with the time constant targetForceFixTime;
//  - vertically and in attitude, the engine's gravity is off: the model pulls along the road's
//    normal while airborne, presses onto the ground while grounded, and torques keep the motorbike
//    pitched to the ground, yawed along the road and leaning into the sideways input.
// Every correction goes through a RigidbodyFix_Vector3 channel. The road frame is the follower's
// PointTarget: forward along the road, right across it, up the road's up.
//
// A collider counts as ground unless it carries the tag "Drive". Nothing here allocates per step.
#include <array>
#include <vector>

#include "engine/core/animation_curve.h"
#include "engine/core/component.h"
#include "engine/core/math_types.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/physics/wheel_collider.h"
#include "engine/scene/fields.h"
#include "game/race/moto/i_rider_input.h"
#include "game/race/moto/moto_drive_links.h"
#include "game/race/moto/moto_drive_types.h"
#include "game/race/moto/rigidbody_fix_vector3.h"

namespace engine {
class GameObject;
class ParticleSystem;
class Rigidbody;
}  // namespace engine

namespace RaceGame::Road {
class WayPointBySpline;
class RoadSplineReplaceData;
struct RoadSplineReplaceDataNode;
}  // namespace RaceGame::Road

namespace RaceGame::Moto {

class BodyVelocityBatch;

class MotoDriveControl final : public engine::Component, public IRiderInput {
 public:
  /// Display units per world unit (metres per second) for each SpeedType.
  static constexpr float kMphFactor = 2.2369363f;
  static constexpr float kKphFactor = 5.68f;
  /// Pool path of the spark each wheel shows when it touches down.
  static constexpr const char* kTouchDownEffect = "Effect/Fx_FireSpark_TouchDown";
  /// Tags the drive step reads on the colliders under the wheels.
  static constexpr const char* kNotGroundTag = "Drive";
  static constexpr const char* kObstacleTag = "Obstacle";

  MotoDriveControl() = default;

  // ---- tuning set on the motorbike's template ----------------------------------------------------
  MotoDriveType m_MotoDriveType = MotoDriveType::FullWheelDrive;  ///< which wheels get motor torque
  /// [0] front, [1] rear; exactly two are needed to drive.
  std::vector<engine::Ref<engine::WheelCollider>> m_WheelColliders;
  /// Wheel models moved to the colliders' poses each step ([0] front, [1] rear; may be empty).
  std::vector<engine::Ref<engine::GameObject>> m_WheelMeshes;
  engine::Vector3 m_CentreOfMassOffset{0.0f};  ///< centre of mass given to the body at Init (local)
  float m_MaximumSteerAngle = 0.0f;            ///< degrees at full steering input
  float m_SteerHelper = 0.0f;                  ///< share of a yaw change turned into velocity direction
  float m_TractionControl = 0.0f;              ///< traction control strength, 0..1
  float m_FullTorqueOverAllWheels = 0.0f;      ///< ceiling of m_CurrentTorque, N·m
  float m_ReverseTorque = 0.0f;                ///< reverse torque per unit of brake input, N·m
  /// Hand-brake torque at full hand brake; the largest finite float from Init on.
  float m_MaxHandbrakeTorque = 0.0f;
  float m_Downforce = 100.0f;                      ///< downforce per unit of speed, N per (m/s)
  SpeedType m_SpeedType = SpeedType::MPH;          ///< unit of MaxSpeed and CurrentSpeed
  float m_SlipLimit = 0.0f;                        ///< forward slip above which traction control cuts torque
  engine::Ref<Road::WayPointBySpline> m_WayPoint;  ///< this motorbike's follower
  float Ground_InputTime = 5.0f;                   ///< seconds of full throttle to reach the speed cap
  float Ground_InputTime_Tick = 0.0f;              ///< throttle time held, 0..Ground_InputTime
  float m_SteerAngle = 0.0f;                       ///< last steer angle given to the front wheel, degrees
  float m_OldRotation = 0.0f;                      ///< body yaw (degrees) at the last steer-helper step
  float m_CurrentTorque = 0.0f;                    ///< motor torque available now, N·m
  engine::Ref<engine::Rigidbody> m_Rigidbody;      ///< the motorbike's body (found on this object)
  /// Display speed per world speed; from m_SpeedType (known from Awake, set again at Init).
  float m_SpeedFactor = kMphFactor;
  float MaxSpeedReal = 0.0f;                        ///< speed cap, metres per second
  float limitSpeedParams = 1.0f;                    ///< cap multiplier owned by the rival AI
  float BuffSpeedParams = 1.0f;                     ///< cap multiplier owned by buffs and hit reactions
  float BuffAccParams = 1.0f;                       ///< throttle-time multiplier (nitro sets 2)
  float CurrentSpeed = 0.0f;                        ///< speed in display units
  engine::Vector3 cameraDir{0.0f};                  ///< forward direction offered to the camera
  engine::Ref<engine::Transform> motoBody;          ///< the body model
  std::array<engine::Vector3, 2> motoBodyOffset{};  ///< body minus each wheel model, x = 0 (root frame)
  std::array<engine::WheelHit, 2> wheelHit{};       ///< last ground hit of each wheel
  int GroundStatus = 0;    ///< 0 none, 1 front only, 2 rear only, 3 both on counted ground
  float LastSpeed = 0.0f;  ///< CurrentSpeed at the start of the current step
  /// The control that drives this model; set by it, valid while the motorbike lives.
  IMotoDriveOwner* control = nullptr;
  GroundNormalStatus normalStatus = GroundNormalStatus::Always;
  GroundNormalType normalType = GroundNormalType::SampleRotation;
  float GroundDistance = 0.0f;  ///< follower distance at the last grounded step, metres
  /// Wheel and landing effects; taken from `control` at Init.
  IMotoDriveEffect* effectControl = nullptr;
  engine::Vector3 forwardVelocity{0.0f};  ///< body velocity without the sideways and vertical pulls
  float AirBlanceWeight = 1.0f;           ///< blend from the ground normal to the road's up in the air
  float SpeedPercent = 0.0f;              ///< CurrentSpeed / MaxSpeed
  float lastLimitSpeed = 0.0f;            ///< speed cap of the last step, metres per second
  float _forwardVelocity_m = 0.0f;        ///< |forwardVelocity|
  float targetForceFixTime = 0.5f;        ///< seconds over which a sideways gap is closed
  float targetGravity = 9.8f;             ///< simulated gravity while airborne, m/s²
  float groundGravity = 15.0f;            ///< ground pressure while grounded: a velocity into the ground, m/s
  float targetForceY = 20.0f;             ///< strength of the pull toward the road surface, 1/s
  bool isFixTargetForceY = false;         ///< whether the pull toward the road surface is on
  float targetAuglarX = 5.0f;             ///< pitch balance strength
  engine::AnimationCurve targetAuglarX_Curve;  ///< pitch balance factor over grounded time
  float targetAuglarX_Time = 3.0f;             ///< grounded seconds mapped to curve position 1
  float targetAuglarY = 55.0f;                 ///< yaw alignment strength
  engine::AnimationCurve targetAuglarY_Curve;  ///< yaw alignment factor over speed / 100
  float targetAuglarZ = 30.0f;                 ///< roll (lean) strength
  /// Exchanged by the ground-torque road trigger; the drive step does not read them.
  float targetAuglarX_Ground_time = 0.5f;
  float targetAuglarX_Ground_time_Save = 0.5f;
  float SpeedUp = 150.0f;                 ///< torque regained per unit of traction control per step
  float floor_time = 0.0f;                ///< seconds airborne (0 while grounded)
  float ground_time = 0.0f;               ///< seconds grounded (0 while airborne)
  float downV = 0.0f;                     ///< current simulated fall speed, m/s
  float HitTorqueY = 1.0f;                ///< yaw alignment multiplier (0 during a rival's hit reaction)
  engine::Vector3 localPos{0.0f};         ///< body position in the frame of the sideways target
  RigidbodyFix_Vector3 fixForce;          ///< sideways velocity correction
  RigidbodyFix_Vector3 fixTorqueX;        ///< pitch
  RigidbodyFix_Vector3 fixTorqueY;        ///< yaw
  RigidbodyFix_Vector3 fixTorqueZ;        ///< roll
  RigidbodyFix_Vector3 fixGravity;        ///< simulated gravity velocity
  RigidbodyFix_Vector3 fixForceY2Spline;  ///< vertical pull toward the road surface
  RigidbodyFix_Vector3 fixGroundForce;    ///< ground pressure with both wheels down
  bool isSimulationGravity = true;        ///< whether the model simulates gravity
  engine::AnimationCurve HorMoveCurve;    ///< sideways sensitivity over CurrentSpeed / MaxSpeed
  float hor_move = 0.0f;                  ///< smoothed sideways target offset from the centre, m
  bool isFloor = false;                   ///< true while NO wheel is grounded (airborne)
  engine::Vector3 GroundRight{0.0f};      ///< smoothed target right axis of the lean
  engine::Vector3 GroundNormal{0.0f};     ///< road normal for gravity, balance and the camera
  engine::Vector3 WheelHitNormal{
      0.0f};                      ///< mean contact normal, kept from the last step with both wheels down
  float turn_fix_angle_z = 0.0f;  ///< lean angle, degrees: -6 x sideways input
  float fixHor_Velocity = 0.0f;   ///< smoothing velocity of hor_move
  /// Replacement stretch under the rider while airborne; valid until the road data changes.
  const Road::RoadSplineReplaceDataNode* rpd = nullptr;
  /// The level's airborne-direction stretches; found in the scene at Init when not set.
  engine::Ref<Road::RoadSplineReplaceData> roadReplaceData;

  // ---- operations ---------------------------------------------------------------------------------
  void Awake() override;

  /// Start-up, called by the control's Init: wheel sparks from the pool, body offsets, centre of
  /// mass, torque, the correction channels and the speed factor. A template without two wheel
  /// colliders, a rigid body or a follower is logged and does not drive.
  void Init();
  /// Records the body model's position minus each wheel model's (in the motorbike's own frame),
  /// x set to 0. Also after a motorbike model is rebound.
  void RefreshBodyOffset();
  /// The drive step, once per physics step: `steering` -1..1, `accel` throttle 0..1, `footbrake`
  /// -1..0 brakes (any other value none), `handbrake` 0..1.
  void Move(float steering, float accel, float footbrake, float handbrake);
  /// Puts the model at rest for a new placement at `_hor` metres from the centre line.
  void ResetData(float _hor);
  /// Lean from the sideways input `_input_h`; hor_move smoothed toward `_hor_move` (0.06 s).
  void UpdateHorInput(float _input_h, float _hor_move);
  /// HorMoveCurve at CurrentSpeed / MaxSpeed (at 0 while the cap is 0).
  float HorMoveSpeedSensitivity() const;
  /// Every wheel: brake and motor torque 0.
  void StopTorque();
  /// Tuning from the motorbike table: cap clamp(_MaxSpeed, 0, 300) display units; SpeedUp
  /// clamp(_Acc, 4000, 5000); Ground_InputTime 5 when _Acc < 5, else 3.5; targetForceFixTime
  /// clamp(_Handling, 0.02, 0.05).
  void SetParams(float _Handling, float _MaxSpeed, float _Acc);

  /// Speed cap in display units.
  float MaxSpeed() const { return MaxSpeed_; }
  /// Sets the cap in display units, and MaxSpeedReal with it.
  void set_MaxSpeed(float value);
  /// Latched inputs of the last step.
  float BrakeInput() const { return brakeInput_; }
  float AccelInput() const { return accelInput_; }
  float HandBreak() const { return handBreak_; }

  /// CurrentSpeed.
  float GetSpeed() const override { return CurrentSpeed; }
  /// Airborne for at least a tenth of a second.
  bool IsFloor() const override { return isFloor && floor_time >= 0.1f; }
  /// True once Init found everything the drive step needs.
  bool IsReady() const { return ready_; }

  void Fields(engine::Fields& f);

 private:
  // The road frame of this step (the follower's PointTarget).
  struct RoadFrame {
    engine::Vector3 position{0.0f};
    engine::Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
    engine::Vector3 forward{0.0f, 0.0f, 1.0f};
    engine::Vector3 right{1.0f, 0.0f, 0.0f};
    engine::Vector3 up{0.0f, 1.0f, 0.0f};
  };
  // The motorbike's own axes during the body corrections, read once: nothing there turns it.
  struct BodyAxes {
    engine::Vector3 forward{0.0f, 0.0f, 1.0f};
    engine::Vector3 right{1.0f, 0.0f, 0.0f};
    engine::Vector3 up{0.0f, 1.0f, 0.0f};
  };

  // Drive step parts, in the order Move runs them. From RigbodyFix to CapSpeed the body's
  // velocities are read and changed through `v` (one batch for the step), written back at its end.
  void ApplyDrive(float accel, float footbrake);
  void TractionControl();
  void AdjustTorque(float forwardSlip);
  void RigbodyFix(BodyVelocityBatch& v);
  void Torque2Blance(const engine::Vector3& _normal, int _dir, BodyVelocityBatch& v);
  void ResetVelocity(const engine::Vector3& _normal, BodyVelocityBatch& v);
  void BlanceInTheAir(BodyVelocityBatch& v);
  void FixForce(BodyVelocityBatch& v);
  void FixRotateY(BodyVelocityBatch& v);
  engine::Vector3 GetTorqueY(BodyVelocityBatch& v) const;
  void ReadBodyAxes();
  void SteerHelper(BodyVelocityBatch& v);
  void CapSpeed(BodyVelocityBatch& v);
  void OnStart();
  void InitRigidbodyFix();

  void ReadRoadFrame();
  float SpeedFactorOf(SpeedType type) const;
  /// Ground_InputTime x the present speed's share of the cap, so the ramp resumes from it.
  float RampFromSpeed() const;
  /// Where wheel k's model is (its collider's pose when there is no model).
  engine::Vector3 WheelModelPosition(int k) const;
  engine::WheelCollider* Wheel(int k) const { return wheels_[static_cast<std::size_t>(k)]; }
  void TakeWheelEffects();
  /// Whether wheel k's spark shows (is alive), or has no particle system to tell.
  bool SparkShows(std::size_t k) const;
  void LogProblem(const char* field, const char* what) const;

  float MaxSpeed_ = 170.0f;  // the stored cap, "_MaxSpeed" in scenes
  float brakeInput_ = 0.0f;
  float accelInput_ = 0.0f;
  float handBreak_ = 0.0f;

  bool ready_ = false;
  float dt_ = 0.02f;  // step length of the running drive step
  RoadFrame road_;
  BodyAxes body_;
  // Resolved once at the start of a drive step and used by its parts; not kept past the step.
  engine::Rigidbody* stepBody_ = nullptr;
  Road::WayPointBySpline* stepFollower_ = nullptr;
  std::array<engine::WheelCollider*, 2> wheels_{};  // resolved at Init from m_WheelColliders
  std::array<engine::Ref<engine::GameObject>, 2> wheelEffects_{};
  // Each spark's particle system (found at Init): a spark shows only while it is alive, so only
  // then does it follow its wheel.
  std::array<engine::Ref<engine::ParticleSystem>, 2> wheelSparks_{};
};

}  // namespace RaceGame::Moto
