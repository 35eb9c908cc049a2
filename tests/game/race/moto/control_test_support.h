#pragma once
// Set-up of the motorbike control's tests: a fresh runtime with its physics world, tweens and
// visibility per test, the test road loaded from its scene, motorbikes instantiated from their
// prefabs with a control added, and a small race that ticks them as the race manager does (every
// physics step each rider's FixedLogic; every frame the reset queue). The race also answers what
// the motorbikes ask of a race manager, and records what the nitro asks of the HUD and the sound.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_components.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/render_components.h"
#include "engine/render/visibility_system.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_manager.h"
#include "engine/spline/spline_components.h"
#include "engine/spline/spline_computer.h"
#include "engine/tween/tween_manager.h"
#include "game/race/moto/buff_nitrogen.h"
#include "game/race/moto/moto_agent_control.h"
#include "game/race/moto/moto_control_components.h"
#include "game/race/moto/moto_drive_components.h"
#include "game/race/moto/moto_drive_control.h"
#include "game/race/moto/moto_user_control.h"
#include "game/race/moto/reset_queue.h"
#include "game/race/road/reset_points.h"
#include "game/race/road/road_components.h"
#include "game/race/road/road_width.h"
#include "game/race/road/way_point_by_spline.h"

namespace RaceGame::Moto::test {

/// The player's side of a race, as the player's control drives the common control: its own
/// throttle and sideways input, the buff pass in every input step, the throttle held full in
/// throttle slot 1 (nitro). Records the hooks the common control calls.
class TestRider : public MotoUserControl {
 public:
  float h = 0.0f;  ///< sideways input
  float v = 0.0f;  ///< throttle from the finger
  int inputSteps = 0;
  int obstacleHits = 0;
  int motoHits = 0;
  engine::Vector3 lastMotoHitLocal{0.0f};
  int resets = 0;
  int destroyed = 0;
  std::vector<float> paramsSet;  ///< handling, top speed, acceleration of every SetParams

  void InputLogic() override {
    ++inputSteps;
    BuffLogic();
    DriveLogic(h, InputId == 1 ? 1.0f : v);
  }
  void SetParams(float _Handling, float _MaxSpeed, float _Acc) override {
    paramsSet.insert(paramsSet.end(), {_Handling, _MaxSpeed, _Acc});
    MotoUserControl::SetParams(_Handling, _MaxSpeed, _Acc);
  }

 protected:
  void _OnObstacleCollider(engine::Collider*, const engine::Vector3&) override { ++obstacleHits; }
  void OnMotoHit(MotoUserControl*, const engine::Vector3& localPos) override {
    ++motoHits;
    lastMotoHitLocal = localPos;
  }
  void OnReset() override {
    ++resets;
    MotoUserControl::OnReset();
  }
  void OnControlDestory() override { ++destroyed; }
};

/// A rival whose hit and placement hooks a test may call directly.
class TestAgent : public MotoAgentControl {
 public:
  using MotoAgentControl::OnMotoHit;
  using MotoAgentControl::OnReset;
};

/// The HUD's nitro timer, recording what the nitro shows.
class RecordingN2UI final : public engine::Component, public INitrogenBuffUI {
 public:
  void UpdateInfo(float _left_time, float _percent, const engine::Vector3& _pos) override {
    ++updates;
    leftTime = _left_time;
    percent = _percent;
    position = _pos;
  }
  void Hide() override { ++hides; }
  int updates = 0;
  int hides = 0;
  float leftTime = 0.0f;
  float percent = 0.0f;
  engine::Vector3 position{0.0f};
};

/// The race actor of a motorbike, recording what the control asks of it.
class RecordingActor final : public engine::Component, public IMotoRaceActor {
 public:
  void RebindRole() override { ++rebinds; }
  void UnBindMoto() override { ++unbinds; }
  void ReBindMoto(int _id) override { rebound.push_back(_id); }
  void LoadN2Effect() override { ++n2Loads; }
  void UnloadN2Effect() override { ++n2Unloads; }
  engine::Transform* GetActorTransform() override { return &transform(); }
  engine::Transform* GetHeadUI() override { return headUI; }
  int rebinds = 0;
  int unbinds = 0;
  std::vector<int> rebound;
  int n2Loads = 0;
  int n2Unloads = 0;
  engine::Transform* headUI = nullptr;
};

/// A rival's floating rank label, recording what it is told.
class RecordingRankLabel final : public engine::Component, public IAgentRankLabel {
 public:
  void UpdateInfo(int _rank, engine::Camera* camera) override {
    ++updates;
    rank = _rank;
    lastCamera = camera;
  }
  void Show(bool _show) override { shown = _show; }
  int updates = 0;
  int rank = 0;
  engine::Camera* lastCamera = nullptr;
  bool shown = true;
};

/// Sounds played through the race's sound seam.
class RecordingSounds final : public IRaceSoundPlayer {
 public:
  void PlaySound(int _id, bool, float) override { played.push_back(_id); }
  std::vector<int> played;
};

/// A race: ticks the riders and the reset queue as the race manager does, and answers the
/// motorbikes' questions of it.
class TestRace final : public engine::Component, public IMotoRaceManager {
 public:
  std::vector<MotoUserControl*> drivers;
  std::map<std::string, MotoUserControl*> colliderCache;
  ResetQueue* resetQueue = nullptr;
  Road::RoadWidth* roadWidth = nullptr;
  engine::Component* n2UI = nullptr;
  engine::Camera* camera = nullptr;
  int playerIndex = 0;
  bool boss = false;
  float endingPos = 1.0f;
  bool ticking = true;

