#pragma once
// MotoUserControl: the common control of one motorbike and its rider in a race, and the type
// through which the race manager, the game controller, the road triggers, the buffs and the race
// actors reach a motorbike. It owns the race status, the sideways target on the road, progress and
// lap figures, the buffs, crash and stall handling, and the placement of the motorbike on the road
// at the start and after every crash through the race's shared ResetQueue. The player's control
// and the rivals' control (MotoAgentControl) derive from it and override its hooks.
//
// It sits on the motorbike's root object beside the drive model (MotoDriveControl) and the
// way-point follower; the rider and the effect control are in child objects. The race manager
// ticks it (FixedLogic) once per physics step.
//
// The pieces around a race that are built elsewhere are reached through narrow interfaces, each
// implemented by the component named on it: IMotoRaceManager (the race manager), IMotoRaceActor
// (the race actor that assembled this motorbike) and IRaceSoundPlayer (the sound helper).
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/animation_curve.h"
#include "engine/core/component.h"
#include "engine/core/math_types.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "engine/physics/physics_types.h"
#include "engine/scene/fields.h"
#include "game/race/moto/buff_base.h"
#include "game/race/moto/moto_drive_links.h"
#include "game/race/moto/moto_drive_types.h"
#include "game/race/util/float_range.h"

namespace engine {
class Camera;
class Collider;
class SplineComputer;
}  // namespace engine

namespace RaceGame::Road {
class ResetPoints;
class RoadWidth;
class WayPointBySpline;
}  // namespace RaceGame::Road

namespace RaceGame::Moto {

class EffectControl;
class MotoDriveControl;
class MotoUserControl;
class ResetQueue;
class RiderController;
class SoundControl;

/// Race status of a motorbike.
enum class MotoUserStatus : int {
  None = 0,   ///< not driven: crashed, finished or waiting for a reset
  Logic = 1,  ///< racing
  Idle = 2,   ///< placed and held, before the start
};

/// What the motorbikes of a race ask of the race manager. The race manager (a scene component)
/// implements it and is given to each control as `manager`.
class IMotoRaceManager {
 public:
  virtual ~IMotoRaceManager() = default;
  /// The motorbike that owns a body collider of object name `_key`, or nullptr.
  virtual MotoUserControl* GetCache(const std::string& _key) = 0;
  /// The level's road widths, or nullptr when the level has none.
  virtual Road::RoadWidth* GetRoadWidth() = 0;
  /// The HUD's nitro timer (a component implementing INitrogenBuffUI), or nullptr.
  virtual engine::Component* GetN2UI() = 0;
  /// The race camera's projection of a world point to screen pixels.
  virtual engine::Vector3 World2Screen(const engine::Vector3& _pos) = 0;
  /// The race camera (rank labels turn to it), or nullptr.
  virtual engine::Camera* GetCamera() = 0;
  /// Riders of the race in the manager's order (the player at PlayerIndex()).
  virtual int DriverCount() const = 0;
  /// Rider `_index` (0..DriverCount()-1), or nullptr.
  virtual MotoUserControl* GetDriver(int _index) const = 0;
  /// The player's slot on the start grid and in the rider list.
  virtual int PlayerIndex() const = 0;
  /// True on a boss level (several laps).
  virtual bool IsBossLevel() const = 0;
  /// Fraction of the road at which the race ends (the start grid's EndingPos).
  virtual float EndingPos() const = 0;
};

/// What a motorbike asks of the race actor that assembled it (the pooled racer node).
class IMotoRaceActor {
 public:
  virtual ~IMotoRaceActor() = default;
  /// Puts the rider back on the motorbike in the riding pose.
  virtual void RebindRole() = 0;
  /// Releases the bound motorbike body, its exhaust and nitro effect.
  virtual void UnBindMoto() = 0;
  /// Binds the body of motorbike `_id`.
  virtual void ReBindMoto(int _id) = 0;
  /// Attaches / releases the nitro exhaust effect.
  virtual void LoadN2Effect() = 0;
  virtual void UnloadN2Effect() = 0;
  /// The object a crashed rider is re-parented to (off the falling motorbike).
  virtual engine::Transform* GetActorTransform() = 0;
  /// Anchor above the racer where the nitro timer is shown, or nullptr.
  virtual engine::Transform* GetHeadUI() = 0;
};

/// Plays the game's named sounds (the sound table's ids). The sound helper implements it and
/// binds itself to `I` (through the framework's singleton registry) while it lives; with none
/// bound the race plays no sound.
class IRaceSoundPlayer {
 public:
  /// The sound of a nitro start.
  static constexpr int kSoundN2 = 17;
  virtual ~IRaceSoundPlayer() = default;
  /// Plays sound `_id` once (or looping).
  virtual void PlaySound(int _id, bool _isLoop = false, float _volume = 1.0f) = 0;
  /// The bound player, or nullptr.
  static IRaceSoundPlayer* I;
};

class MotoUserControl : public engine::Component, public IMotoDriveOwner {
 public:
  /// Obstacle hits at or below this speed (display units) leave the rider on.
  static constexpr float kCrashSpeed = 30.0f;
  /// Seconds between a crash on an obstacle and the re-entry; after a stall or a fall.
  static constexpr float kCrashResetDelay = 1.4f;
  static constexpr float kStuckResetDelay = 0.1f;
  /// Nitro seconds used when the game data gives none.
  static constexpr float kDefaultN2Duration = 3.0f;
  /// Tags read on the colliders the motorbike meets.
  static constexpr const char* kPlayerTag = "Player";
  static constexpr const char* kObstacleTag = "Obstacle";

