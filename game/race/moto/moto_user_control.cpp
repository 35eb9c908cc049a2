// MotoUserControl: set-up, the status and drive steps, crash, stall and finish, placement on the
// road through the reset points and the reset queue, buffs, body and model.
#include "game/race/moto/moto_user_control.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/mathf.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/spline/spline_computer.h"
#include "engine/tween/tween.h"
#include "game/data/game_data_helper.h"
#include "game/data/game_helper.h"
#include "game/race/moto/buff_base.h"
#include "game/race/moto/buff_nitrogen.h"
#include "game/race/moto/effect_control.h"
#include "game/race/moto/moto_agent_control.h"
#include "game/race/moto/moto_drive_control.h"
#include "game/race/moto/reset_queue.h"
#include "game/race/moto/rider_controller.h"
#include "game/race/moto/sound_control.h"
#include "game/race/road/reset_points.h"
#include "game/race/road/road_width.h"
#include "game/race/road/way_point_by_spline.h"
#include "game/race/util/framework_tools.h"

namespace RaceGame::Moto {

using engine::Mathf;
using engine::Vector3;

// Null until a sound player is set, so users test it before playing, as the player's crash handler
// does.
IRaceSoundPlayer* IRaceSoundPlayer::I = nullptr;

namespace {

constexpr float kStartWidth = 12.0f;       // road width the clamps start with, metres
// A crash at speed 40 pushes with a strength of 4000.
constexpr float kCrashPush = 100.0f;       // explosion strength per unit of crash speed
constexpr float kCrashPushRadius = 20.0f;  // metres
constexpr float kRiderPush = 3000.0f;      // the thrown rider's explosion strength
constexpr float kRiderPushRadius = 10.0f;  // metres
constexpr float kStuckMoved = 3.0f;        // metres a driven motorbike must cover between samples
constexpr float kFallSpeed = 30.0f;        // simulated fall speed that counts as falling off
constexpr float kFallAngle = 30.0f;        // degrees between the velocity and straight down
constexpr float kFinishSpeedMin = 35.0f;   // metres per second of the finish run, at least...
constexpr float kFinishSpeedMax = 100.0f;  // ...and at most
constexpr std::size_t kBuffCapacity = 4;   // buffs a motorbike holds at once, with room to spare

// Degrees between two directions; a zero vector has no direction, so no angle (NaN).
float AngleDegrees(const Vector3& a, const Vector3& b) {
  const float la = glm::length(a);
  const float lb = glm::length(b);
  // Written as a negated comparison so that a NaN length also ends here instead of passing on.
  if (!(la > 0.0f) || !(lb > 0.0f)) return std::nanf("");
  // Rounding can carry the cosine of nearly parallel vectors just past 1, where acos gives NaN and
  // the angle would read as missing.
  const float c = Mathf::Clamp(glm::dot(a, b) / (la * lb), -1.0f, 1.0f);
  return std::acos(c) * Mathf::Rad2Deg;
}

}  // namespace

// ---- set-up ------------------------------------------------------------------------------------

MotoUserControl::MotoUserControl() {
  // Reserved up front so that adding buffs during a race does not allocate. It is not a limit: a
  // fifth buff makes the list grow.
  buffList.reserve(kBuffCapacity);
  buff2Remove.reserve(kBuffCapacity);
}

MotoUserControl::~MotoUserControl() = default;

void MotoUserControl::LogProblem(const char* field, const std::string& what) const {
  const engine::Scene* scene = gameObject().scene();
  // The prefix is left out for an object outside a scene or in a scene without a path; the message
  // then starts at the object's name.
  const std::string file = scene != nullptr && !scene->path().empty() ? scene->path() + ": " : std::string();
  engine::Log::Error(file + "object '" + gameObject().name() + "', " + TypeName() + ", field '" + field +
                     "': " + what);
}

// Fills only the references that are still empty, so those authored in a scene win. Awake and Init
// both call it, which lets Init pick up parts added to the motorbike in between.
void MotoUserControl::FindReferences() {
  if (!driveControl) driveControl = GetComponent<MotoDriveControl>();
  if (!wayPointBySpline) wayPointBySpline = GetComponent<Road::WayPointBySpline>();
  if (!riderController) riderController = gameObject().GetComponentInChildren<RiderController>(true);
  if (!effectControl) effectControl = gameObject().GetComponentInChildren<EffectControl>(true);
  if (!soundControl) soundControl = gameObject().GetComponentInChildren<SoundControl>(true);
}

// The references are found before OnAwake so that a subclass can use them there. Both clamps get
// the start width, because DriveMove applies them from the first idle step, before a width has
// been read from the road.
void MotoUserControl::Awake() {
  isPlayer = gameObject().CompareTag(kPlayerTag);
  status = MotoUserStatus::Idle;
  horClamp.InitHalf(kStartWidth);
  hitClamp.InitHalf(kStartWidth);
  FindReferences();
  OnAwake();
}

void MotoUserControl::OnDestroy() {
  OnControlDestory();
  // A reset still waiting in ResetAfter would otherwise resume on a destroyed control.
  pendingResets_.Cancel();
  // The drive model may outlive its control (destroyed alone): it must not call back into it.
  if (MotoDriveControl* drive = driveControl.Get())
    if (drive->control == this) drive->control = nullptr;
}

// Gives null both when the reference is empty and when the object does not implement the
// interface, so callers test the result. PoolNode works the same way.
IMotoRaceManager* MotoUserControl::Manager() const {
  return dynamic_cast<IMotoRaceManager*>(manager.Get());
}

IMotoRaceActor* MotoUserControl::PoolNode() const {
  return dynamic_cast<IMotoRaceActor*>(poolNode.Get());
}

IMotoDriveEffect* MotoUserControl::GetEffectControl() {
  return effectControl.Get();
}

// Prepares the motorbike for a race and leaves it Idle, held by the brake until Begin. The ground
// normal settings, the spline and the back pointer are in place before the drive model's own Init
// runs. A missing drive model or follower is logged and set-up goes on, but DriveMove then does
// nothing.
void MotoUserControl::Init(engine::SplineComputer* _spline, GroundNormalStatus g_status,
                           GroundNormalType g_type, Road::ResetPoints* _r_point, ResetQueue* _r_queue) {
  FindReferences();
  status = MotoUserStatus::Idle;
  driveEnded_ = false;
  resetPoint = _r_point;
  resetQueue = _r_queue;
  MotoDriveControl* drive = driveControl.Get();
  Road::WayPointBySpline* follower = wayPointBySpline.Get();
  if (drive == nullptr) LogProblem("driveControl", "no MotoDriveControl on the motorbike; it will not drive");
  if (follower == nullptr)
    LogProblem("wayPointBySpline", "no WayPointBySpline on the motorbike; it will not drive");
  if (drive != nullptr) {
    drive->normalStatus = g_status;
    drive->normalType = g_type;
  }
  if (follower != nullptr) follower->InitSpline(_spline);
  if (drive != nullptr) {
    drive->control = this;
    if (RiderController* rider = riderController.Get()) rider->Init(*drive);
    drive->Init();
  }
  OnInit();
  // Takes a fresh sample, so the first StuckCheck measures from here and not from where an earlier
  // race left off.
  StuckDump();
  RoundCount = 0;
  // Without a manager the roadWidth authored in the scene stays.
  if (IMotoRaceManager* race = Manager()) roadWidth = race->GetRoadWidth();
}

void MotoUserControl::SetParams(float _Handling, float _MaxSpeed, float _Acc) {
  if (MotoDriveControl* drive = driveControl.Get()) drive->SetParams(_Handling, _MaxSpeed, _Acc);
}

void MotoUserControl::UpdateGameInfo(IMotoRaceManager* /*_manager*/) {}

void MotoUserControl::Begin() {
  status = MotoUserStatus::Logic;
}

// ---- progress ----------------------------------------------------------------------------------

float MotoUserControl::distance() const {
  const Road::WayPointBySpline* follower = wayPointBySpline.Get();
  return follower != nullptr ? follower->progressDistance : 0.0f;
}

float MotoUserControl::percent() const {
  const Road::WayPointBySpline* follower = wayPointBySpline.Get();
  return follower != nullptr ? follower->progressPercent : 0.0f;
}

// Whole rounds outweigh the place on the road: a quarter of the way round with RoundCount 2 gives
// 2.25 and ranks ahead of 1.9, with RankOffset 0 for both.
float MotoUserControl::percentForRank() const {
  return percent() + static_cast<float>(RoundCount) + static_cast<float>(RankOffset);
}

// The division drops the remainder, so one road length is added for every three counts of
// RoundCount. With a length of 1000, a distance of 200 and RoundCount 4 the result is 1200.
float MotoUserControl::realDistance() const {
  const Road::WayPointBySpline* follower = wayPointBySpline.Get();
  const float length = follower != nullptr ? follower->length : 0.0f;
  return distance() + length * static_cast<float>(RoundCount / 3);
}

Vector3 MotoUserControl::CameraFollowUp() const {
  const MotoDriveControl* drive = driveControl.Get();
  return drive != nullptr ? drive->GroundNormal : engine::axis::Up;
}

Vector3 MotoUserControl::CameraFollowFoward() const {
  const MotoDriveControl* drive = driveControl.Get();
  return drive != nullptr ? drive->cameraDir : transform().forward();
}

// ---- the steps ---------------------------------------------------------------------------------

void MotoUserControl::FixedLogic() {
  // In None no drive step runs, so after a crash or the finish the drive model gets no input until
  // a reset sets Logic again. Queued body changes are applied only from Idle, before the race
  // begins.
  switch (status) {
    case MotoUserStatus::Idle:
      DriveLogic(0.0f, 0.0f);  // throttle 0: held by the full hand brake
      ChangeBodyLogic();
      break;
    case MotoUserStatus::Logic:
      InputLogic();
      break;
    case MotoUserStatus::None:
      break;
  }
}

void MotoUserControl::DriveLogic(float h, float v) {
  DriveMove(h, v, true);
}

// One physics step of driving. Both overrides of DriveLogic end here; _moveHor is false for the
// player, whose fixHor was already moved by the frame's UpdateAxis. The rider and the effects come
// last, so they read the drive model as Move left it.
void MotoUserControl::DriveMove(float h, float v, bool _moveHor) {
  MotoDriveControl* drive = driveControl.Get();
  Road::WayPointBySpline* follower = wayPointBySpline.Get();
  if (drive == nullptr || follower == nullptr) return;
  const float dt = engine::Time::FixedDeltaTime();
  // Keeps the throttle for StuckCheck, which must tell a motorbike that is held still from one
  // that is driven and cannot move.
  fixSensityvity = v;
  if (_moveHor) fixHor += dt * h * fixHor_Speed * drive->HorMoveSpeedSensitivity();
  // Both clamps apply, so the narrower limit wins on each side, and the drive model receives only
  // the limited target.
  fixHor = horClamp.Clamp(fixHor);
  fixHor = hitClamp.Clamp(fixHor);
  drive->UpdateHorInput(h, fixHor);
  follower->CalcByProjector();
  // The last argument is the hand brake: any throttle above 0 releases it, and 0 or less applies
  // it fully.
  drive->Move(0.0f, v, std::fabs(v), v > 0.0f ? 0.0f : 1.0f);
  if (RiderController* rider = riderController.Get()) rider->FixedLogic(*drive, h);
  if (EffectControl* effects = effectControl.Get()) effects->FixedLogic(*drive);
}

// ---- crash, stall and finish -------------------------------------------------------------------

void MotoUserControl::OnObstacleCollider(engine::Collider* collider, const Vector3& HitPos) {
  MotoDriveControl* drive = driveControl.Get();
  // The Logic test lets a crash count once. Further contacts of the tumbling motorbike find None
  // and add neither another push nor another reset. A slow touch below kCrashSpeed changes
  // nothing.
  if (drive == nullptr || !(drive->LastSpeed > kCrashSpeed) || status != MotoUserStatus::Logic) return;
  _OnObstacleCollider(collider, HitPos);
  status = MotoUserStatus::None;
  drive->StopTorque();
  if (engine::Rigidbody* body = drive->m_Rigidbody.Get()) {
    // The travel speed is cleared first, so the motorbike flies off by the explosion alone and not
    // by the sum of both. Gravity is switched on for the fall, and ResetUserByQueue switches it
    // off again.
    body->SetVelocity(Vector3(0.0f));
    body->AddExplosionForce(drive->LastSpeed * kCrashPush, HitPos, kCrashPushRadius);
    body->SetUseGravity(true);
  }
  if (RiderController* rider = riderController.Get()) {
    // Off the motorbike, so the falling body does not carry the rider's parts with it.
    IMotoRaceActor* actor = PoolNode();
    rider->transform().SetParent(actor != nullptr ? actor->GetActorTransform() : nullptr, true);
    rider->AcitveRagdoll();
    // The centre lies one unit behind the motorbike, so the blast throws the rider forward.
    rider->RagdollAddExplosionForce(kRiderPush, transform().position() - transform().forward(),
                                    kRiderPushRadius);
  }
  if (EffectControl* effects = effectControl.Get()) effects->PlayFire();
  CallReset(kCrashResetDelay);
}

void MotoUserControl::OnCollisionEnter(const engine::Collision& collision) {
  // Hit effects come before the status tests, so they also show while the motorbike is idle or
  // crashed.
  if (EffectControl* effects = effectControl.Get()) effects->Add_HitEffect(collision);
  engine::Collider* other = collision.collider;
  if (other == nullptr) return;
  // A collider with a rigidbody is a rival or a prop, and this branch returns before the obstacle
  // test below. An obstacle therefore has to be without a rigidbody to cause a crash.
  if (engine::Rigidbody* otherBody = collision.rigidbody) {
    if (status != MotoUserStatus::Logic) return;
    IMotoRaceManager* race = Manager();
    // Rivals are recognised by the name of the object that holds the collider, so that name has to
    // match the manager's cache. Otherwise the rival is treated as a prop.
    MotoUserControl* otherMoto = race != nullptr ? race->GetCache(other->gameObject().name()) : nullptr;
    if (otherMoto != nullptr) {
      // The rival's place in this motorbike's own space: the sign of x gives the side it is on and
      // the sign of z whether it is ahead.
      OnMotoHit(otherMoto, transform().InverseTransformPoint(otherMoto->transform().position()));
      return;
    }
    OnPropHit(collision);
    const Vector3 v = otherBody->velocity();
    // A prop standing still is nudged off the road's surface so it reacts to the hit.
    if (glm::dot(v, v) < 1.0f)
      otherBody->AddForce(3.0f * CameraFollowUp(), engine::ForceMode::VelocityChange);
    return;
  }
  if (other->CompareTag(kObstacleTag)) {
    // A collision can arrive without contact points; the motorbike's own position then stands in
    // as the centre of the push.
    const Vector3 point =
        collision.contactCount() > 0 ? collision.GetContact(0).point : transform().position();
    OnObstacleCollider(other, point);
  }
}

void MotoUserControl::StuckCheck() {
  bool stuck = false;
  // The throttle has to be on at both samples, so a motorbike that has only just started is not
  // taken for a stuck one. Moving 2.5 metres between them counts as stuck, 3 metres does not.
  if (fixSensityvity > 0.0f && stuck_driving &&
      glm::distance(transform().position(), stuck_position) < kStuckMoved)
    stuck = true;
  if (const MotoDriveControl* drive = driveControl.Get()) {
    // A motorbike with no velocity has no direction of fall (the angle is NaN): not falling.
    if (drive->downV > kFallSpeed && !drive->isFixTargetForceY &&
        AngleDegrees(-drive->GroundNormal, drive->forwardVelocity) < kFallAngle)
      stuck = true;
  }
  // Leaving Logic keeps the next check from queuing a second reset while the first is waiting.
  if (stuck && status == MotoUserStatus::Logic) {
    status = MotoUserStatus::None;
    CallReset(kStuckResetDelay);
  }
  // Sampled in any status, so the next check compares against the latest place and throttle.
  StuckDump();
}

void MotoUserControl::StuckDump() {
  stuck_driving = fixSensityvity > 0.0f;
  stuck_position = transform().position();
}

void MotoUserControl::DriveEnd(engine::Transform* pos, const engine::AnimationCurve& curve) {
  MotoDriveControl* drive = driveControl.Get();
  engine::Rigidbody* body = drive != nullptr ? drive->m_Rigidbody.Get() : GetComponent<engine::Rigidbody>();
  // Read before the body turns kinematic. The clamp bounds the run's duration: 70 metres at a
  // speed of 20 count as 35 and take 2 s, while a speed of 120 counts as 100.
  const float speed =
      Mathf::Clamp(body != nullptr ? glm::length(body->velocity()) : 0.0f, kFinishSpeedMin, kFinishSpeedMax);
  status = MotoUserStatus::None;
  // From here on AddBuff returns new buffs to their pool, until Init clears the flag for another
  // race.
  driveEnded_ = true;
  // The tween moves the transform from now on, so physics must no longer push the body.
  if (body != nullptr) body->SetIsKinematic(true);
  if (pos != nullptr) {
    const Vector3 goal = pos->position();
    const float length = glm::distance(transform().position(), goal);
    // At the goal itself there is no direction left to look in.
    if (length > 0.0f) transform().LookAt(goal);
    engine::Tween::Move(&transform(), goal, length / speed).SetEase(curve);
  }
  OnDriveEnd(pos, curve);
}

// ---- placement ---------------------------------------------------------------------------------

void MotoUserControl::ResetByParams(float _distance, float _hor) {
  // A negative distance asks for the nearest reset point. Otherwise the zero vector tells
  // SetPositionBySpline to work the position out from the spline.
  if (_distance < 0.0f)
    ResetOnPoint();
  else
    SetPositionBySpline(_distance, _hor, Vector3(0.0f));
}

void MotoUserControl::ResetOnPoint() {
  const MotoDriveControl* drive = driveControl.Get();
  const Road::WayPointBySpline* follower = wayPointBySpline.Get();
  // The drive model's GroundDistance is preferred; the follower's progress serves only when there
  // is no drive model.
  const float g = drive != nullptr ? drive->GroundDistance : distance();
  const float length = follower != nullptr ? follower->length : 0.0f;
  const Road::ResetPoints* points = resetPoint.Get();
  // A road without length has no fraction to look a point up at.
  const Road::ResetPoint* p = points != nullptr && !points->points.empty() && length > 0.0f
                                  ? points->GetNearPoint(g / length)
                                  : nullptr;
  if (p != nullptr) {
    // The lookup works in fractions of the road: at 500 on a road of 2000 it asks for 0.25, and a
    // point found at 0.24 puts the motorbike at 480. The point is raised by ver along its own up,
    // so it also clears a banked road.
    SetPositionBySpline(p->percent * length, p->hor, p->position + p->rotation * Vector3(0.0f, p->ver, 0.0f));
    return;
  }
  // With no reset point the motorbike goes back 80 metres but not before the start: with
  // start_distance 10, a place at 300 gives 220 and a place at 50 gives 10.
  SetPositionBySpline(Mathf::Clamp(g - 80.0f, start_distance, 5000.0f), 0.05f, Vector3(0.0f));
}

void MotoUserControl::CallReset(float _delay) {
  // The token ties the wait to pendingResets_, which OnDestroy cancels.
  StartRoutine(ResetAfter(_delay), pendingResets_.Token());
}

engine::Routine MotoUserControl::ResetAfter(float _delay) {
  // The delay comes in seconds and the wait takes milliseconds. The place is looked up only
  // afterwards, so it follows from where the motorbike is when the wait ends.
  co_await engine::WaitMs(static_cast<double>(_delay) * 1000.0);
  ResetOnPoint();
}

void MotoUserControl::SetPositionBySpline(float _distance, float _hor, const Vector3& pos) {
  const Road::WayPointBySpline* follower = wayPointBySpline.Get();
  if (follower == nullptr) return;
  // A negative distance counts back from the end of the road: -50 on a road of 2000 becomes 1950.
  if (_distance < 0.0f) _distance = follower->length + _distance;
  if (_hor == 0.0f) _hor = 0.05f;
  Vector3 at = pos;
  // The zero vector means that no position was given, so a real position exactly at the origin is
  // also replaced by the spline's.
  if (at == Vector3(0.0f)) {
    const engine::SplineSample sample = follower->GetSample(_distance);
    at = sample.position + sample.rotation * Vector3(_hor, 0.0f, 0.0f);
  }
  SendToResetQueue(_distance, _hor, at);
  ResetTimes += 1;
}

// True only for a rival more than 10 metres behind its player; d and h are written only then. With
// the player at 400 and _hor at 0.05, d becomes 394 and h lies between about -1.95 and 2.05, which
// spreads out rivals brought back together.
bool MotoUserControl::FarBehindPlayer(float _hor, float& d, float& h) {
  if (isPlayer) return false;
  const auto* rival = dynamic_cast<const MotoAgentControl*>(this);
  if (rival == nullptr || rival->distance_from_player >= -10.0f) return false;
  const MotoUserControl* lead = rival->player.Get();
  if (lead == nullptr) return false;
  d = lead->distance() - 6.0f;
  h = _hor + Race::FrameworkTools::Random(-2.0f, 2.0f);
  return true;
}

// Chooses where a reset motorbike really lands: close behind the player for a rival left far
// behind, behind the riders already put back near this place, or at the requested place. Each case
// records its spot in the queue so that later resets keep clear of it.
void MotoUserControl::SendToResetQueue(float _distance, float _hor, const Vector3& pos) {
  ResetQueue* queue = resetQueue.Get();
  float d = 0.0f;
  float h = 0.0f;
  if (FarBehindPlayer(_hor, d, h)) {
    ResetUserByQueue(d, h, Vector3(0.0f), MotoUserStatus::Logic);
    // Recorded after the move, because it passes on the position the motorbike now has.
    if (queue != nullptr) queue->AddTarget(d, h, transform().position(), &transform());
    // The unchecked cast holds because FarBehindPlayer returns true only after its own
    // dynamic_cast succeeded.
    const MotoUserControl* lead = static_cast<const MotoAgentControl*>(this)->player.Get();
    // A rival moved up to the player may have skipped rounds, so it takes over the player's count,
    // and max keeps its own from falling. While the player is within the first 80 metres the
    // rival's count stays as it is.
    if (lead != nullptr && lead->distance() > 80.0f) RoundCount = std::max(RoundCount, lead->RoundCount);
    return;
  }
  if (const ResetQueueData* spot = queue != nullptr ? queue->GetNearTarget(pos) : nullptr) {
    d = spot->distance - 8.0f;
    // A third rider back at the same spot would land on the second one: step back past every
    // spot the riders before it took behind this one.
    for (int i = 0; i < queue->EntryCount(); ++i) {
      // With a spot at 300 the first try is 292; if that is taken too, the next is 284. The loop
      // runs at most once per entry, so it ends even when the queue is full of close spots.
      const ResetQueueData* behind = queue->GetTargetAt(d, _hor);
      if (behind == nullptr) break;
      d = behind->distance - 8.0f;
    }
    // The given pos belongs to the original distance, so the zero vector is passed to have the
    // position taken from the spline at d.
    ResetUserByQueue(d, _hor, Vector3(0.0f), MotoUserStatus::Logic);
    queue->AddTarget(d, _hor, transform().position(), &transform());
    return;
  }
  ResetUserByQueue(_distance, _hor, pos, MotoUserStatus::Logic);
  if (queue != nullptr) queue->AddTarget(_distance, _hor, pos, &transform());
}

// Puts the motorbike on the road and clears what the crash or stall left behind. The follower is
// reset before its target is read, since the sideways offset and the heading come from that
// target. Without a drive model or a follower nothing changes, the status included.
void MotoUserControl::ResetUserByQueue(float _distance, float _hor, const Vector3& pos,
                                       MotoUserStatus _status) {
  MotoDriveControl* drive = driveControl.Get();
  Road::WayPointBySpline* follower = wayPointBySpline.Get();
  if (drive == nullptr || follower == nullptr) return;
  const Vector3 at = pos == Vector3(0.0f) ? follower->GetPosBySpline(_distance) : pos;
  transform().SetPosition(at);
  fixHor = _hor;
  // With the throttle at 0, StuckCheck skips its distance test until a drive step sets it again.
  fixSensityvity = 0.0f;
  follower->ResetData(_distance);
  drive->ResetData(_hor);
  if (RiderController* rider = riderController.Get()) rider->FixedLogic(*drive, 0.0f);
  if (const engine::Transform* target = follower->PointTarget.Get()) {
    transform().SetPosition(transform().position() + target->right() * _hor);
    transform().SetRotation(target->rotation());
  }
  status = _status;
  // Takes back the gravity switched on by the crash and returns to the drive model's simulated
  // one.
  if (engine::Rigidbody* body = drive->m_Rigidbody.Get()) body->SetUseGravity(false);
  drive->isSimulationGravity = true;
  OnReset();
}

// Ends what the crash started, such as the fire. An override has to call this base version, as the
// player's does before it unmutes the sound.
void MotoUserControl::OnReset() {
  if (IMotoRaceActor* actor = PoolNode()) actor->RebindRole();
  if (EffectControl* effects = effectControl.Get()) effects->StopFire();
}

// ---- buffs -------------------------------------------------------------------------------------

float MotoUserControl::N2Duration() {
  const Data::GameDataHelper* data = Data::GameDataHelper::I;
  // A missing table and a missing entry are handled alike: both fall back to the default duration,
  // and the error is logged once, not at every nitro.
  const Data::GameDataNode* node =
      data != nullptr ? data->GetValue(Data::GameDataPkgId::Number_N2_Duration) : nullptr;
  if (node != nullptr) return static_cast<float>(node->intValue);
  if (!warnedNoN2Duration_) {
    warnedNoN2Duration_ = true;
    engine::Log::Error("Data/GlobalData: no entry " +
                       std::to_string(static_cast<int>(Data::GameDataPkgId::Number_N2_Duration)) +
                       " (Number_N2_Duration) is loaded; nitro runs " + std::to_string(kDefaultN2Duration) +
                       " s");
  }
  return kDefaultN2Duration;
}

void MotoUserControl::AddBuff(BuffBase* buff) {
  if (buff == nullptr) {
    engine::Log::Warning("object '" + gameObject().name() + "': no buff to add (the buff pool is empty)");
    return;
  }
  // Past the finish nothing runs the buff pass again: a buff begun now would never end.
  if (driveEnded_) {
    // A buff that is not started goes straight back to its pool, since no list will hold it.
    buff->Recycle();
    return;
  }
  const float duration = N2Duration();
  // While nitro runs, the running buff is prolonged and the new one recycled, so two do not stack.
  // If the speed is set but no nitrogen buff is listed, the new one starts normally.
  if (N2Speed != 0) {
    if (Buff_Nitrogen* running = GetBuff<Buff_Nitrogen>()) {
      running->DurationPlus(duration);
      buff->Recycle();
      return;
    }
  }
  buff->Begin(this, duration);
  buffList.push_back(buff);
}

void MotoUserControl::RemoveBuff(BuffBase* buff) {
  // Only notes the buff. Erasing it from buffList right here could shift the list under a running
  // pass, and the next buff would miss its step.
  buff2Remove.push_back(buff);
}

void MotoUserControl::_BuffLogic() {
  const float dt = engine::Time::FixedDeltaTime();
  // Buffs that end during the pass stay in the list until it is over.
  for (std::size_t i = 0; i < buffList.size(); ++i) buffList[i]->Logic(dt);
  // A buff noted twice does no harm: the second erase finds nothing.
  for (BuffBase* gone : buff2Remove) std::erase(buffList, gone);
  buff2Remove.clear();
}

void MotoUserControl::BuffDestory() {
  for (std::size_t i = 0; i < buffList.size(); ++i) buffList[i]->End();
  // The buff pass does not run after the finish: drop the ended buffs now, or they would stay
  // listed while their pool hands them out again.
  for (BuffBase* gone : buff2Remove) std::erase(buffList, gone);
  buff2Remove.clear();
}

// ---- body and model ----------------------------------------------------------------------------

void MotoUserControl::ChangeWidth(float _width) {
  // Leaves hitClamp alone, and DriveMove applies both: a width of 20 does not open the road past a
  // hitClamp still at the start width of 12.
  horClamp.InitHalf(_width);
}

void MotoUserControl::LockRigidbody() {
  const MotoDriveControl* drive = driveControl.Get();
  // The object itself is searched only when there is no drive model; a drive model without a body
  // leaves nothing to lock.
  engine::Rigidbody* body = drive != nullptr ? drive->m_Rigidbody.Get() : GetComponent<engine::Rigidbody>();
  if (body == nullptr) return;
  body->SetIsKinematic(true);
  body->SetConstraints(engine::RigidbodyConstraints::FreezeAll);
}

void MotoUserControl::UnlcokRigidbody() {
  const MotoDriveControl* drive = driveControl.Get();
  engine::Rigidbody* body = drive != nullptr ? drive->m_Rigidbody.Get() : GetComponent<engine::Rigidbody>();
  if (body == nullptr) return;
  body->SetIsKinematic(false);
  // Clears every constraint and does not bring back those set before the lock.
  body->SetConstraints(engine::RigidbodyConstraints::None);
}

void MotoUserControl::ChangeMotoBody(int _id) {
  // Only queued, because the body may be swapped in Idle alone; ChangeBodyLogic picks the request
  // up in the next idle step.
  MotoId2Change.push_back(_id);
}

void MotoUserControl::ChangeBodyLogic() {
  if (status != MotoUserStatus::Idle || MotoId2Change.empty()) return;
  // The latest request wins: after 3 and then 5 only 5 is applied, and the clear below drops both.
  const int id = MotoId2Change.back();
  // The indices 0, 1 and 2 follow the parameter order of SetParams: handling, top speed,
  // acceleration.
  SetParams(Data::GameHelper::GetMotoParams(0, id), Data::GameHelper::GetMotoParams(1, id),
            Data::GameHelper::GetMotoParams(2, id));
  if (IMotoRaceActor* actor = PoolNode()) {
    // The old body is released before the new one is bound. Without an actor the new parameters
    // still apply, but the body stays.
    actor->UnBindMoto();
    actor->ReBindMoto(id);
  }
  MotoId2Change.clear();
}

// ---- fields ------------------------------------------------------------------------------------

void MotoUserControl::Fields(engine::Fields& f) {
  // The status and both sideways clamps are set at creation, so a scene does not author them.
  f.Field("driveControl", driveControl);
  f.Field("wayPointBySpline", wayPointBySpline);
  f.Field("riderController", riderController);
  f.Field("effectControl", effectControl);
  f.Field("soundControl", soundControl);
  // Init overwrites resetPoint and resetQueue with its arguments and sets RoundCount to 0, so
  // authored values of these three hold only until then.
  f.Field("resetPoint", resetPoint);
  f.Field("resetQueue", resetQueue);
  f.Field("RoundCount", RoundCount);
  f.Field("Rank", Rank);
  f.Field("start_distance", start_distance);
  f.Field("fixHor_Speed", fixHor_Speed);
  f.Field("roadWidth", roadWidth);
  f.Field("RankOffset", RankOffset);
}

}  // namespace RaceGame::Moto

engine::EnumNames engine::EnumInfo<RaceGame::Moto::MotoUserStatus>::Names() {
  // Names and values pair up by index, so a new status needs an entry in both arrays and a higher
  // count below.
  static const char* const names[] = {"None", "Logic", "Idle"};
  static const int values[] = {0, 1, 2};
  return {names, values, 3};
}
