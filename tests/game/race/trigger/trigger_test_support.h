#pragma once
// Shared set-up of the road trigger tests: a fresh runtime with the framework root, physics and
// tweens, every trigger type registered, and builders for trigger volumes, bare bodies on the
// motorbikes' layer and real test motorbikes (Tests/Moto/Moto01 with a player's or a rival's
// control). Motorbikes built here float without gravity where they are put, so a test moves them
// through a volume by placing them.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/animation/animation_components.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_components.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/render_components.h"
#include "engine/resources/resources.h"
#include "engine/spline/spline_components.h"
#include "engine/tween/tween_manager.h"
#include "game/flow/flow_components.h"
#include "game/framework/notifacition_manager.h"
#include "game/race/moto/moto_agent_control.h"
#include "game/race/moto/moto_control_components.h"
#include "game/race/moto/moto_drive_components.h"
#include "game/race/moto/moto_drive_control.h"
#include "game/race/moto/moto_player_components.h"
#include "game/race/moto/moto_player_control.h"
#include "game/race/moto/moto_user_control.h"
#include "game/race/road/road_components.h"
#include "game/race/trigger/road_trigger.h"
#include "game/race/trigger/trigger_components.h"
#include "tests/game/data/data_test_support.h"

namespace RaceGame::Trigger::test {

using engine::Vector3;
using TarnFramework::Core::NotifacitionManager;
using TarnFramework::Core::NotifyEvent;
using TarnFramework::Core::NotifyType;

/// Records the bus messages of one channel with the game time they came at.
struct BusRecord {
  NotifyType type = NotifyType::Msg_None;
  std::string cmd;
  int paramsInt = 0;
  double time = 0.0;
};

class BusSpy {
 public:
  explicit BusSpy(NotifyType type) : type_(type) { NotifacitionManager::AddObserver(type_, Delegate()); }
  ~BusSpy() {
    if (NotifacitionManager::instance != nullptr) NotifacitionManager::RemoveObserver(type_, Delegate());
  }
  BusSpy(const BusSpy&) = delete;
  BusSpy& operator=(const BusSpy&) = delete;

  void On(NotifyEvent* e) {
    records.push_back({e->Type, e->Cmd, e->ParamsInt, engine::Time::GameTime()});
    if (onMessage) onMessage(records.back());
  }
  /// The ParamsInt of every message with command `cmd`, in order.
  std::vector<int> Ints(const std::string& cmd) const {
    std::vector<int> out;
    for (const BusRecord& r : records)
      if (r.cmd == cmd) out.push_back(r.paramsInt);
    return out;
  }
  int Count(const std::string& cmd) const { return static_cast<int>(Ints(cmd).size()); }
  /// Game time of the first message `cmd`, or -1.
  double TimeOf(const std::string& cmd) const {
    for (const BusRecord& r : records)
      if (r.cmd == cmd) return r.time;
    return -1.0;
  }

  std::vector<BusRecord> records;
  std::function<void(const BusRecord&)> onMessage;

