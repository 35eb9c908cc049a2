#pragma once
// GameManager: owns one race in a level scene. It takes the assembled racers, binds each to the
// road, gives the rivals their speeds, puts every rider on its start-grid slot, holds the field
// still until the start, releases everyone at once, ticks every motorbike once per physics step,
// ranks the riders every frame, runs the periodic stuck check and the reset queue, and answers
// the HUD's questions (the player's rank, progress and speed). It also keeps the look-up from
// body-collider names to motorbikes that the motorbikes use to recognise each other on contact.
//
// The race pieces built elsewhere are reached through narrow interfaces, each implemented by the
// component named on it: IRaceCameraRig (the race camera rig), IRaceEnding (the finish),
// IRaceBossStarter (the boss level's starter) and IRaceActorEntry (the pooled racer node).
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math_types.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "game/race/moto/buff_factory.h"
#include "game/race/moto/moto_drive_types.h"
#include "game/race/moto/moto_user_control.h"
#include "game/race/util/float_range.h"

namespace engine {
class Camera;
class Fields;
class SplineComputer;
class Transform;
}  // namespace engine

namespace RaceGame::Road {
class BeginQueue;
class ResetPoints;
class RoadSplineReplaceData;
class RoadWidth;
}  // namespace RaceGame::Road

namespace RaceGame::Flow {

class GameManager;

/// The camera rig that follows the player (AutoCam).
class IRaceCameraRig {
 public:
  virtual ~IRaceCameraRig() = default;
  virtual void SetTarget(engine::Transform* _target) = 0;
  /// Once per physics step, with the player's ground normal as the up direction.
  virtual void FixedLogic(const engine::Vector3& _up) = 0;
};

/// The finish of the level (RoadTrigger_EndingEvent): placed on the road at creation.
class IRaceEnding {
 public:
  virtual ~IRaceEnding() = default;
  virtual void Init(engine::SplineComputer* _spline, float _endingPos, int _roundCount) = 0;
};

/// The boss level's starter (PropTrigger_BossGirl): runs its countdown, then calls back.
class IRaceBossStarter {
 public:
  virtual ~IRaceBossStarter() = default;
  virtual void Begin(std::function<void()> _callback) = 0;
};

/// One assembled racer as the race manager takes it (PoolNode_Controller).
class IRaceActorEntry {
 public:
  virtual ~IRaceActorEntry() = default;
  /// The racer's motorbike control.
  virtual Moto::MotoUserControl* GetControl() = 0;
  /// Names the racer's body colliders and registers them with `manager.AddCache`.
  virtual void AddCollider2Cache(GameManager& manager) = 0;
};

class GameManager : public engine::Component, public Moto::IMotoRaceManager {
 public:
  /// Speed bonus of every rival on a boss level, display units.
  static constexpr float kBossRivalBonus = 30.0f;
  /// Extra acceleration of every rival.
  static constexpr float kRivalExtraAcc = 500.0f;
  /// Grid distances beyond this leave start_distance at 0, metres.
  static constexpr float kFarGridDistance = 2000.0f;

  // ---- scene references ------------------------------------------------------------------------
  std::vector<Moto::MotoUserControl*> drivers;      ///< every rider, the player at beginQueue.PlayerIndex
  engine::Ref<engine::Component> autoCam;           ///< camera rig (IRaceCameraRig)
  Moto::MotoUserControl* player = nullptr;          ///< the player's motorbike (set by InitGame)
  engine::Ref<engine::SplineComputer> spline;       ///< the race road
  engine::Ref<engine::SplineComputer> splineBuild;  ///< the road as built; may be unset
  engine::Ref<Road::RoadWidth> roadWidth;
  engine::Ref<Road::RoadSplineReplaceData> roadReplaceData;
  engine::Camera* camera = nullptr;            ///< the main camera, taken at creation
  engine::Ref<engine::Component> endingEvent;  ///< the finish (IRaceEnding)
  engine::Ref<Road::ResetPoints> resetPoints;
  engine::Ref<Moto::ResetQueue> resetQueue;
  engine::Ref<Road::BeginQueue> beginQueue;
  engine::Component* bossGirl = nullptr;  ///< the boss starter (IRaceBossStarter), found at creation
  engine::Ref<engine::Component> GameUI;  ///< the HUD's nitro timer host
  bool isInitBySplineBuild = false;
  float stuck_time = 5.0f;  ///< seconds between stuck checks
  int RoundCount = 1;       ///< laps; above 1 makes a boss level
  Moto::GroundNormalStatus normalStatus{};
  Moto::GroundNormalType normalType{};
  std::unique_ptr<Moto::BuffFactory> buffFactory;  ///< made by InitGame
  int N2Speed = 0;
  int status = 0;  ///< 0 before InitGame, 2 placed and waiting, 1 racing
  float stuck_tick = 0.0f;
  std::vector<int> rank;  ///< rider indices in ascending order of progress; riders + 1 long
  Race::FloatRange levelProgress{0.0f, 1.0f};
  std::unordered_map<std::string, Moto::MotoUserControl*> colliderCache;

  // ---- read-outs -------------------------------------------------------------------------------
  bool IsBossLevel() const override { return RoundCount > 1; }
  int PlayerRank() const;
  /// The player's share of the way to the finish, 0..1.
  float PlayerLevelProgress() const;
  float PlayerSpeedProgress() const;
  /// The player's N2Speed + the drive model's CurrentSpeed truncated toward zero.
  int PlayerSpeed() const;

  // ---- lifecycle and race flow -----------------------------------------------------------------
  void Awake() override;
  void FixedUpdate() override;
  void Update() override;

  /// Builds and places the field from the assembled racers; status 2.
  void InitGame(const std::vector<IRaceActorEntry*>& _drivers);
  /// Starts the race at once (true) or hands the start to the boss starter (false).
  bool GameBegin();
  /// Releases the riders; status 1. With `_isSend` the HUD is shown ("ShowUI").
  void _GameBegin(bool _isSend);
  /// The player fires nitro.
  void PlayerUseN2();
  /// The player finished: wind off, the player's Rank stored as "Rank" in the default cache.
  void OnEnding();
  /// Ranks the riders by percentForRank (rank 1 furthest along).
  void RankLogic();
  void AddCache(const std::string& _key, Moto::MotoUserControl* _control);
  void Clear() { colliderCache.clear(); }
  /// The road to author against: splineBuild, chosen among the scene's roads when unset.
  engine::SplineComputer* GetSpline();

  // IMotoRaceManager.
  Moto::MotoUserControl* GetCache(const std::string& _key) override;
  Road::RoadWidth* GetRoadWidth() override;
  engine::Component* GetN2UI() override { return GameUI.Get(); }
  engine::Vector3 World2Screen(const engine::Vector3& _pos) override;
  engine::Camera* GetCamera() override { return camera; }
  int DriverCount() const override { return static_cast<int>(drivers.size()); }
  Moto::MotoUserControl* GetDriver(int _index) const override;
  int PlayerIndex() const override;
  float EndingPos() const override;

  void Fields(engine::Fields& f);

 private:
  void SortOne(int len, int id);
  engine::Routine SetPos();
  engine::SplineComputer* RaceSpline() const;
  /// autoCam as a camera rig; the cast is redone only when autoCam points elsewhere.
  IRaceCameraRig* CameraRig();

  engine::Ref<engine::Component> rigSource_;  // the component rig_ was cast from
  IRaceCameraRig* rig_ = nullptr;
  std::vector<float> rankKey_;  // each rider's percentForRank in the running ranking pass
};

}  // namespace RaceGame::Flow