  MotoUserControl();
  ~MotoUserControl() override;

  // ---- references (found on the motorbike's object and its children when not set) -------------
  engine::Ref<MotoDriveControl> driveControl;            ///< drive model, on the same object
  engine::Ref<Road::WayPointBySpline> wayPointBySpline;  ///< progress follower, on the same object
  engine::Ref<RiderController> riderController;          ///< rider pose and ragdoll, in a child
  engine::Ref<EffectControl> effectControl;              ///< motorbike effects, in a child
  engine::Ref<SoundControl> soundControl;                ///< engine sound (the player's control plays it)

  // ---- race state ------------------------------------------------------------------------------
  MotoUserStatus status = MotoUserStatus::Idle;
  engine::Ref<Road::ResetPoints> resetPoint;  ///< the level's reset points, given by Init
  engine::Ref<ResetQueue> resetQueue;         ///< the race's shared reset queue, given by Init
  int RoundCount = 0;  ///< finish-line crossings: each passage adds 3 (one per body collider)
  int Rank = 0;        ///< current place, 1 = first (set by the race manager)
  /// The race actor that built this motorbike (a component implementing IMotoRaceActor).
  engine::Ref<engine::Component> poolNode;
  /// The race manager (a component implementing IMotoRaceManager).
  engine::Ref<engine::Component> manager;
  std::vector<int> MotoId2Change;          ///< motorbike ids waiting to replace the current model
  int N2Speed = 0;                         ///< 100 while nitro runs, else 0
  int InputId = 0;                         ///< the player's throttle-table slot (1 during nitro)
  int ResetTimes = 0;                      ///< placements made by SetPositionBySpline
  float start_distance = 5.0f;             ///< smallest distance a distance-based reset uses, metres
  float fixHor_Speed = 5.0f;               ///< sideways movement per second per unit of sideways input
  Race::FloatRange horClamp{-6.0f, 6.0f};  ///< allowed sideways offset (half the road width each way)
  Race::FloatRange hitClamp{-6.0f, 6.0f};  ///< second sideways limit, narrowed by hit reactions
  engine::Ref<Road::RoadWidth> roadWidth;  ///< level road widths, from the manager at Init
  float fixHor = 0.0f;                     ///< sideways target offset from the centre line, metres
  float fixSensityvity = 0.0f;             ///< current throttle value
  bool isPlayer = false;                   ///< the object is tagged "Player"
  int RankOffset = 0;                      ///< ranking bonus given at the finish
  float EdgeParams = 0.0f;                 ///< the player's edge fade factor
  std::vector<BuffBase*> buffList;         ///< active buffs (owned by their factory)
  std::vector<BuffBase*> buff2Remove;      ///< buffs to drop at the end of the buff pass
  bool stuck_driving = false;              ///< throttle on at the last stuck sample
  engine::Vector3 stuck_position{0.0f};    ///< position at the last stuck sample