 private:
  TarnFramework::Core::EventListenerDelegate Delegate() {
    return TarnFramework::Core::EventListenerDelegate::Bind<BusSpy, &BusSpy::On>(this);
  }
  NotifyType type_;
};

class TriggerTest : public Data::test::DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    engine::ComponentRegistry& r = engine::ComponentRegistry::Instance();
    engine::RegisterPhysicsComponents(r);
    engine::RegisterSplineComponents(r);
    engine::RegisterEngineRenderComponents(r);
    engine::RegisterEngineAnimationComponents(r);
    Road::RegisterRoadComponents(r);
    Moto::RegisterMotoDriveComponents(r);
    Moto::RegisterMotoControlComponents(r);
    Moto::RegisterMotoPlayerComponents(r);
    Flow::RegisterFlowComponents(r);
    RegisterRoadTriggerComponents(r);
    physics = std::make_unique<engine::PhysicsWorld>(*runtime);
    tweens = std::make_unique<engine::TweenManager>(*runtime);
  }
  void TearDown() override {
    tweens.reset();
    physics.reset();
    DataTest::TearDown();
  }

  /// Loads the motorbike table (the race manager reads the player's parameters from it).
  void LoadMotoTable() {
    std::ifstream in(std::string(RIDGELINE_ASSETS_DIR) + "/Data/Moto.json");
    std::stringstream text;
    text << in.rdbuf();
    Load<Data::MotoData<Data::MotoDataNode>>(text.str());
  }

  /// An object with a trigger box of `size` at `position`.
  engine::GameObject* Volume(const std::string& name, const Vector3& position,
                             const Vector3& size = Vector3(6.0f)) {
    engine::GameObject* go = runtime->CreateGameObject(name);
    go->transform().SetPosition(position);
    auto* box = go->AddComponent<engine::BoxCollider>();
    box->SetSize(size);
    box->SetIsTrigger(true);
    return go;
  }

  /// Adds a T to `go` with its fields set by `configure` before it wakes, as a scene would.
  template <class T>
  T* Add(engine::GameObject* go, const std::function<void(T&)>& configure = {}) {
    runtime->BeginBatch();
    T* c = go->AddComponent<T>();
    if (configure) configure(*c);
    runtime->EndBatch();
    return c;
  }

  /// A bare floating body with a unit box collider on its own object.
  engine::GameObject* Body(const std::string& name, const Vector3& position, const std::string& tag,
                           int layer) {
    engine::GameObject* go = runtime->CreateGameObject(name);
    go->transform().SetPosition(position);
    go->set_tag(tag);
    go->set_layer(layer);
    auto* rb = go->AddComponent<engine::Rigidbody>();
    rb->SetUseGravity(false);
    go->AddComponent<engine::BoxCollider>();
    return go;
  }

  /// A test motorbike floating at `position`: the player's (its root and body colliders tagged
  /// "Player") or a rival's.
  Moto::MotoUserControl* Moto(bool player, const Vector3& position) {
    engine::GameObject* go =
        engine::Resources::Instantiate(engine::Resources::LoadPrefab("Tests/Moto/Moto01"));
    EXPECT_NE(go, nullptr);
    if (go == nullptr) return nullptr;
    go->transform().SetPosition(position);
    if (player) {
      go->set_tag("Player");
      for (const char* part : {"Collider_Front", "Collider_Back", "Collider_Mid"})
        if (engine::Transform* t = go->transform().Find(part)) t->gameObject().set_tag("Player");
    }
    if (auto* rb = go->GetComponent<engine::Rigidbody>()) rb->SetUseGravity(false);
    if (player) return go->AddComponent<Moto::MotoPlayerControl>();
    return go->AddComponent<Moto::MotoAgentControl>();
  }

  /// Puts `go` at `position`, at rest, and runs 0.1 s so the physics sees it there.
  void Place(engine::GameObject& go, const Vector3& position) {
    go.transform().SetPosition(position);
    if (auto* rb = go.GetComponent<engine::Rigidbody>()) {
      rb->SetVelocity(Vector3(0.0f));
      rb->SetAngularVelocity(Vector3(0.0f));
    }
    runtime->RunSeconds(0.1);
  }
  /// Into a volume at `at` and out again far to the side.
  void PassThrough(engine::GameObject& go, const Vector3& at) {
    Place(go, at);
    Place(go, at + Vector3(200.0f, 0.0f, 0.0f));
  }

  std::unique_ptr<engine::PhysicsWorld> physics;
  std::unique_ptr<engine::TweenManager> tweens;
};

/// A drive-event trigger that counts the motorbikes it hears.
class CountingDriveEvent final : public RoadTrigger_DriveEvent {
 public:
  using RoadTrigger_DriveEvent::_OnTriggerEnterCall;
  void _OnTriggerEnterCall(engine::Collider&, Moto::MotoUserControl& c) override { controls.push_back(&c); }
  std::vector<Moto::MotoUserControl*> controls;
};

/// An agent-event trigger that counts the rivals it hears.
class CountingAgentEvent final : public RoadTrigger_AgentEvent {
 public:
  using RoadTrigger_AgentEvent::_OnTriggerEnterCall;
  void _OnTriggerEnterCall(engine::Collider&, Moto::MotoAgentControl& a) override { agents.push_back(&a); }
  std::vector<Moto::MotoAgentControl*> agents;
};

/// A base trigger that records every hook call.
class HookLog final : public RoadTrigger {
 public:
  void _OnTriggerEnterCall(engine::Collider& other) override { enters.push_back(&other); }
  void _OnTriggerStayCall(engine::Collider&) override { ++stays; }
  void _OnTriggerExitCall(engine::Collider&) override { ++exits; }
  std::vector<engine::Collider*> enters;
  int stays = 0;
  int exits = 0;
};

}  // namespace RaceGame::Trigger::test
