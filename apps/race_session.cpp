/*
 * Sets up one race in its own runtime and keeps its figures while a caller steps it. Start binds
 * the data folder, loads the tables, settles the level and loads its scene, then gives the scene's
 * race manager and racer loader to a RaceController, through which most read-outs reach the race.
 * During each tick a watcher counts physics steps and marks finishers; after it, Frame notes the
 * start step, the win time and the riders. Race time is counted in physics steps, not read from a
 * clock.
 */
#include "apps/race_session.h"

#include <algorithm>
#include <functional>

#include "apps/components.h"
#include "apps/race_controller.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/input/input_system.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/scene_manager.h"
#include "engine/spline/spline_computer.h"
#include "engine/store/data_folder.h"
#include "engine/store/key_value_store.h"
#include "engine/store/prefs.h"
#include "engine/tween/tween_manager.h"
#include "game/data/cache_group.h"
#include "game/data/data_progress.h"
#include "game/data/game_define.h"
#include "game/data/game_helper.h"
#include "game/data/init_loader_doc.h"
#include "game/data/level_data.h"
#include "game/data/moto_data.h"
#include "game/data/script_data_manager.h"
#include "game/flow/game_manager.h"
#include "game/flow/game_res_loader.h"
#include "game/flow/init_loader_global_res.h"
#include "game/flow/pool_node_controller.h"
#include "game/framework/framework_main.h"
#include "game/race/moto/moto_drive_control.h"
#include "game/race/moto/moto_player_control.h"
#include "game/race/moto/tarn_touch_helper.h"
#include "game/race/road/begin_queue.h"

namespace ridgeline_app {

using RaceGame::Data::GameDefine;
using RaceGame::Data::GameHelper;
using RaceGame::Flow::GameManager;
using RaceGame::Flow::GameResLoader;
using RaceGame::Moto::MotoUserControl;

namespace {
/// Frames the start-up loaders may take before the run gives up (ten seconds of frames).
constexpr int kLoaderFrameLimit = 600;
}  // namespace

/// Runs after the physics step of every fixed step, before any observer added later.
class RaceSession::StepWatcher final : public engine::RuntimeSystem {
 public:
  explicit StepWatcher(RaceSession& s) : session_(s) {}
  void PhysicsStep(float /*dt*/) override { session_.OnPhysicsStep(); }

