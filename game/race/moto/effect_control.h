#pragma once
// EffectControl: the particle effects of one motorbike and, for the player, the race camera's
// speed effects. It owns the wheel sparks the drive model fires on landing, the sparks of every
// hit, the crash fire, the speed wind lines (on above SpeedLimit), the nitro camera blur and the
// camera shake of a rival hit. It sits on a child object of the motorbike; rivals use
// AgentEffectControl, which has no wind lines.
#include <array>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/physics/physics_types.h"
#include "engine/render/particle_system.h"
#include "game/race/moto/i_rider_input.h"
#include "game/race/moto/moto_drive_links.h"

namespace engine {
class Fields;
class GameObject;
}  // namespace engine

namespace RaceGame::Moto {

/// What the nitro camera move offers the effects: its progress (0 the race view, 1 the full nitro
/// view) animated to a value over a time. The camera's value-interpolation component implements it.
class ICameraN2 {
 public:
  virtual ~ICameraN2() = default;
  /// Animates the progress from where it is to `_per` over `_time` seconds.
  virtual void AnimationTo(float _per, float _time) = 0;
};

class EffectControl : public engine::Component, public IMotoDriveEffect {
 public:
  /// Pool path of the spark a hit shows.
  static constexpr const char* kHitEffect = "Effect/Fx_PunchSpark";
  /// Seconds the nitro camera move takes each way.
  static constexpr float kBlurTime = 0.8f;
  /// Wind-line emission with and without nitro, particles per second.
  static constexpr float kWindRateN2 = 180.0f;
  static constexpr float kWindRate = 30.0f;
  /// Camera shake: seconds between shakes at least (real time), and the shake itself.
  static constexpr float kShakeGap = 0.8f;
  static constexpr float kShakeTime = 0.8f;
  static constexpr float kShakeStrength = 2.5f;
  static constexpr int kShakeVibrato = 10;
  static constexpr float kShakeRandomness = 90.0f;

  EffectControl() = default;

  /// The nitro camera move on the race camera (a component implementing ICameraN2); set by the
  /// race manager for the player only.
  engine::Ref<engine::Component> CameraN2;
  /// Speed wind lines (the camera child "Fx_WindLine"); player only.
  engine::Ref<engine::ParticleSystem> windLine;
  /// The camera the shake turns.
  engine::Ref<engine::Transform> camera;
  /// Speed (display units) above which the wind lines emit.
  float SpeedLimit = 150.0f;
  /// The spark of each wheel (0 front, 1 rear), pooled objects the drive model keeps under the wheels.
  std::array<engine::Ref<engine::GameObject>, 2> WheelEffect;
  /// The crash fire.
  engine::Ref<engine::ParticleSystem> fire;
  /// Speed seen at the last step, display units.
  float speed = 0.0f;
  /// Real time of the last camera shake, seconds since start-up.
  float shakeTime = 0.0f;

  /// Every drive step: the wind lines follow the speed.
  void FixedLogic(const IRiderInput& driveControl);
  /// Wind lines on above SpeedLimit, off at or below it (started and stopped only on a change).
  virtual void WindLineUpdate(const IRiderInput& driveControl);
  /// Nitro starts: the camera moves to its nitro view; wind lines thicken.
  void OpenBlur();
  /// Nitro ends: back to the race view; wind lines thin out.
  void CloseBlur();
  /// The race is over: wind lines off for good.
  void DisableWind();
  /// A pooled hit spark at the collision's first contact point, under this object; it goes back
  /// under its pool's container when it is returned. Nothing when the pool has none left.
  void Add_HitEffect(const engine::Collision& col);
  /// Shows / hides the crash fire.
  void PlayFire();
  void StopFire();
  /// Shakes the camera, at most once per kShakeGap seconds of real time.
  void ShakeCamera();

  // IMotoDriveEffect.
  void SetWheelEffect(int _id, engine::GameObject* effect) override;
  /// Plays the spark of wheel `_id` unless it is playing already.
  void Add_GroundedEffect(int _id) override;

  void Fields(engine::Fields& f);
};

}  // namespace RaceGame::Moto
