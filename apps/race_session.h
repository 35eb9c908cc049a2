#pragma once
// RaceSession: one race of one level, set up the way the level's game controller starts it and
// stepped frame by frame. It owns the runtime with physics, tweens and pointer input, the player's
// store in the data folder, the framework root with the tables and the shared pools, the touch
// helper, the level scene and the race controller that loads the racers and starts the race on the
// player's first touch. The headless runner (`ridgeline race`) and the windowed race both drive it:
// give it pointer sources (a bot's synthetic finger, the window's mouse and touch), call Start once,
// then Frame until the race is over.
//
//   RaceSession session(settings);
//   session.input().AddSource(&finger);
//   if (!session.Start()) fail(session.error());
//   while (!session.GameWon() && session.RaceTime() < limit) session.Frame();
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/runtime.h"

namespace engine {
class DataFolder;
class InputSystem;
class KeyValueStore;
class PhysicsWorld;
class TweenManager;
}  // namespace engine

namespace RaceGame::Flow {
class GameManager;
class GameResLoader;
}  // namespace RaceGame::Flow

namespace RaceGame::Moto {
class MotoPlayerControl;
class MotoUserControl;
class TarnTouchHelper;
}  // namespace RaceGame::Moto

namespace ridgeline_app {

class RaceController;

/// How one race is chosen and run. Values below 0 mean "as the player's stored state has it".
struct RaceSessionSettings {
  std::string scene;       ///< level scene to load; empty: the scene of `level`'s row
  int level = -1;          ///< row of the level table Data/Level (0 = first row); -1: the player's level
  std::uint64_t seed = 1;  ///< seed of the runtime's random source
  int motoId = -1;         ///< the player's motorbike (row id of Data/Moto)
  int n2 = -1;             ///< nitro charges in stock
  std::string dataDir;     ///< the player's data folder; empty: RIDGELINE_DATA_DIR, else the XDG one
  bool realClock = false;  ///< windowed runs: frames follow the real clock
  int targetFrameRate = 60;
};

/// Where a rider stands, for the progress line and the finishing order.
struct RaceRider {
  int index = 0;  ///< place in GameManager::drivers
  bool isPlayer = false;
  std::string moto;                                    ///< the motorbike's name ("Moto03")
  bool finished = false;                               ///< crossed the finish on the last lap
  double finishTime = 0.0;                             ///< race seconds at the physics step it finished in
  int finishOrder = 0;                                 ///< 1 for the first finisher; 0 while racing
  RaceGame::Moto::MotoUserControl* control = nullptr;  ///< valid while the session lives
};

class RaceSession {
 public:
  explicit RaceSession(RaceSessionSettings settings);
  ~RaceSession();
  RaceSession(const RaceSession&) = delete;
  RaceSession& operator=(const RaceSession&) = delete;

  /// Loads the tables, the shared pools and the level, and starts loading the racers; the race
  /// then runs through Frame. False (and error()) when the level cannot be raced.
  bool Start();
  /// Runs one frame; afterwards the race figures below are up to date.
  void Frame();

  /// Why Start failed, or the first error met since ("" when none).
  const std::string& error() const { return error_; }
  /// The scene being raced.
  const std::string& sceneName() const { return sceneName_; }
  /// The level row raced (-1 when the scene is not in the level table).
  int levelRow() const { return levelRow_; }

  // ---- race progress ----------------------------------------------------------------------------
  /// The racers are on the grid (the race manager's InitGame ran).
  bool Loaded() const;
  /// Touches are taken: the loading screen closed, one second after the racers were placed.
  bool TouchEnabled() const;
  /// The start command ("GameStart") was given.
  bool RaceStarted() const;
  /// The race was declared over ("GameWin" while racing).
  bool GameWon() const;
  /// Seconds of race time: physics steps since the start command × the step length; 0 before.
  double RaceTime() const;
  /// Physics steps since the session began.
  std::int64_t Steps() const { return steps_; }
  /// Race seconds at which "GameWin" arrived (negative before).
  double GameWinTime() const { return gameWinTime_; }
  bool PlayerFinished() const;
  /// Laps of the race (the race manager's RoundCount).
  int Laps() const;
  bool IsBossLevel() const;
  /// Metres of road left to the player's finish, over every lap still to ride.
  float PlayerDistanceToFinish() const;

  /// Every rider in race-manager order (filled once the racers are on the grid).
  const std::vector<RaceRider>& riders() const { return riders_; }

  // ---- the parts ---------------------------------------------------------------------------------
  engine::Runtime& runtime() { return *runtime_; }
  engine::InputSystem& input() { return *input_; }
  engine::PhysicsWorld& physics() { return *physics_; }
  RaceGame::Flow::GameManager* manager() const;
  RaceGame::Flow::GameResLoader* resLoader() const;
  RaceGame::Moto::MotoPlayerControl* player() const;
  RaceGame::Moto::TarnTouchHelper* touchHelper() const;
  RaceController* controller() const;
  /// Adds a system that runs after the physics step of every fixed step (traces, recorders).
  void AddStepObserver(engine::RuntimeSystem* observer);

 private:
  class StepWatcher;
  bool Fail(std::string message);
  bool LoadTables();
  bool ChooseLevel();
  void CollectRiders();
  void OnPhysicsStep();

  RaceSessionSettings settings_;
  std::unique_ptr<engine::DataFolder> folder_;
  std::unique_ptr<engine::KeyValueStore> store_;
  std::unique_ptr<engine::Runtime> runtime_;
  std::unique_ptr<engine::PhysicsWorld> physics_;
  std::unique_ptr<engine::TweenManager> tweens_;
  std::unique_ptr<engine::InputSystem> input_;
  std::unique_ptr<StepWatcher> watcher_;
  int logSink_ = 0;
  std::string error_;
  std::string sceneName_;
  int levelRow_ = -1;
  engine::Ref<RaceController> controller_;
  std::vector<RaceRider> riders_;
  std::int64_t steps_ = 0;
  std::int64_t startStep_ = -1;
  double gameWinTime_ = -1.0;
  int finishers_ = 0;
};

}  // namespace ridgeline_app
