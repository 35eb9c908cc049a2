#pragma once
// MotoAgentControl: a rival. It rides the road like the player, aiming its sideways target at a
// goal offset (current_hor) that moves by random side steps and by bounces off other motorbikes.
// Its pace is tied to the player's: every physics step it scales its speed cap and throttle by how
// far ahead of or behind the player it is (max_speed_by_distance, input_v_by_distance over
// t = 0 fifty behind, 0.5 level, 1 fifty ahead), slows down for a while when it gets more than
// speed_max_distance2low ahead, stops accelerating while it is ahead and out of the race camera's
// view, and slows toward ending_speed_min near the end of the road.
//
// Being seen: the engine tells the components of a renderer's object when it becomes visible or
// invisible to every camera. A rival whose renderer is on a child object carries a
// MotoAgentVisibilityRelay there, which passes the news on; SetSeenByCamera does the same by hand.
#include <memory>

#include "engine/core/animation_curve.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/race/moto/moto_user_control.h"
#include "game/race/moto/timer_state_logic_agent.h"
#include "game/race/util/float_range.h"

namespace engine {
class Camera;
}

namespace RaceGame::Moto {

/// The floating rank label over a rival, as the rival drives it.
class IAgentRankLabel {
 public:
  virtual ~IAgentRankLabel() = default;
  /// Every step: shows `_rank`, turned to `camera` (may be nullptr).
  virtual void UpdateInfo(int _rank, engine::Camera* camera) = 0;
  /// Shows or hides the label (hidden until the start and after the finish).
  virtual void Show(bool _show) = 0;
};

class MotoAgentControl : public MotoUserControl {
 public:
  /// Speed statuses.
  static constexpr int kSpeedNotStarted = 0;
  static constexpr int kSpeedNormal = 1;
  static constexpr int kSpeedSlowed = 2;
  /// Distance of the race's start over which the pace curves are not used, metres.
  static constexpr float kStartStretch = 40.0f;

  MotoAgentControl();
  ~MotoAgentControl() override;

  float current_hor = 0.0f;                 ///< sideways goal offset from the centre line, metres
  float input_h = 0.0f;                     ///< sideways input, -1..1
  float input_v = 1.0f;                     ///< throttle before the hit factor
  engine::Ref<MotoUserControl> player;      ///< the player's motorbike (set by the race manager)
  float job_speed = 3.0f;                   ///< goal speed that times a side-step job, metres per second
  Race::FloatRange job_target{0.0f, 1.0f};  ///< start and end of the current side-step job
  /// Throttle factor over the player-distance position t (template; level: 1 all along).
  engine::AnimationCurve input_v_by_distance;
  /// Speed-cap factor over t (template; default a little faster behind, a little slower ahead).
  engine::AnimationCurve max_speed_by_distance;
  float distance_from_player = 0.0f;  ///< own realDistance - the player's (positive: ahead)
  /// The floating rank label (a component implementing IAgentRankLabel), template.
  engine::Ref<engine::Component> uiAgentRank;
  float job_tick = 0.0f;                          ///< elapsed time of the side-step job
  float job_timer = 0.0f;                         ///< duration of the side-step job
  float visible_params = 1.0f;                    ///< throttle factor from being seen: 1 or 0
  int speed_status = kSpeedNotStarted;            ///< 0 not started, 1 normal pace, 2 slowed
  float speed_low_tick = 0.0f;                    ///< remaining time of the slowed phase, seconds
  float speed_low_time = 10.0f;                   ///< base length of a slowed phase, seconds
  float speed_low_time_sin = 10.0f;               ///< length added by noise, seconds
  float speed_max_distance2low = 10.0f;           ///< lead over the player that starts a slowed phase
  float speed_min = 0.0f;                         ///< lowest cap factor of the current slowed phase
  float speed_max_distance2stop = 50.0f;          ///< lead (and lag) over which curves and slow-down run
  float ending_speed_low_percent = 0.92f;         ///< road fraction where the end slow-down starts
  float ending_speed_low_percent_end = 0.96f;     ///< road fraction where it is complete
  float ending_speed_low_percent_range = 0.5f;    ///< share of that gap used to randomise the start
  Race::FloatRange ending_speed_min{0.0f, 1.0f};  ///< cap factor range of the end slow-down
  engine::AnimationCurve ending_speed_curve;      ///< shape of the end slow-down
  float input_v_Params = 1.0f;                    ///< throttle factor of hit reactions
  float speed_max_distance2restore = 12.0f;       ///< lead below which a slowed phase ends early
  bool HitFrameLock = false;                      ///< a hit was handled in this physics step
  int _EndingRound = 0;  ///< the end slow-down applies only while RoundCount exceeds it
  std::unique_ptr<TimerStateLogic_Agent_MotoHit> hitLogic;            ///< hit reaction
  std::unique_ptr<TimerStateLogic_Agent_RandomMove> randomMoveLogic;  ///< random side steps

  // ---- race flow -------------------------------------------------------------------------------
  /// Base tuning, then the cap clamped to 0..350 display units.
  void SetParams(float _Handling, float _MaxSpeed, float _Acc) override;
  /// Scales the slow-down distances and fractions by the finish position (1 on a boss level).
  void UpdateGameInfo(IMotoRaceManager* _manager) override;
  /// The start: the side-step loop's first period (5-8 s), racing, rank label shown.
  void Begin() override;
  /// The rival's input step, every physics step while racing.
  void InputLogic() override;
  /// Distance to the player, then the pace.
  void SpeedByPlayer();
  /// Pace control by speed_status.
  void UpdateSpeedLimit();
  /// Within the end slow-down stretch (and past _EndingRound).
  bool IsEnding2Slow() const;
  /// Fallen far enough back for a slowed phase to end early.
  bool isRestoreSpeed() const;
  /// The rank label shows Rank, turned to the race camera.
  void UpdateUI();
  /// A new sideways goal `_hor`, metres from the centre line.
  void AddHorJob(float _hor);
  void InitTimerLogic();
  void UpdateTimerLogic();

  // ---- being seen by the race camera -------------------------------------------------------------
  /// Seen: the throttle factor is 1.
  void OnBecameVisible() override;
  /// Out of every camera's view: the throttle factor is 0 while ahead of the player, else 1.
  void OnBecameInvisible() override;
  /// The same by hand: `_seen` true is OnBecameVisible, false OnBecameInvisible.
  void SetSeenByCamera(bool _seen);

  void Fields(engine::Fields& f);

 protected:
  void OnInit() override;
  void OnMotoHit(MotoUserControl* other, const engine::Vector3& localPos) override;
  void OnReset() override;
  void OnDriveEnd(engine::Transform* pos, const engine::AnimationCurve& curve) override;

 private:
  void ShowRankLabel(bool _show);
};

/// Passes a child renderer's visibility news to the MotoAgentControl above it. Put it on the
/// object of the rival's body renderer.
class MotoAgentVisibilityRelay final : public engine::Component {
 public:
  void OnBecameVisible() override;
  void OnBecameInvisible() override;

 private:
  MotoAgentControl* Agent() const;
};

}  // namespace RaceGame::Moto
