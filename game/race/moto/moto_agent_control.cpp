/*
 * Rides a rival motorbike: each step it turns a sideways goal and the gap to the player into
 * steering, throttle and a speed-cap factor. InputLogic runs the step in order: sideways job,
 * steering, pace, rank label, drive, timers. The pace has two states, a normal one that follows
 * curves over the gap and a slowed phase entered when the rival leads by too much or nears the
 * end. Hits and resets only move the goal current_hor, and the next step steers towards it. OnInit
 * must run first, because it creates the timer logic that hits rely on.
 */
#include "game/race/moto/moto_agent_control.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/mathf.h"
#include "engine/core/noise.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/scene/fields.h"
#include "game/race/moto/moto_drive_control.h"
#include "game/race/road/way_point_by_spline.h"
#include "game/race/util/framework_tools.h"

namespace RaceGame::Moto {

using engine::Mathf;

namespace {

constexpr float kAgentHorSpeed = 4.5f;    // sideways target speed of a rival, metres per second
constexpr float kAgentWidth = 30.0f;      // rivals may use [-15, 15] unless a trigger narrows it
constexpr float kAgentMaxSpeed = 350.0f;  // display units
constexpr float kBounceMin = 1.5f;        // metres a hit moves the goal, at least...
constexpr float kBounceMax = 3.0f;        // ...and at most
constexpr float kSideHitTime = 0.8f;      // seconds of a side hit's reaction
constexpr float kFrontHitTime = 0.2f;     // ...of a hit from a motorbike ahead
constexpr float kBackHitTime = 0.05f;     // ...of a hit from one behind (no cap cut)
constexpr float kResetAside = 2.0f;       // metres a re-entry beyond kResetAsideFrom aims aside
constexpr float kResetAsideFrom = 50.0f;  // metres of road
constexpr float kJobInstant = 10.0f;      // seconds: a job shorter than this is done at once
constexpr float kRestoreLead = -1.2f;     // the restore lead per unit of the slow-down lead
constexpr int kBossEndingRound = 2;       // a boss rival slows at the end once it passed the line

// A FloatRange as a scene record {"left", "right"}.
struct RangeRecord {
  // A reference, so the fields reach the wrapped range itself and not a copy.
  Race::FloatRange& range;
  void Fields(engine::Fields& f) {
    f.Field("left", range.left);
    f.Field("right", range.right);
  }
};

}  // namespace

MotoAgentControl::MotoAgentControl()
    : input_v_by_distance(engine::AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 1.0f)),
      max_speed_by_distance({engine::Keyframe(0.0f, 1.1f, 0.0f, -0.2f),
                             engine::Keyframe(0.5f, 1.0f, -0.2f, -0.2f),
                             engine::Keyframe(1.0f, 0.9f, -0.2f, 0.0f)}) {}

MotoAgentControl::~MotoAgentControl() = default;

// ---- race flow ---------------------------------------------------------------------------------

void MotoAgentControl::OnInit() {
  fixHor_Speed = kAgentHorSpeed;
  input_h = 0.0f;
  input_v = 1.0f;
  visible_params = 1.0f;
  ShowRankLabel(false);
  const float spread =
      (ending_speed_low_percent_end - ending_speed_low_percent) * ending_speed_low_percent_range;
  // Spreads the rivals' final slow-down: with a start of 0.8, an end of 0.9 and a range of 0.5,
  // the start moves up by 0 to 0.05.
  ending_speed_low_percent += Race::FrameworkTools::Random(0.0f, spread);
  horClamp.InitHalf(kAgentWidth);
  hitClamp.InitHalf(kAgentWidth);
  InitTimerLogic();
}

void MotoAgentControl::InitTimerLogic() {
  hitLogic = std::make_unique<TimerStateLogic_Agent_MotoHit>();
  hitLogic->Init(this);
  randomMoveLogic = std::make_unique<TimerStateLogic_Agent_RandomMove>();
  randomMoveLogic->Init(this);
}

void MotoAgentControl::SetParams(float _Handling, float _MaxSpeed, float _Acc) {
  MotoUserControl::SetParams(_Handling, _MaxSpeed, _Acc);
  // Written after the base has run, so the clamped cap is the one that stands: 400 becomes 350.
  if (MotoDriveControl* drive = driveControl.Get())
    drive->set_MaxSpeed(Mathf::Clamp(_MaxSpeed, 0.0f, kAgentMaxSpeed));
}

void MotoAgentControl::UpdateGameInfo(IMotoRaceManager* _manager) {
  const bool boss = _manager != nullptr && _manager->IsBossLevel();
  const float b = boss || _manager == nullptr ? 1.0f : _manager->EndingPos();
  // These four values are scaled in place, so a further call scales them again.
  ending_speed_low_percent_end *= b;
  speed_max_distance2low *= b;
  speed_max_distance2stop *= b;
  ending_speed_low_percent *= b;
  // Replaces the value from the fields, and needs the scaled lead: 50 gives -60, so a slowed rival
  // recovers early once it is more than 60 behind the player.
  speed_max_distance2restore = kRestoreLead * speed_max_distance2low;
  _EndingRound = boss ? kBossEndingRound : -1;
}