  // ---- derived values --------------------------------------------------------------------------
  /// Follower progress, metres.
  float distance() const;
  /// Follower progress, fraction of the road.
  float percent() const;
  /// What the race manager ranks by: percent + RoundCount + RankOffset.
  float percentForRank() const;
  /// progress + road length x (RoundCount / 3), metres.
  float realDistance() const;
  bool IsN2() const { return N2Speed != 0; }
  /// The drive model's ground normal (the race camera's up).
  engine::Vector3 CameraFollowUp() const;
  /// The drive model's camera direction.
  engine::Vector3 CameraFollowFoward() const;
  /// The race manager / race actor behind `manager` / `poolNode`, or nullptr.
  IMotoRaceManager* Manager() const;
  IMotoRaceActor* PoolNode() const;
  /// True once the motorbike was handed to the finish run (DriveEnd) until the next race's Init.
  bool IsDriveEnded() const { return driveEnded_; }

  // ---- lifecycle and race flow -----------------------------------------------------------------
  void Awake() override;
  void OnDestroy() override;
  void OnCollisionEnter(const engine::Collision& collision) override;

  /// Binds the motorbike to the race: status Idle, road, reset points and queue, drive model and
  /// rider set up, first stuck sample, RoundCount 0, road widths from the manager.
  void Init(engine::SplineComputer* _spline, GroundNormalStatus g_status, GroundNormalType g_type,
            Road::ResetPoints* _r_point, ResetQueue* _r_queue);
  /// Tuning from the motorbike table (handling, top speed in display units, acceleration).
  virtual void SetParams(float _Handling, float _MaxSpeed, float _Acc);
  /// Race information from the manager; nothing in the base.
  virtual void UpdateGameInfo(IMotoRaceManager* _manager);
  /// The start: status Logic.
  virtual void Begin();
  /// The status step, every physics step: Idle holds still (and swaps a queued model), Logic reads
  /// the input, None does nothing.
  void FixedLogic();
  /// The drive step: `h` sideways input (-1..1), `v` throttle (0 or less puts the hand brake on).
  virtual void DriveLogic(float h, float v);
  /// Reads the input and calls DriveLogic; nothing in the base.
  virtual void InputLogic() {}
  virtual void UpdateRank(int _rank) { Rank = _rank; }
  /// Every 5 s while racing: a stalled or falling rider is taken off and reset after 0.1 s.
  void StuckCheck();
  /// Takes a new stuck sample (throttle and position).
  void StuckDump();

  // ---- placement -------------------------------------------------------------------------------
  /// A reset trigger: `_distance` < 0 re-enters as after a crash, otherwise at `_distance`, `_hor`.
  void ResetByParams(float _distance, float _hor);
  /// Re-entry after a crash: at the last reset point behind the last grounded distance, else 80
  /// behind it (never below start_distance nor beyond 5000).
  void ResetOnPoint();
  /// Runs ResetOnPoint once after `_delay` seconds of game time; cancelled with the control.
  void CallReset(float _delay = kCrashResetDelay);
  /// A placement request: negative distances count from the road's end, a sideways offset of
  /// exactly 0 becomes 0.05, a zero `pos` is the road sample there; then through the queue.
  void SetPositionBySpline(float _distance, float _hor, const engine::Vector3& pos);
  /// Placement through the reset queue: an occupied spot puts the motorbike 8 behind it; a rival
  /// more than 10 behind the player re-enters 6 behind the player.
  void SendToResetQueue(float _distance, float _hor, const engine::Vector3& pos);
  /// Places the motorbike at `_distance`, `_hor` (at `pos` when it is not zero) with `_status`.
  void ResetUserByQueue(float _distance, float _hor, const engine::Vector3& pos,
                        MotoUserStatus _status = MotoUserStatus::Logic);

