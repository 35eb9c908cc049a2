#pragma once
// MotoPlayerControl: the player's motorbike control. A finger held on the screen ramps the
// throttle up; lifting it drops the throttle to 0, which brakes. Steering is a virtual stick
// anchored where the finger went down: a sideways drag past a dead zone moves the motorbike's
// sideways target, faster the further the drag, fading out at the road edge. The stick is read
// once per rendered frame (Update) and the throttle and brake once per physics step (InputLogic).
// Rival hits give a sound, a vibration, a camera shake, a short speed cut and a short block of
// sideways movement toward the rival.
#include <memory>

#include "engine/core/math_types.h"
#include "game/race/moto/moto_user_control.h"
#include "game/race/moto/sound_checker.h"
#include "game/race/moto/timer_state_logic_agent.h"

namespace RaceGame::Moto {

/// Sound ids the player's control plays (the sound table's).
enum class SoundPack : int {
  Hit_Moto = 6,
  HIt_Other = 7,
  Hit_Obs = 10,
};

class MotoPlayerControl : public MotoUserControl {
 public:
  /// Seconds of physics-step lengths (counted once per frame) for the throttle to reach full.
  static constexpr float kThrottleRamp = 0.35f;
  /// Stick dead zone and full-deflection span, as fractions of the screen width.
  static constexpr float kStickDeadZone = 0.02f;
  static constexpr float kStickSpan = 0.05f;
  /// Road width used when the level has no road widths, and its smoothing time (s).
  static constexpr float kDefaultWidth = 12.0f;
  static constexpr float kWidthSmoothTime = 0.5f;

  SoundChecker soundHit_Moto;            ///< rival-hit sound limiter (0.1 s)
  SoundChecker soundHit_Other;           ///< prop-hit sound limiter (0.1 s)
  float Input_Y[2] = {0.0f, 1.0f};       ///< throttle table: [0] touch throttle, [1] nitro's full throttle
  int FrameCount = 0;                    ///< physics steps since the last rival hit
  float _Axis_x = 0.0f;                  ///< sideways stick, -1..1
  float _Axis_y = 0.0f;                  ///< touch throttle, 0..1
  bool _isTouch = false;                 ///< a finger is tracked
  float _Tick_y = 0.0f;                  ///< throttle ramp time, 0..kThrottleRamp
  engine::Vector3 _touchPos{0.0f};       ///< tracked touch position, pixels
  engine::Vector3 _touchStartPos{0.0f};  ///< touch-down position of the tracked touch, pixels
  std::unique_ptr<TimerStateLogic_Agent_MotoHit> hitLogic;  ///< hit reaction (speed cut)
  float lastWidth = kDefaultWidth;                          ///< smoothed road width
  float width_speed = 0.0f;                                 ///< smoothing velocity of lastWidth

  MotoPlayerControl();
  ~MotoPlayerControl() override;

  /// Every frame while racing: the stick and the throttle ramp.
  void Update() override;

  void Begin() override;
  void InputLogic() override;
  /// The drive step without moving the sideways target (the frame's UpdateAxis moved it).
  void DriveLogic(float h, float v) override;
  void UpdateRank(int _rank) override { Rank = _rank; }

  /// Reads the touch helper into the stick and throttle (only while racing).
  void UpdateAxis();
  /// Smooths the road width under the motorbike into horClamp.
  void UpdateWidth();
  /// Touch helper notification: anchors the stick.
  void OnTouchDown(engine::Vector3 Position);

  void Fields(engine::Fields& f);

 protected:
  void OnAwake() override;
  void OnMotoHit(MotoUserControl* other, const engine::Vector3& localPos) override;
  void OnPropHit(const engine::Collision& col) override;
  void _OnObstacleCollider(engine::Collider* collider, const engine::Vector3& HitPos) override;
  void OnDriveEnd(engine::Transform* pos, const engine::AnimationCurve& curve) override;
  void OnControlDestory() override;
  void OnReset() override;

 private:
  /// The stick value for a drag of `dx` pixels on a screen `W` pixels wide.
  static float StickFromDrag(float dx, float W);
  bool subscribed_ = false;
};

}  // namespace RaceGame::Moto
