// One physics step of a whole race: the six racers as the level assembles them (controllers,
// motorbike bodies and riders combined from the pools by the level's loader, bound by the race
// manager's InitGame) riding the test road, the player holding the throttle and weaving by finger,
// the rivals at their own pace. The runtime runs at 50 frames per second here, so every frame is
// exactly one fixed step: the race manager's tick of every motorbike, the physics step with its
// contacts, then the frame's ranking, touch and reset-queue work. Reports heap allocations per step
// (Bullet's own included, and Bullet's alone) counted from the end of the first second of racing.
//
// BM_RaceStep rides the open road (the test race's obstacle switched off); BM_RaceStepWithCrashes
// keeps the obstacle, so riders fall, fly as ragdolls and re-enter through the reset queue.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <stdlib.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "alloc_counter.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/input/input_system.h"
#include "engine/input/synthetic_pointer_source.h"
#include "engine/physics/physics_world.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_manager.h"
#include "engine/store/data_folder.h"
#include "engine/store/key_value_store.h"
#include "engine/store/prefs.h"
#include "engine/tween/tween_manager.h"
#include "game/data/cache_group.h"
#include "game/data/cache_manager.h"
#include "game/data/doc_define.h"
#include "game/data/game_define.h"
#include "game/data/level_data.h"
#include "game/data/moto_data.h"
#include "game/data/paint_data.h"
#include "game/data/role_data.h"
#include "game/data/script_data_manager.h"
#include "game/flow/game_manager.h"
#include "game/flow/game_res_loader.h"
#include "game/flow/init_loader_global_res.h"
#include "game/flow/pool_node_controller.h"
#include "game/framework/framework_main.h"
#include "game/game_components.h"
#include "game/race/moto/moto_drive_control.h"
#include "game/race/moto/moto_user_control.h"
#include "game/race/moto/tarn_touch_helper.h"
#include "game/race/road/begin_queue.h"

namespace {

using TarnFramework::Core::CacheGroup;
using TarnFramework::Core::CacheManager;

constexpr int kWarmSteps = 50;    // the first second: buffers grow, the field leaves the grid
constexpr int kRaceSteps = 1200;  // 24 s of racing: the field stays short of the road's end

std::atomic<std::uint64_t> g_bulletAllocations{0};
void* CountingAlloc(std::size_t size) {
  g_bulletAllocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size);
}
void CountingFree(void* p) {
  std::free(p);
}
std::uint64_t AllAllocations() {
  return bench::AllocationCount() + g_bulletAllocations.load();
}

std::string AssetText(const std::string& path) {
  const auto text = engine::Resources::ReadFile(engine::Resources::AssetsRoot() / path);
  return text.has_value() ? *text : std::string();
}

template <class Node, class Table>
void LoadTable(const std::string& path) {
  auto table = std::make_shared<Table>();
  RaceGame::Data::ScriptDataManager::Prase<Node>(table, AssetText(path));
}

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "race_step: %s\n", what);
  std::abort();
}

/// A fresh store folder for the run, removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ridgeline-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) Fail("no temporary folder");
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

class LoadOver final : public engine::Component, public RaceGame::Flow::IGameResLoaderListener {
 public:
  bool done = false;
  void OnLoadOver() override { done = true; }
};

engine::RuntimeSettings Settings() {
  engine::RuntimeSettings s;
  s.targetFrameRate = 50;  // one fixed step of 0.02 s per frame
  s.fixedDeltaTime = 0.02f;
  return s;
}

struct Race {
  TempFolder folder;
  engine::KeyValueStore store{folder.Path()};
  engine::DataFolder dataFolder{folder.Path() / "data"};
  engine::Runtime runtime{Settings()};
  engine::PhysicsWorld world{runtime};
  engine::TweenManager tweens{runtime};
  engine::InputSystem input{runtime};
  engine::SyntheticPointerSource finger;
  RaceGame::Flow::GameManager* manager = nullptr;
  RaceGame::Moto::MotoUserControl* player = nullptr;
  int step = 0;