  // ---- crash and finish ------------------------------------------------------------------------
  /// A crash on an obstacle (only above kCrashSpeed while racing). Also the drive model's report
  /// of a wheel on an obstacle.
  void OnObstacleCollider(engine::Collider* collider, const engine::Vector3& HitPos) override;
  /// The finish: the motorbike is handed to a scripted run to `pos`, eased by `curve`.
  void DriveEnd(engine::Transform* pos, const engine::AnimationCurve& curve);

  // ---- buffs -----------------------------------------------------------------------------------
  /// Starts `buff` for the configured nitro time, or extends the running nitro by it (the new buff
  /// goes back to its pool). A finished motorbike takes no buff; nullptr is ignored.
  void AddBuff(BuffBase* buff);
  /// Queues `buff` to leave buffList at the end of the buff pass.
  void RemoveBuff(BuffBase* buff);
  /// The buff pass: every buff steps, then the queued ones leave the list.
  void _BuffLogic();
  virtual void BuffLogic() { _BuffLogic(); }
  /// The first buff of exactly type T in buffList, or nullptr.
  template <class T>
  T* GetBuff() const {
    for (BuffBase* b : buffList)
      if (b != nullptr && typeid(*b) == typeid(T)) return static_cast<T*>(b);
    return nullptr;
  }
  /// Ends every buff (the finish); the list is empty afterwards.
  void BuffDestory();
  /// The configured nitro time (game data "Number_N2_Duration"), seconds; kDefaultN2Duration,
  /// logged once, when the game data gives none.
  float N2Duration();

  // ---- body and model --------------------------------------------------------------------------
  /// horClamp = half `_width` each way.
  void ChangeWidth(float _width);
  /// Body kinematic with every axis frozen / free again.
  void LockRigidbody();
  void UnlcokRigidbody();
  /// Queues motorbike `_id` to replace the current model the next time the motorbike is Idle.
  void ChangeMotoBody(int _id);
  /// Applies the last queued motorbike id (only while Idle).
  void ChangeBodyLogic();

  // IMotoDriveOwner.
  IMotoDriveEffect* GetEffectControl() override;

  void Fields(engine::Fields& f);

 protected:
  // Hooks for the player's and the rivals' controls; empty in the base.
  virtual void OnInit() {}
  virtual void OnAwake() {}
  virtual void OnMotoHit(MotoUserControl* /*other*/, const engine::Vector3& /*localPos*/) {}
  virtual void OnPropHit(const engine::Collision& /*col*/) {}
  virtual void _OnObstacleCollider(engine::Collider* /*collider*/, const engine::Vector3& /*HitPos*/) {}
  virtual void OnDriveEnd(engine::Transform* /*pos*/, const engine::AnimationCurve& /*curve*/) {}
  virtual void OnControlDestory() {}
  /// After every placement: the race actor puts the rider back, the crash fire goes out.
  virtual void OnReset();

  /// Steps 1 and 3-7 of the drive step, with step 2 (the sideways target moved by `h`) only when
  /// `_moveHor`; a control that moves its sideways target elsewhere passes false.
  void DriveMove(float h, float v, bool _moveHor);
  /// Finds the references not set on the motorbike's object and its children.
  void FindReferences();
  /// Logs a problem with this control's set-up, naming the object and `field`.
  void LogProblem(const char* field, const std::string& what) const;

 private:
  engine::Routine ResetAfter(float _delay);
  /// The rival's wish to re-enter near the player when far behind; fills `d` and `h`.
  bool FarBehindPlayer(float _hor, float& d, float& h);

  engine::CancellationSource pendingResets_;
  bool driveEnded_ = false;
  bool warnedNoN2Duration_ = false;
};

}  // namespace RaceGame::Moto

template <>
struct engine::EnumInfo<RaceGame::Moto::MotoUserStatus> {
  static EnumNames Names();
};