void MotoAgentControl::Begin() {
  if (randomMoveLogic != nullptr) randomMoveLogic->Start(Race::FrameworkTools::Random(5.0f, 8.0f));
  MotoUserControl::Begin();
  ShowRankLabel(true);
  speed_status = kSpeedNormal;
}

void MotoAgentControl::InputLogic() {
  const float dt = engine::Time::FixedDeltaTime();
  if (job_tick < job_timer) {
    job_tick += dt;
    current_hor = job_target.Lerp(job_tick / job_timer);
  }
  // Steering is the distance left to the goal, full from 1 on: with fixHor at 2.6, a goal of 3
  // gives 0.4 and a goal of 6 gives 1.
  input_h = Mathf::Clamp(current_hor - fixHor, -1.0f, 1.0f);
  SpeedByPlayer();
  UpdateUI();
  DriveLogic(input_h, input_v * input_v_Params);
  UpdateTimerLogic();
  // Cleared at the end of the step, so of several hits between two steps only the first moves the
  // goal.
  HitFrameLock = false;
}

void MotoAgentControl::UpdateTimerLogic() {
  if (hitLogic != nullptr) hitLogic->Logic();
  if (randomMoveLogic != nullptr) randomMoveLogic->Logic();
}

// ---- pace --------------------------------------------------------------------------------------

void MotoAgentControl::SpeedByPlayer() {
  const MotoUserControl* lead = player.Get();
  // Without a player to pace against, the rival rides as if level with it.
  distance_from_player = lead != nullptr ? realDistance() - lead->realDistance() : 0.0f;
  UpdateSpeedLimit();
}

bool MotoAgentControl::IsEnding2Slow() const {
  // An _EndingRound of -1 lets a RoundCount of 0 pass, so the percentage alone decides; a boss
  // level's 2 needs a RoundCount of at least 3.
  return percent() >= ending_speed_low_percent && _EndingRound < RoundCount;
}

bool MotoAgentControl::isRestoreSpeed() const {
  return distance_from_player < speed_max_distance2restore && !IsEnding2Slow();
}

// A step that changes speed_status still applies the cap of the state it began in; the new state
// takes over on the next step.
void MotoAgentControl::UpdateSpeedLimit() {
  MotoDriveControl* drive = driveControl.Get();
  if (drive == nullptr) return;
  const float dt = engine::Time::FixedDeltaTime();
  if (speed_status == kSpeedNormal) {
    if (distance_from_player > speed_max_distance2low || IsEnding2Slow()) {
      speed_status = kSpeedSlowed;
      const float n = engine::Noise::Perlin(
          std::sin(static_cast<float>(engine::Time::RealtimeSinceStartup())), std::sin(percent()));
      // The noise varies the length of the phase, so rivals do not all slow for the same time.
      speed_low_tick = speed_low_time + n * speed_low_time_sin;
    } else {
      speed_low_tick = 0.0f;
    }
    if (realDistance() < kStartStretch && RoundCount == 0) {
      drive->limitSpeedParams = 1.0f;
      input_v = visible_params;
    } else {
      // Level with the player gives 0.5, which the default curve maps to a cap factor of 1;
      // speed_max_distance2stop behind gives 1.1, and as far ahead 0.9.
      const float t =
          Mathf::InverseLerp(-speed_max_distance2stop, speed_max_distance2stop, distance_from_player);
      drive->limitSpeedParams = max_speed_by_distance.Evaluate(t);
      input_v = input_v_by_distance.Evaluate(t) * visible_params;
    }
  } else if (speed_status == kSpeedSlowed) {
    // Near the end isRestoreSpeed is false, so there only the elapsed time closes the phase.
    if (speed_low_tick < 0.0f || isRestoreSpeed()) speed_status = kSpeedNormal;
    speed_low_tick -= dt;
    // The further ahead, the lower the floor: with leads of 50 and 150 for low and stop, a lead of
    // 100 gives 0.5.
    speed_min = Mathf::Lerp(
        0.8f, 0.2f,
        Mathf::InverseLerp(speed_max_distance2low, speed_max_distance2stop, distance_from_player));
    // A phase of no length is at its end (rather than 0 / 0).
    const float left = speed_low_time > 0.0f ? speed_low_tick / speed_low_time : 0.0f;
    // The cap sinks towards speed_min as the phase runs out: with a floor of 0.5 and half the time
    // left it is 0.75.
    float factor = Mathf::Lerp(speed_min, 1.0f, left);
    if (IsEnding2Slow()) {
      const float u = Mathf::InverseLerp(ending_speed_low_percent, ending_speed_low_percent_end, percent());
      // Fades from the phase's factor to the ending one: 0.8 and 0.4 at u = 0.5 give 0.6, and at u
      // = 1 only the ending value counts.
      factor = Mathf::Lerp(factor, ending_speed_min.Lerp(ending_speed_curve.Evaluate(u)), u);
    }
    drive->limitSpeedParams = factor;
    input_v = 1.0f;
  }
}

// ---- sideways goal -----------------------------------------------------------------------------