  void FixedUpdate() override {
    if (!ticking) return;
    for (MotoUserControl* d : drivers) d->FixedLogic();
  }
  void Update() override {
    if (ticking && resetQueue != nullptr) resetQueue->Logic();
  }

  MotoUserControl* GetCache(const std::string& _key) override {
    const auto it = colliderCache.find(_key);
    return it != colliderCache.end() ? it->second : nullptr;
  }
  Road::RoadWidth* GetRoadWidth() override { return roadWidth; }
  engine::Component* GetN2UI() override { return n2UI; }
  engine::Vector3 World2Screen(const engine::Vector3& _pos) override {
    return camera != nullptr ? camera->WorldToScreenPoint(_pos) : _pos;
  }
  engine::Camera* GetCamera() override { return camera; }
  int DriverCount() const override { return static_cast<int>(drivers.size()); }
  MotoUserControl* GetDriver(int _index) const override {
    return _index >= 0 && _index < DriverCount() ? drivers[static_cast<std::size_t>(_index)] : nullptr;
  }
  int PlayerIndex() const override { return playerIndex; }
  bool IsBossLevel() const override { return boss; }
  float EndingPos() const override { return endingPos; }
};

class ControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetConsole(false);
    engine::ComponentRegistry& registry = engine::ComponentRegistry::Instance();
    engine::RegisterPhysicsComponents(registry);
    engine::RegisterSplineComponents(registry);
    engine::RegisterEngineRenderComponents(registry);
    Road::RegisterRoadComponents(registry);
    RegisterMotoDriveComponents(registry);
    RegisterMotoControlComponents(registry);
    engine::RuntimeSettings settings;
    settings.fixedDeltaTime = 0.02f;
    runtime = std::make_unique<engine::Runtime>(std::move(settings));
    physics = std::make_unique<engine::PhysicsWorld>(*runtime);
    tweens = std::make_unique<engine::TweenManager>(*runtime);
    visibility = std::make_unique<engine::VisibilitySystem>(*runtime);
    log = std::make_unique<engine::LogCapture>();
  }
  void TearDown() override {
    IRaceSoundPlayer::I = nullptr;
    log.reset();
    visibility.reset();
    tweens.reset();
    physics.reset();
    runtime.reset();
    engine::Log::SetConsole(true);
  }

  /// Loads the test road, its reset points and a reset queue, and a race that ticks the riders.
  void LoadRoad() {
    ASSERT_NE(engine::SceneManager::LoadScene("Tests/TestRoad"), nullptr) << "the test road loads";
    road = runtime->FindObjectOfType<engine::SplineComputer>();
    resets = runtime->FindObjectOfType<Road::ResetPoints>();
    width = runtime->FindObjectOfType<Road::RoadWidth>();
    ASSERT_NE(road, nullptr);
    ASSERT_NE(resets, nullptr);
    ASSERT_GT(road->Length(), 1000.0f);
    queue = runtime->CreateGameObject("ResetQueue")->AddComponent<ResetQueue>();
    race = runtime->CreateGameObject("Race")->AddComponent<TestRace>();
    race->resetQueue = queue;
    race->roadWidth = width;
  }

  /// Adds a reset point at `distance` metres along the road.
  Road::ResetPoint& AddResetPoint(float distance, float hor, float ver) {
    const engine::SplineSample s = road->spline().Evaluate(distance / road->Length());
    Road::ResetPoint p;
    p.percent = distance / road->Length();
    p.hor = hor;
    p.ver = ver;
    p.position = s.position;
    p.rotation = s.rotation;
    resets->points.push_back(p);
    return resets->points.back();
  }

  /// A static wall tagged "Obstacle" across the road at `distance` metres.
  engine::GameObject* AddObstacle(float distance) {
    const engine::SplineSample s = road->spline().Evaluate(distance / road->Length());
    engine::GameObject* wall = runtime->CreateGameObject("Obstacle");
    wall->set_tag(MotoUserControl::kObstacleTag);
    wall->transform().SetPositionAndRotation(s.position + s.up * 1.0f, s.rotation);
    wall->AddComponent<engine::BoxCollider>()->SetSize(engine::Vector3(14.0f, 2.0f, 0.5f));
    return wall;
  }

  /// Motorbike Moto01 from its prefab with a control of type T, bound to the road and the race as
  /// the race manager binds it, held Idle at `distance`, `hor`. Its body colliders are named after
  /// `name` and registered in the race's collider cache.
  template <class T>
  T* Spawn(const std::string& name, float distance, float hor = 0.0f, bool player = false) {
    engine::PrefabHandle prefab = engine::Resources::LoadPrefab("Tests/Moto/Moto01");
    EXPECT_NE(prefab, nullptr);
    if (prefab == nullptr) return nullptr;
    engine::GameObject* go = engine::Resources::Instantiate(prefab);
    EXPECT_NE(go, nullptr);
    if (go == nullptr) return nullptr;
    go->set_name(name);
    if (player) go->set_tag(MotoUserControl::kPlayerTag);
    runtime->Tick();  // the follower starts (its marker) before it is placed
    T* control = go->AddComponent<T>();
    control->manager = race;
    for (const char* part : {"Collider_Mid", "Collider_Front", "Collider_Back"}) {
      engine::Transform* c = go->transform().Find(part);
      if (c == nullptr) continue;
      c->gameObject().set_name(name + "_" + part);
      race->colliderCache[name + "_" + part] = control;
    }
    control->Init(road, GroundNormalStatus::Always, GroundNormalType::SampleRotation, resets, queue);
    control->SetParams(0.45f, 120.0f, 4000.0f);
    control->UpdateGameInfo(race);
    race->drivers.push_back(control);
    control->ResetUserByQueue(distance, hor, engine::Vector3(0.0f), MotoUserStatus::Idle);
    control->start_distance = distance;
    return control;
  }

  /// Runs frames until `pred()` or `seconds` of game time have passed; true when `pred()` held.
  template <class F>
  bool RunUntil(F pred, double seconds) {
    const double until = engine::Time::GameTime() + seconds;
    while (engine::Time::GameTime() < until) {
      runtime->Tick();
      if (pred()) return true;
    }
    return pred();
  }

  /// Runs `steps` physics steps (frames until that many have run).
  void RunSteps(int steps) {
    const std::uint64_t until = physics->stepCount() + static_cast<std::uint64_t>(steps);
    while (physics->stepCount() < until) runtime->Tick();
  }

  std::vector<std::string> Errors() const { return log->Of(engine::LogLevel::Error); }

  std::unique_ptr<engine::Runtime> runtime;
  std::unique_ptr<engine::PhysicsWorld> physics;
  std::unique_ptr<engine::TweenManager> tweens;
  std::unique_ptr<engine::VisibilitySystem> visibility;
  std::unique_ptr<engine::LogCapture> log;
  engine::SplineComputer* road = nullptr;
  Road::ResetPoints* resets = nullptr;
  Road::RoadWidth* width = nullptr;
  ResetQueue* queue = nullptr;
  TestRace* race = nullptr;
};

}  // namespace RaceGame::Moto::test
