/*
 * Turns one held finger into throttle and steering for the player's motorbike and answers hits
 * with sound and vibration. Update reads the touch into _Axis_x and _Axis_y and moves fixHor;
 * InputLogic then feeds those values to the drive step, which must not move fixHor a second time.
 * horClamp holds the road's limits and hitClamp the narrower band after a rival hit, and DriveMove
 * applies both. The touch-down subscription taken in OnAwake holds a raw pointer to this object,
 * so it has to be removed before the object goes away.
 */
#include "game/race/moto/moto_player_control.h"

#include <algorithm>
#include <cmath>

#include "engine/core/mathf.h"
#include "engine/core/time.h"
#include "engine/input/screen.h"
#include "engine/scene/fields.h"
#include "game/data/vibration_controller.h"
#include "game/race/moto/effect_control.h"
#include "game/race/moto/moto_drive_control.h"
#include "game/race/moto/sound_control.h"
#include "game/race/moto/tarn_touch_helper.h"
#include "game/race/road/road_width.h"
#include "game/race/road/way_point_by_spline.h"

namespace RaceGame::Moto {

using engine::Vector3;

namespace {
void Vibrate() {
  if (auto* v = TarnFramework::Core::VibrationController::instance)
    v->Impact(TarnFramework::Core::HapticTypes::LightImpact);
}
}  // namespace

MotoPlayerControl::MotoPlayerControl() = default;

// Covers destruction without OnControlDestory; after that call subscribed_ is false and nothing is
// removed twice.
MotoPlayerControl::~MotoPlayerControl() {
  if (subscribed_ && TarnTouchHelper::I != nullptr)
    TarnTouchHelper::I->OnTouchDown.Remove(
        engine::Delegate<Vector3>::Bind<MotoPlayerControl, &MotoPlayerControl::OnTouchDown>(this));
}

void MotoPlayerControl::OnAwake() {
  soundHit_Moto.Init(0.1f);
  soundHit_Other.Init(0.1f);
  hitLogic = std::make_unique<TimerStateLogic_Agent_MotoHit>();
  hitLogic->f_params = 0.7f;
  hitLogic->Init(this);
  // Without a helper at this point there is no subscription, yet steering still works, because
  // UpdateAxis reads the touch-down position itself.
  if (TarnTouchHelper::I != nullptr) {
    TarnTouchHelper::I->OnTouchDown.Add(
        engine::Delegate<Vector3>::Bind<MotoPlayerControl, &MotoPlayerControl::OnTouchDown>(this));
    subscribed_ = true;
  }
}

void MotoPlayerControl::OnControlDestory() {
  if (IMotoRaceActor* actor = PoolNode()) actor->UnBindMoto();
  if (subscribed_ && TarnTouchHelper::I != nullptr)
    TarnTouchHelper::I->OnTouchDown.Remove(
        engine::Delegate<Vector3>::Bind<MotoPlayerControl, &MotoPlayerControl::OnTouchDown>(this));
  subscribed_ = false;
}

// Sets the status itself instead of calling the base, so a step added to MotoUserControl::Begin
// has to be repeated here.
void MotoPlayerControl::Begin() {
  status = MotoUserStatus::Logic;
  if (SoundControl* s = soundControl.Get()) s->Play();
}

void MotoPlayerControl::Update() {
  if (status == MotoUserStatus::Logic) UpdateAxis();
}

// On a screen 1000 pixels wide, a drag of 40 pixels gives 0, 55 gives 0.5, 70 gives 1 and -55
// gives -0.5.
float MotoPlayerControl::StickFromDrag(float dx, float W) {
  const float dead = kStickDeadZone * W;
  const float adx = std::fabs(dx);
  if (adx < dead) return 0.0f;
  // The dead zone is taken off twice on purpose: the stick starts at 4 % and is full at 7 %.
  const float s = engine::Mathf::InverseLerp(dead, kStickSpan * W, adx - dead);
  return dx < 0.0f ? -s : s;
}

void MotoPlayerControl::UpdateAxis() {
  const TarnTouchHelper* touch = TarnTouchHelper::I;
  _isTouch = touch != nullptr && touch->IsTouch();
  if (!_isTouch) {
    _touchStartPos = Vector3(0.0f);
    _Tick_y = 0.0f;
    _Axis_y = 0.0f;
    _Axis_x = 0.0f;
    return;
  }
  _touchPos = touch->Position();
  _touchStartPos = touch->TouchDownPosition();
  const float dx = (_touchPos - _touchStartPos).x;
  _Axis_x = std::clamp(StickFromDrag(dx, static_cast<float>(engine::Screen::width())), -1.0f, 1.0f);

  // With horClamp.right at 6 the fade runs from 5.94 to 6, so at 5.97 an outward stick is halved.
  // Steering back toward the middle keeps its full strength.
  EdgeParams = engine::Mathf::InverseLerp(0.99f * horClamp.right, horClamp.right, std::fabs(fixHor));
  if ((_Axis_x > 0.0f && fixHor > 0.0f) || (_Axis_x < 0.0f && fixHor < 0.0f)) _Axis_x *= 1.0f - EdgeParams;

  const float dt = engine::Time::FixedDeltaTime();
  const MotoDriveControl* drive = driveControl.Get();
  const float sensitivity = drive != nullptr ? drive->HorMoveSpeedSensitivity() : 0.0f;
  // fixHor may pass the road's limits here; DriveMove clamps it in the next physics step.
  fixHor += _Axis_x * dt * fixHor_Speed * sensitivity;

  _Tick_y = std::clamp(_Tick_y + dt, 0.0f, kThrottleRamp);
  _Axis_y = _Tick_y / kThrottleRamp;
}

void MotoPlayerControl::InputLogic() {
  if (SoundControl* s = soundControl.Get())
    if (const MotoDriveControl* drive = driveControl.Get()) s->Logic(*drive);
  BuffLogic();
  Input_Y[0] = _isTouch ? _Axis_y : 0.0f;
  UpdateWidth();
  // InputId 1 picks the constant 1.0, so the motorbike drives at full throttle even with no finger
  // down. The clamp keeps the index inside the table.
  const int slot = std::clamp(InputId, 0, 1);
  DriveLogic(_isTouch ? _Axis_x : 0.0f, Input_Y[slot]);
  // Runs after the drive step: following a hit the count reads 0, 1, 2, so three steps drive under
  // the narrowed hitClamp before it opens again.
  if (FrameCount > 1) hitClamp.Init(horClamp.left, horClamp.right);
  FrameCount += 1;
  if (hitLogic) hitLogic->Logic();
}

void MotoPlayerControl::DriveLogic(float h, float v) {
  DriveMove(h, v, false);
}

void MotoPlayerControl::UpdateWidth() {
  float target = kDefaultWidth;
  if (const Road::RoadWidth* widths = roadWidth.Get()) {
    if (const Road::WayPointBySpline* follower = wayPointBySpline.Get())
      target = widths->GetWidth(follower->progressDistance);
  }
  lastWidth = engine::Mathf::SmoothDamp(lastWidth, target, width_speed, kWidthSmoothTime,
                                        engine::Time::FixedDeltaTime());
  // Rebuilt every step, so a width given to ChangeWidth lasts only until the next one.
  horClamp.InitHalf(lastWidth);
}

void MotoPlayerControl::OnTouchDown(Vector3 Position) {
  _touchStartPos = Position;
}

void MotoPlayerControl::OnMotoHit(MotoUserControl* /*other*/, const Vector3& localPos) {
  soundHit_Moto.Play(static_cast<int>(SoundPack::Hit_Moto));
  Vibrate();
  if (localPos.z > 0.0f && hitLogic) hitLogic->Start(0.2f);
  // A positive x puts the rival on the right, so the current fixHor becomes the right limit: at 2
  // on a road of -6 to 6 the band is -6 to 2.
  if (localPos.x > 0.0f)
    hitClamp.Init(horClamp.left, fixHor);
  else
    hitClamp.Init(fixHor, horClamp.right);
  FrameCount = 0;
  if (EffectControl* effects = effectControl.Get()) effects->ShakeCamera();
  if (MotoDriveControl* drive = driveControl.Get()) drive->ground_time = 0.1f;
}

void MotoPlayerControl::OnPropHit(const engine::Collision& /*col*/) {
  soundHit_Other.Play(static_cast<int>(SoundPack::HIt_Other));
}

void MotoPlayerControl::_OnObstacleCollider(engine::Collider* /*collider*/, const Vector3& /*HitPos*/) {
  if (IRaceSoundPlayer::I != nullptr) IRaceSoundPlayer::I->PlaySound(static_cast<int>(SoundPack::Hit_Obs));
  Vibrate();
  // Stays muted while the motorbike lies crashed; OnReset turns the sound back on.
  if (SoundControl* s = soundControl.Get()) s->SetMute(true);
}

void MotoPlayerControl::OnReset() {
  MotoUserControl::OnReset();
  if (SoundControl* s = soundControl.Get()) s->SetMute(false);
}

void MotoPlayerControl::OnDriveEnd(engine::Transform* /*pos*/, const engine::AnimationCurve& /*curve*/) {
  if (SoundControl* s = soundControl.Get()) s->Stop(0.35f);
  BuffDestory();
}

void MotoPlayerControl::Fields(engine::Fields& f) {
  MotoUserControl::Fields(f);
  f.Field("lastWidth", lastWidth);
}

}  // namespace RaceGame::Moto