void MotoAgentControl::AddHorJob(float _hor) {
  const float previous = current_hor;
  job_target.Init(current_hor, _hor);
  // Starting the tick at 10 keeps InputLogic from interpolating a shorter job: 3 metres at 2 per
  // second takes 1.5 s, so the goal stays at _hor.
  job_tick = kJobInstant;
  current_hor = _hor;
  // With no goal speed the goal can only change at once.
  job_timer = job_speed > 0.0f ? std::fabs(_hor - previous) / job_speed : 0.0f;
}

void MotoAgentControl::OnMotoHit(MotoUserControl* /*other*/, const engine::Vector3& localPos) {
  if (HitFrameLock || hitLogic == nullptr) return;
  // The goal moves away from the side that was hit: a contact on positive x pushes it towards
  // negative x.
  const float a = (localPos.x > 0.0f ? -1.0f : 1.0f) * Race::FrameworkTools::Random(kBounceMin, kBounceMax);
  float hor = current_hor + a;
  // A goal on or past the edge is mirrored to the other side of the current one: from 14 with a =
  // 2, 16 is outside 15 and becomes 12.
  if (hor <= horClamp.left || hor >= horClamp.right) hor -= 2.0f * a;
  float time = kSideHitTime;
  // Mostly lengthwise contacts count as front or back hits; equal x and z stay a side hit.
  if (std::fabs(localPos.x) < std::fabs(localPos.z)) {
    if (localPos.z > 0.0f) {
      time = kFrontHitTime;
    } else {
      time = kBackHitTime;
      hitLogic->f_params = 1.0f;
    }
  }
  hitLogic->Start(time);
  AddHorJob(hor);
  HitFrameLock = true;
}

void MotoAgentControl::OnReset() {
  MotoUserControl::OnReset();
  if (distance() > kResetAsideFrom)
    current_hor = Race::FrameworkTools::Random(0, 100) % 2 == 0 ? fixHor - kResetAside : fixHor + kResetAside;
  else
    current_hor = fixHor;
}

void MotoAgentControl::OnDriveEnd(engine::Transform* pos, const engine::AnimationCurve& curve) {
  MotoUserControl::OnDriveEnd(pos, curve);
  ShowRankLabel(false);
}

// ---- rank label --------------------------------------------------------------------------------

void MotoAgentControl::ShowRankLabel(bool _show) {
  if (auto* label = dynamic_cast<IAgentRankLabel*>(uiAgentRank.Get())) label->Show(_show);
}

void MotoAgentControl::UpdateUI() {
  auto* label = dynamic_cast<IAgentRankLabel*>(uiAgentRank.Get());
  if (label == nullptr) return;
  IMotoRaceManager* race = Manager();
  label->UpdateInfo(Rank, race != nullptr ? race->GetCamera() : nullptr);
}

// ---- being seen --------------------------------------------------------------------------------

void MotoAgentControl::OnBecameVisible() {
  visible_params = 1.0f;
}

void MotoAgentControl::OnBecameInvisible() {
  // Decided once, on leaving view: a rival behind keeps its throttle, while one level or ahead
  // gets 0 in the normal state until seen again. The slowed phase ignores this.
  visible_params = distance_from_player < 0.0f ? 1.0f : 0.0f;
}

void MotoAgentControl::SetSeenByCamera(bool _seen) {
  if (_seen)
    OnBecameVisible();
  else
    OnBecameInvisible();
}

MotoAgentControl* MotoAgentVisibilityRelay::Agent() const {
  // Looked up on each call, so the relay holds no pointer that could outlive the rival.
  return gameObject().GetComponentInParent<MotoAgentControl>(true);
}

void MotoAgentVisibilityRelay::OnBecameVisible() {
  if (MotoAgentControl* agent = Agent()) agent->OnBecameVisible();
}

void MotoAgentVisibilityRelay::OnBecameInvisible() {
  if (MotoAgentControl* agent = Agent()) agent->OnBecameInvisible();
}

// ---- fields ------------------------------------------------------------------------------------

void MotoAgentControl::Fields(engine::Fields& f) {
  MotoUserControl::Fields(f);
  f.Field("current_hor", current_hor);
  f.Field("player", player);
  f.Field("job_speed", job_speed);
  f.Field("input_v_by_distance", input_v_by_distance);
  f.Field("max_speed_by_distance", max_speed_by_distance);
  f.Field("uiAgentRank", uiAgentRank);
  f.Field("speed_low_time", speed_low_time);
  f.Field("speed_low_time_sin", speed_low_time_sin);
  f.Field("speed_max_distance2low", speed_max_distance2low);
  f.Field("speed_max_distance2stop", speed_max_distance2stop);
  f.Field("ending_speed_low_percent", ending_speed_low_percent);
  f.Field("ending_speed_low_percent_end", ending_speed_low_percent_end);
  f.Field("ending_speed_low_percent_range", ending_speed_low_percent_range);
  RangeRecord endingMin{ending_speed_min};
  f.Record("ending_speed_min", endingMin);
  f.Field("ending_speed_curve", ending_speed_curve);
  f.Field("speed_max_distance2restore", speed_max_distance2restore);
}

}  // namespace RaceGame::Moto