  explicit Race(bool obstacle) {
    engine::Prefs::Bind(&store);
    CacheGroup::BindDataFolder(&dataFolder);
    ridgeline::RegisterGameComponents();
    input.AddSource(&finger);
    engine::GameObject* rootObject = runtime.CreateGameObject("Framework");
    runtime.BeginBatch();
    auto* root = rootObject->AddComponent<TarnFramework::Core::FrameworkMain>();
    runtime.EndBatch();

    namespace D = RaceGame::Data;
    CacheManager::instance->GetGroup(D::DocDefine::GlobalData, true, true);
    LoadTable<D::MotoDataNode, D::MotoData<D::MotoDataNode>>("Data/Moto.json");
    LoadTable<D::PaintDataNode, D::PaintData<D::PaintDataNode>>("Data/Paint.json");
    LoadTable<D::LevelDataNode, D::LevelData<D::LevelDataNode>>("Data/Level.json");
    LoadTable<D::RoleDataNode, D::RoleData<D::RoleDataNode>>("Data/Role.json");
    D::GameDefine::level = 0;
    D::GameDefine::PlayerMotoId = 0;

    // What start-up and the game controller do, in their order.
    RaceGame::Flow::InitLoader_GlobalRes global;
    bool globalDone = false;
    global.Init(root, [&] { globalDone = true; });
    global.Begin();
    for (int i = 0; i < 3000 && !globalDone; ++i) runtime.Tick();
    if (!globalDone) Fail("the shared resources did not load");
    if (engine::SceneManager::LoadScene("Tests/TestRace", engine::LoadSceneMode::Additive) == nullptr)
      Fail("Tests/TestRace did not load");
    if (!obstacle)
      if (engine::GameObject* o = runtime.Find("Obstacle")) o->SetActive(false);
    manager = runtime.FindObjectOfType<RaceGame::Flow::GameManager>();
    auto* loader = runtime.FindObjectOfType<RaceGame::Flow::GameResLoader>();
    if (manager == nullptr || loader == nullptr || !manager->beginQueue) Fail("the race scene is incomplete");
    auto* touch = runtime.CreateGameObject("Touch")->AddComponent<RaceGame::Moto::TarnTouchHelper>();
    auto* over = runtime.CreateGameObject("GameController")->AddComponent<LoadOver>();
    loader->controller = over;
    loader->agent_count = static_cast<int>(manager->beginQueue->PosNodes.size()) - 1;
    loader->roundCount = manager->RoundCount;
    loader->Begin();
    for (int i = 0; i < 3000 && !over->done; ++i) runtime.Tick();
    if (!over->done || loader->drivers.size() != 6) Fail("the racers were not assembled");
    std::vector<RaceGame::Flow::IRaceActorEntry*> entries(loader->drivers.begin(), loader->drivers.end());
    manager->InitGame(entries);
    player = manager->player;
    if (player == nullptr) Fail("no player");
    runtime.RunSeconds(1.0);
    touch->IsAcitve(true);
    finger.Down(0, {540, 600});
    runtime.Tick();
    if (!manager->GameBegin()) Fail("the race did not start");
  }
  ~Race() {
    CacheGroup::BindDataFolder(nullptr);
    engine::Prefs::Bind(nullptr);
  }
  Race(const Race&) = delete;
  Race& operator=(const Race&) = delete;

  void Step() {
    // A slow weave, a finger's width each way of where it touched down.
    const float x = 540.0f + 70.0f * std::sin(static_cast<float>(step) * 0.03f);
    finger.Move(0, {x, 600});
    runtime.Tick();
    ++step;
  }

  float MeanSpeed() const {
    float sum = 0.0f;
    for (const RaceGame::Moto::MotoUserControl* d : manager->drivers) sum += d->driveControl->CurrentSpeed;
    return sum / static_cast<float>(manager->drivers.size());
  }
  int Falls() const {
    int n = 0;
    for (const RaceGame::Moto::MotoUserControl* d : manager->drivers) n += d->ResetTimes;
    return n;
  }
};

void Measure(benchmark::State& state, bool obstacle) {
  Race race(obstacle);
  for (int i = 0; i < kWarmSteps; ++i) race.Step();
  const std::uint64_t before = AllAllocations();
  const std::uint64_t bulletBefore = g_bulletAllocations.load();
  for (auto _ : state) race.Step();
  const double steps = static_cast<double>(state.iterations());
  state.counters["allocs_per_step"] = static_cast<double>(AllAllocations() - before) / steps;
  // Bullet's share: its collision algorithms and pair caches made when two bodies first meet.
  state.counters["bullet_allocs_per_step"] =
      static_cast<double>(g_bulletAllocations.load() - bulletBefore) / steps;
  state.counters["mean_speed_mph"] = race.MeanSpeed();
  state.counters["player_m"] = race.player->distance();
  state.counters["re_entries"] = race.Falls();
  state.counters["race_s_per_wall_s"] = benchmark::Counter(0.02 * steps, benchmark::Counter::kIsRate);
}

void BM_RaceStep(benchmark::State& state) {
  Measure(state, false);
}
void BM_RaceStepWithCrashes(benchmark::State& state) {
  Measure(state, true);
}
BENCHMARK(BM_RaceStep)->Iterations(kRaceSteps)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RaceStepWithCrashes)->Iterations(kRaceSteps)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // Before any Bullet object exists, so Bullet's own allocations are counted too.
  btAlignedAllocSetCustom(CountingAlloc, CountingFree);
  engine::Log::SetConsole(false);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