 private:
  RaceSession& session_;
};

RaceSession::RaceSession(RaceSessionSettings settings) : settings_(std::move(settings)) {
  RegisterAllComponents();
  engine::RuntimeSettings rs;
  rs.realClock = settings_.realClock;
  rs.seed = settings_.seed;
  rs.targetFrameRate = settings_.targetFrameRate;
  runtime_ = std::make_unique<engine::Runtime>(std::move(rs));
  physics_ = std::make_unique<engine::PhysicsWorld>(*runtime_);
  watcher_ = std::make_unique<StepWatcher>(*this);
  // Added once the PhysicsWorld is built and before any caller can add an observer, so that an
  // observer reads finish marks that already include its own step.
  runtime_->AddSystem(watcher_.get());
  tweens_ = std::make_unique<engine::TweenManager>(*runtime_);
  input_ = std::make_unique<engine::InputSystem>(*runtime_);
  // The first error of the run is kept for the report; the log itself goes where the caller sends it.
  logSink_ = engine::Log::AddSink([this](engine::LogLevel level, std::string_view text) {
    if (level == engine::LogLevel::Error && error_.empty()) error_ = std::string(text);
  });
}

// The sink goes first because its lambda holds this session. Input, tweens and physics go before
// the runtime they were built on, and the store and folder stay bound until the runtime is gone,
// so objects destroyed with it can still reach the player's data.
RaceSession::~RaceSession() {
  engine::Log::RemoveSink(logSink_);
  input_.reset();
  tweens_.reset();
  if (runtime_) runtime_->RemoveSystem(watcher_.get());
  physics_.reset();
  runtime_.reset();
  TarnFramework::Core::CacheGroup::BindDataFolder(nullptr);
  engine::Prefs::Bind(nullptr);
  store_.reset();
  folder_.reset();
}

// Takes the message by value because callers may build it from the current error_, which the
// assignment then replaces. The false result lets them fail in a single return statement.
bool RaceSession::Fail(std::string message) {
  error_ = std::move(message);
  return false;
}

bool RaceSession::Start() {
  // The player's store and the file-backed caches live in the data folder for the whole run.
  folder_ = std::make_unique<engine::DataFolder>(engine::DataFolder::Open(settings_.dataDir));
  if (folder_->IsUsable()) {
    store_ = std::make_unique<engine::KeyValueStore>(folder_->Root());
  } else {
    store_ = std::make_unique<engine::KeyValueStore>();
  }
  engine::Prefs::Bind(store_.get());
  TarnFramework::Core::CacheGroup::BindDataFolder(folder_->IsUsable() ? folder_.get() : nullptr);

  engine::GameObject* rootObject = runtime_->CreateGameObject("Framework");
  runtime_->BeginBatch();
  rootObject->AddComponent<TarnFramework::Core::FrameworkMain>();
  runtime_->EndBatch();
  runtime_->CreateGameObject("TouchHelper")->AddComponent<RaceGame::Moto::TarnTouchHelper>();

  GameHelper::InitData();
  if (!LoadTables()) return false;
  if (settings_.motoId >= 0) {
    const auto motos = RaceGame::Data::ScriptDataManager::GetInstance<RaceGame::Data::MotoDataNode>();
    const int count = motos != nullptr ? motos->Count() : 0;
    if (settings_.motoId >= count)
      return Fail("there is no motorbike " + std::to_string(settings_.motoId) + " in Data/Moto (ids 0 to " +
                  std::to_string(count - 1) + ")");
    GameDefine::PlayerMotoId = settings_.motoId;
  }
  if (settings_.n2 >= 0) GameDefine::PlayerN2 = settings_.n2;
  if (!ChooseLevel()) return false;

  // Emptied so that a failure message below quotes only what loading this scene logged, not an
  // earlier error the run survived.
  error_.clear();
  engine::Scene* scene = engine::SceneManager::LoadScene(sceneName_);
  if (scene == nullptr)
    return Fail("the scene \"" + sceneName_ + "\" did not load" + (error_.empty() ? "" : ": " + error_));
  GameManager* m = runtime_->FindObjectOfType<GameManager>();
  GameResLoader* loader = runtime_->FindObjectOfType<GameResLoader>();
  if (m == nullptr) return Fail("the scene \"" + sceneName_ + "\" has no race manager (GameManager)");
  if (loader == nullptr) return Fail("the scene \"" + sceneName_ + "\" has no racer loader (GameResLoader)");
  if (!m->beginQueue) return Fail("the scene \"" + sceneName_ + "\" has no start grid (BeginQueue)");
  if (m->beginQueue->PosNodes.empty())
    return Fail("the scene \"" + sceneName_ + "\": BeginQueue.PosNodes: the start grid has no slots");

  engine::GameObject* controllerObject = runtime_->CreateGameObjectIn(scene, "GameController");
  RaceController* c = controllerObject->AddComponent<RaceController>();
  c->manager = m;
  c->resLoader = loader;
  controller_ = c;
  // Called by hand once both references are set, because it starts the loader and so cannot run
  // from inside AddComponent.
  c->Begin();
  // What the controller's first frame records as the level entered, kept in memory only: a race run
  // from the command line leaves the player's saved progress as it was.
  if (GameDefine::level_is_boss)
    GameDefine::level_boss_progress = GameDefine::boss_level;
  else
    GameDefine::level_progress = GameDefine::level;
  return true;
}

// Both loaders work across frames, so this ticks the runtime by hand until their callback sets a
// flag. The shared resources start only after the tables are in, and each loader has its own
// budget of 600 frames.
bool RaceSession::LoadTables() {
  TarnFramework::Core::FrameworkMain* root = TarnFramework::Core::FrameworkMain::instance;
  if (root == nullptr) return Fail("the framework root did not start");
  RaceGame::Data::InitLoader_Doc docs;
  bool docsDone = false;
  docs.Init(root, [&docsDone] { docsDone = true; });
  docs.Begin();
  for (int i = 0; i < kLoaderFrameLimit && !docsDone && !docs.HasFailed(); ++i) runtime_->Tick();
  if (!docsDone) return Fail("the configuration tables did not load" + (error_.empty() ? "" : ": " + error_));
  RaceGame::Flow::InitLoader_GlobalRes shared;
  bool sharedDone = false;
  shared.Init(root, [&sharedDone] { sharedDone = true; });
  shared.Begin();
  for (int i = 0; i < kLoaderFrameLimit && !sharedDone; ++i) runtime_->Tick();
  if (!sharedDone) return Fail("the shared resources did not load" + (error_.empty() ? "" : ": " + error_));
  return true;
}

bool RaceSession::ChooseLevel() {
  using Table = RaceGame::Data::LevelData<RaceGame::Data::LevelDataNode>;
  const auto table = RaceGame::Data::ScriptDataManager::GetInstance<RaceGame::Data::LevelDataNode, Table>();
  if (table == nullptr) return Fail("the level table Data/Level is not loaded");
  // Both lists point into the table's one array of rows, so their addresses give the row order.
  std::vector<const RaceGame::Data::LevelDataNode*> rows(table->srcLevels.begin(), table->srcLevels.end());
  // If srcLevels held rows 0, 1 and 3 and bossLevels row 2, the joined list would read 0, 1, 3, 2
  // and the sort would restore 0, 1, 2, 3, so that level 2 means the boss row.
  rows.insert(rows.end(), table->bossLevels.begin(), table->bossLevels.end());
  std::sort(rows.begin(), rows.end(), std::less<const RaceGame::Data::LevelDataNode*>());

  const RaceGame::Data::LevelDataNode* row = nullptr;
  if (settings_.level >= 0) {
    if (settings_.level >= static_cast<int>(rows.size()))
      return Fail("--level " + std::to_string(settings_.level) + ": Data/Level has rows 0 to " +
                  std::to_string(static_cast<int>(rows.size()) - 1));
    row = rows[static_cast<std::size_t>(settings_.level)];
  } else if (!settings_.scene.empty()) {
    // The first row naming the scene wins. A scene found in no row is not an error: it is still
    // raced, with levelRow_ at -1 and the player's level state untouched.
    for (const auto* r : rows)
      if (r->Scene == settings_.scene) {
        row = r;
        break;
      }
  } else {
    row = GameHelper::GetLevelData();
    if (row == nullptr) return Fail("the player's level is not in Data/Level");
  }
  levelRow_ = -1;
  if (row != nullptr) {
    levelRow_ = static_cast<int>(std::find(rows.begin(), rows.end(), row) - rows.begin());
    // The player state that makes this row the next level, as the level flow would have it.
    const std::shared_ptr<RaceGame::Data::DataProgress> boss = GameHelper::GetBossProgress();
    // The stored level is a position within its own list, not a table row: if row 2 is the first
    // boss, boss_level becomes 0.
    if (row->IsBoss == 1) {
      const auto at = std::find(table->bossLevels.begin(), table->bossLevels.end(), row);
      GameDefine::boss_level = static_cast<int>(at - table->bossLevels.begin());
      if (boss != nullptr) boss->active = true;
    } else {
      const auto at = std::find(table->levels.begin(), table->levels.end(), row);
      if (at != table->levels.end()) GameDefine::level = static_cast<int>(at - table->levels.begin());
      if (boss != nullptr) boss->active = false;
    }
  }
  // A scene given in the settings beats the row's own, so with both a level and a scene set, the
  // row supplies the player state and the setting supplies the scene.
  sceneName_ = !settings_.scene.empty() ? settings_.scene : (row != nullptr ? row->Scene : std::string());
  if (sceneName_.empty()) return Fail("no level scene to race");
  return true;
}

void RaceSession::Frame() {
  runtime_->Tick();
  RaceController* c = controller_.Get();
  if (c == nullptr) return;
  // Any status but waiting counts, so a race that starts and ends inside one tick is still caught.
  // The mark is taken after the tick, so race time is 0 at the end of that frame.
  if (c->status != RaceController::kWaiting && startStep_ < 0) startStep_ = steps_;
  // Must follow the line above, since RaceTime is 0 until the start step is known. The test for a
  // negative value makes this a one-time mark.
  if (c->status == RaceController::kWon && gameWinTime_ < 0.0) gameWinTime_ = RaceTime();
  // Tried again each frame until the manager has drivers to list; after that the list stays as it
  // is.
  if (c->loadOver && riders_.empty()) CollectRiders();
}

void RaceSession::CollectRiders() {
  GameManager* m = manager();
  GameResLoader* loader = resLoader();
  if (m == nullptr || loader == nullptr) return;
  riders_.clear();
  for (std::size_t i = 0; i < m->drivers.size(); ++i) {
    RaceRider r;
    r.index = static_cast<int>(i);
    r.control = m->drivers[i];
    r.isPlayer = r.control != nullptr && r.control == m->player;
    // The loader assembled the rivals in the order of its choices, then the player.
    for (std::size_t k = 0; k < loader->drivers.size(); ++k) {
      // Matched by control pointer, so the two driver lists need not share an order. With five
      // names in agent_load, loader slots 0 to 4 take those names and slot 5 takes the player's.
      if (loader->drivers[k] == nullptr || loader->drivers[k]->GetControl() != r.control) continue;
      r.moto = k < loader->agent_load.size() ? loader->agent_load[k] : loader->player_moto_key;
    }
    riders_.push_back(std::move(r));
  }
}

// Counts before testing, so a rider's time includes the step it finished in. Nothing is marked
// until Frame has seen the start. Riders finishing in the same step share a finishTime but get
// separate places, in the manager's driver order.
void RaceSession::OnPhysicsStep() {
  ++steps_;
  if (startStep_ < 0) return;
  for (RaceRider& r : riders_) {
    // The finish hands every finisher its rank bonus; nothing else gives one.
    if (r.finished || r.control == nullptr || r.control->RankOffset <= 0) continue;
    r.finished = true;
    r.finishTime = RaceTime();
    r.finishOrder = ++finishers_;
  }
}

void RaceSession::AddStepObserver(engine::RuntimeSystem* observer) {
  runtime_->AddSystem(observer);
}

// ---- read-outs -------------------------------------------------------------------------------------

bool RaceSession::Loaded() const {
  const RaceController* c = controller_.Get();
  return c != nullptr && c->loadOver;
}

bool RaceSession::TouchEnabled() const {
  const RaceController* c = controller_.Get();
  return c != nullptr && c->touchOn;
}

bool RaceSession::RaceStarted() const {
  return startStep_ >= 0;
}

bool RaceSession::GameWon() const {
  const RaceController* c = controller_.Get();
  return c != nullptr && c->status == RaceController::kWon;
}

double RaceSession::RaceTime() const {
  if (startStep_ < 0) return 0.0;
  // With the start at step 300 and a step length of 0.02 s, step 450 reads 3.0 s.
  return static_cast<double>(steps_ - startStep_) * static_cast<double>(runtime_->time().fixedDeltaTime);
}

bool RaceSession::PlayerFinished() const {
  for (const RaceRider& r : riders_)
    if (r.isPlayer) return r.finished;
  return false;
}

int RaceSession::Laps() const {
  const GameManager* m = manager();
  return m != nullptr ? std::max(1, m->RoundCount) : 1;
}

bool RaceSession::IsBossLevel() const {
  const GameManager* m = manager();
  return m != nullptr && m->IsBossLevel();
}

// Adds the road left on this lap to the whole laps after it. RoundCount rises by three a lap, so
// with 3 laps of length 1000, the finish at 0.95, the player at 0.45 and RoundCount 3, one lap is
// done, 500 remain on this one and 1000 on the last: 1500. A result of 0 can also mean that there
// is no player or spline.
float RaceSession::PlayerDistanceToFinish() const {
  const GameManager* m = manager();
  if (m == nullptr || m->player == nullptr || !m->spline) return 0.0f;
  if (PlayerFinished()) return 0.0f;
  const float length = m->spline->Length();
  // Capped so that the count reached at the end of the last lap cannot make the whole-lap term
  // negative.
  const int lapsDone = std::min(m->player->RoundCount / 3, Laps() - 1);
  const float onLap = std::max(0.0f, (m->levelProgress.right - m->player->percent()) * length);
  return onLap + static_cast<float>(Laps() - 1 - lapsDone) * length;
}

GameManager* RaceSession::manager() const {
  const RaceController* c = controller_.Get();
  return c != nullptr ? c->manager.Get() : nullptr;
}

GameResLoader* RaceSession::resLoader() const {
  const RaceController* c = controller_.Get();
  return c != nullptr ? c->resLoader.Get() : nullptr;
}

RaceGame::Moto::MotoPlayerControl* RaceSession::player() const {
  const GameManager* m = manager();
  // Null as well when the manager's player is some other kind of control.
  return m != nullptr ? dynamic_cast<RaceGame::Moto::MotoPlayerControl*>(m->player) : nullptr;
}

RaceGame::Moto::TarnTouchHelper* RaceSession::touchHelper() const {
  return RaceGame::Moto::TarnTouchHelper::I;
}

RaceController* RaceSession::controller() const {
  return controller_.Get();
}

}  // namespace ridgeline_app
