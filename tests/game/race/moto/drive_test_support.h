#pragma once
// Set-up of the drive model's scenario tests: a fresh runtime with its physics world per test, the
// test road loaded from its scene, motorbikes instantiated from their prefabs and driven through
// their inputs once per physics step, as the motorbike control drives them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/physics/physics_components.h"
#include "engine/physics/physics_world.h"
#include "engine/render/render_components.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/scene_manager.h"
#include "engine/spline/spline_components.h"
#include "engine/spline/spline_computer.h"
#include "game/race/moto/moto_drive_components.h"
#include "game/race/road/reset_points.h"
#include "game/race/road/road_components.h"
#include "game/race/road/road_spline_replace_data.h"
#include "game/race/road/road_width.h"
#include "tests/game/race/moto/drive_rider.h"

namespace RaceGame::Moto::test {

/// One motorbike as the race tunes it: the table's handling, top speed and acceleration.
struct MotoRow {
  const char* name;
  float handling;
  float maxSpeed;
  float acc;
};
/// The seven motorbikes at upgrade level 0 (the game's motorbike table).
inline constexpr MotoRow kMotos[] = {
    {"Moto01", 0.45f, 120.0f, 4000.0f},
    {"Moto02", 0.45f, 135.0f, 4000.0f},
    {"Moto03", 0.45f, 150.0f, 4000.0f},
    {"Moto04", 0.45f, 165.0f, 4000.0f},
    {"Moto05", 0.45f, 180.0f, 4000.0f},
    {"Moto06", 0.45f, 195.0f, 4000.0f},
    {"Moto_Technology01", 0.45f, 215.0f, 4000.0f},
};
/// The same motorbikes fully upgraded.
inline constexpr MotoRow kMotosUpgraded[] = {
    {"Moto01", 0.05f, 150.0f, 5000.0f},
    {"Moto02", 0.05f, 170.0f, 5000.0f},
    {"Moto03", 0.05f, 190.0f, 5000.0f},
    {"Moto04", 0.05f, 210.0f, 5000.0f},
    {"Moto05", 0.05f, 230.0f, 5000.0f},
    {"Moto06", 0.05f, 250.0f, 5000.0f},
    {"Moto_Technology01", 0.05f, 280.0f, 5000.0f},
};

/// Where things are on the test road (assets/Scenes/Tests/TestRoad.json), metres along it.
namespace road_layout {
inline constexpr float kFirstBendFrom = 400.0f;  ///< a right bend, a left one and a gentle right one
inline constexpr float kBendsTo = 1170.0f;
inline constexpr float kNarrowFrom = 1000.0f;  ///< the allowed width is 10 m from here...
inline constexpr float kNarrowTo = 1450.0f;    ///< ...to here (12 m elsewhere)
inline constexpr float kCrestFrom = 1100.0f;   ///< a 5 m crest over 300 m
inline constexpr float kCrestTo = 1400.0f;
inline constexpr float kKickerFrom = 1500.0f;  ///< the kicker rises 3 m to the lip...
inline constexpr float kLip = 1564.0f;
inline constexpr float kLandingTo = 1720.0f;  ///< ...and the landing slope falls 11 m to here
}  // namespace road_layout

/// Inputs of one physics step.
struct StepInput {
  float h = 0.0f;  ///< sideways input, -1..1
  float v = 0.0f;  ///< throttle
};

/// Runs every rider's drive step in the fixed update, with inputs from `input`.
class RiderStepper final : public engine::Component {
 public:
  std::vector<DriveRider*> riders;
  /// Inputs of rider i at physics step `step` (0 on the first step).
  std::function<StepInput(std::size_t i, int step)> input;
  /// Called after every drive step, before the physics step.
  std::function<void(int step)> observe;
  int step = 0;

  void FixedUpdate() override {
    for (std::size_t i = 0; i < riders.size(); ++i) {
      const StepInput in = input ? input(i, step) : StepInput{};
      riders[i]->DriveLogic(in.h, in.v);
    }
    if (observe) observe(step);
    ++step;
  }
};

class DriveTest : public ::testing::Test {
 public:
  void SetUp() override {
    engine::Log::SetConsole(false);
    engine::ComponentRegistry& registry = engine::ComponentRegistry::Instance();
    engine::RegisterPhysicsComponents(registry);
    engine::RegisterSplineComponents(registry);
    engine::RegisterEngineRenderComponents(registry);
    Road::RegisterRoadComponents(registry);
    RegisterMotoDriveComponents(registry);
    engine::RuntimeSettings settings;
    settings.fixedDeltaTime = 0.02f;
    runtime = std::make_unique<engine::Runtime>(std::move(settings));
    physics = std::make_unique<engine::PhysicsWorld>(*runtime);
    log = std::make_unique<engine::LogCapture>();
  }
  void TearDown() override {
    riders.clear();
    log.reset();
    physics.reset();
    runtime.reset();
    engine::Log::SetConsole(true);
  }

  /// Loads the test road and finds its parts.
  void LoadRoad() {
    ASSERT_NE(engine::SceneManager::LoadScene("Tests/TestRoad"), nullptr) << "the test road loads";
    road = runtime->FindObjectOfType<engine::SplineComputer>();
    width = runtime->FindObjectOfType<Road::RoadWidth>();
    replace = runtime->FindObjectOfType<Road::RoadSplineReplaceData>();
    resets = runtime->FindObjectOfType<Road::ResetPoints>();
    ASSERT_NE(road, nullptr);
    ASSERT_GT(road->Length(), 0.0f);
  }

  /// A straight, level 1 km road along +Z with no mesh: its ground is one box, 40 m wide, tagged
  /// `groundTag`. With `patchTag` a second, 5 cm higher box 0.6 m long lies across the road at
  /// distance `patchAt` (so a wheel standing there touches it instead).
  void LoadFlatGround(const std::string& groundTag, const std::string& patchTag = "", float patchAt = 0.0f) {
    std::string text = R"({"format": 1, "objects": [
      {"name": "Road", "components": [{"type": "SplineComputer", "points": [
        {"position": [0, 0, 0]}, {"position": [0, 0, 1000]}]}]},
      {"name": "Ground", "tag": ")" +
                       groundTag + R"(", "position": [0, -0.5, 500],
       "components": [{"type": "BoxCollider", "size": [40, 1, 1000]}]})";
    if (!patchTag.empty())
      text += R"(, {"name": "Patch", "tag": ")" + patchTag + R"(", "position": [0, -0.45, )" +
              std::to_string(patchAt) +
              R"(], "components": [{"type": "BoxCollider", "size": [40, 1, 0.6]}]})";
    text += "]}";
    ASSERT_TRUE(engine::SceneLoader::BuildText(text, "flat.json", runtime->ActiveScene()));
    road = runtime->FindObjectOfType<engine::SplineComputer>();
    ASSERT_NE(road, nullptr);
  }

  /// A motorbike of the table row `row` from its prefab, placed at `distance` and `hor`.
  DriveRider* Spawn(const MotoRow& row, float distance, float hor = 0.0f) {
    engine::PrefabHandle prefab = engine::Resources::LoadPrefab(std::string("Tests/Moto/") + row.name);
    EXPECT_NE(prefab, nullptr) << row.name;
    if (prefab == nullptr) return nullptr;
    engine::GameObject* go = engine::Resources::Instantiate(prefab);
    EXPECT_NE(go, nullptr) << row.name;
    if (go == nullptr) return nullptr;
    runtime->Tick();  // the follower starts (its marker, progress 0) before it is placed
    auto* drive = go->GetComponent<MotoDriveControl>();
    EXPECT_NE(drive, nullptr) << row.name;
    if (drive == nullptr) return nullptr;
    riders.push_back(std::make_unique<DriveRider>(*drive, *road, width, row.handling, row.maxSpeed, row.acc));
    DriveRider* rider = riders.back().get();
    rider->Place(distance, hor);
    return rider;
  }

  /// The stepper that drives the riders (made on first use).
  RiderStepper& Stepper() {
    if (stepper == nullptr) {
      stepper = runtime->CreateGameObject("Stepper")->AddComponent<RiderStepper>();
      for (const auto& r : riders) stepper->riders.push_back(r.get());
    }
    return *stepper;
  }

  /// Runs physics steps until `steps` more have run.
  void RunSteps(int steps) {
    RiderStepper& s = Stepper();
    const int until = s.step + steps;
    while (s.step < until) runtime->Tick();
  }

  std::vector<std::string> Errors() const { return log->Of(engine::LogLevel::Error); }

  std::unique_ptr<engine::Runtime> runtime;
  std::unique_ptr<engine::PhysicsWorld> physics;
  std::unique_ptr<engine::LogCapture> log;
  engine::SplineComputer* road = nullptr;
  Road::RoadWidth* width = nullptr;
  Road::RoadSplineReplaceData* replace = nullptr;
  Road::ResetPoints* resets = nullptr;
  std::vector<std::unique_ptr<DriveRider>> riders;
  RiderStepper* stepper = nullptr;
};

}  // namespace RaceGame::Moto::test
