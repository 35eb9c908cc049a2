// The motorbike control's scene components as a race actor template authors them: registered by
// name, their tuning read from a scene document, their references found on the motorbike.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/physics/physics_components.h"
#include "engine/scene/scene_loader.h"
#include "engine/spline/spline_components.h"
#include "game/race/moto/moto_agent_control.h"
#include "game/race/moto/moto_control_components.h"
#include "game/race/moto/moto_drive_components.h"
#include "game/race/moto/moto_drive_control.h"
#include "game/race/moto/reset_queue.h"
#include "game/race/road/road_components.h"
#include "game/race/road/way_point_by_spline.h"

namespace RaceGame::Moto::test {
namespace {

// Fills the component registry, builds small scene documents in a fresh runtime and checks what
// the loader made of them. SetUp registers the types first, because a document names its
// components by type string and the loader needs to find them. The log capture is in place before
// a test builds its document, so the loader's errors can be read back. TearDown drops the capture
// before the runtime and turns console logging on again.
class ControlComponentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetConsole(false);
    engine::ComponentRegistry& registry = engine::ComponentRegistry::Instance();
    engine::RegisterPhysicsComponents(registry);
    engine::RegisterSplineComponents(registry);
    Road::RegisterRoadComponents(registry);
    RegisterMotoDriveComponents(registry);
    RegisterMotoControlComponents(registry);
    RegisterMotoControlComponents(registry);  // a second time changes nothing
    runtime = std::make_unique<engine::Runtime>();
    log = std::make_unique<engine::LogCapture>();
  }
  void TearDown() override {
    log.reset();
    runtime.reset();
    engine::Log::SetConsole(true);
  }
  std::unique_ptr<engine::Runtime> runtime;
  std::unique_ptr<engine::LogCapture> log;
};

TEST_F(ControlComponentsTest, EveryControlTypeIsRegisteredWithItsMethods) {
  const engine::ComponentRegistry& registry = engine::ComponentRegistry::Instance();
  for (const char* name : {"MotoUserControl", "MotoAgentControl", "MotoAgentVisibilityRelay", "ResetQueue"})
    EXPECT_NE(registry.Find(name), nullptr) << name;
  // The type is asserted before its methods are looked up, because the lines below dereference it.
  const engine::ComponentType* agent = registry.Find("MotoAgentControl");
  ASSERT_NE(agent, nullptr);
  for (const char* method :
       {"Begin", "ResetOnPoint", "CallReset", "ChangeWidth", "ChangeMotoBody", "BuffDestory"})
    EXPECT_NE(agent->FindMethod(method), nullptr) << method;
  // steps is a bit mask, so each bit is tested by itself. Comparing the whole value would fail as
  // soon as the type took part in one more step.
  EXPECT_NE(agent->steps & engine::kStepVisibility, 0u) << "a rival hears when it is seen";
  EXPECT_NE(agent->steps & engine::kStepPhysicsEvents, 0u) << "and when it hits something";
}

TEST_F(ControlComponentsTest, ARivalTemplateAuthorsItsTuningAndFindsItsParts) {
  // The first root carries the drive control and the road follower beside the agent control but
  // names neither as a reference, so the control has to find them on its own object. The second
  // root checks that a number written in the document reaches the queue.
  const char* text = R"({
    "format": 1,
    "objects": [
      {
        "id": "root",
        "name": "Agent",
        "components": [
          {"type": "Rigidbody"},
          {"type": "WayPointBySpline"},
          {"type": "MotoDriveControl"},
          {
            "type": "MotoAgentControl",
            "fixHor_Speed": 3.0,
            "start_distance": 12,
            "job_speed": 5,
            "speed_low_time": 7,
            "speed_max_distance2low": 15,
            "ending_speed_min": {"left": 0.2, "right": 0.6},
            "max_speed_by_distance": {"keys": [[0, 1.2], [1, 0.8]]}
          }
        ]
      },
      {"name": "Queue", "components": [{"type": "ResetQueue", "MaxCount": 4}]}
    ]
  })";
  std::vector<engine::GameObject*> roots;
  // The first captured log line becomes the failure message. The empty check matters because
  // front() on an empty list is undefined.
  ASSERT_TRUE(
      engine::SceneLoader::BuildText(text, "Tests/AgentTemplate.json", runtime->ActiveScene(), &roots))
      << (log->Lines().empty() ? "" : log->Lines().front().text);
  ASSERT_EQ(roots.size(), 2u);
  auto* agent = roots[0]->GetComponent<MotoAgentControl>();
  ASSERT_NE(agent, nullptr);
  EXPECT_FLOAT_EQ(agent->start_distance, 12.0f);
  EXPECT_FLOAT_EQ(agent->job_speed, 5.0f);
  EXPECT_FLOAT_EQ(agent->speed_low_time, 7.0f);
  EXPECT_FLOAT_EQ(agent->speed_max_distance2low, 15.0f);
  EXPECT_FLOAT_EQ(agent->ending_speed_min.left, 0.2f);
  EXPECT_FLOAT_EQ(agent->ending_speed_min.right, 0.6f);
  // At 1 the curve stands exactly on its last key, so the result is 0.8 whatever the interpolation
  // between the keys.
  EXPECT_FLOAT_EQ(agent->max_speed_by_distance.Evaluate(1.0f), 0.8f);
  EXPECT_EQ(agent->status, MotoUserStatus::Idle) << "a new motorbike waits to be placed";
  EXPECT_FALSE(agent->isPlayer);
  // The pointers are compared, not just tested for null, so a drive control found on another
  // object would fail too.
  EXPECT_EQ(agent->driveControl.Get(), roots[0]->GetComponent<MotoDriveControl>()) << "found on its object";
  EXPECT_EQ(agent->wayPointBySpline.Get(), roots[0]->GetComponent<Road::WayPointBySpline>());
  auto* queue = roots[1]->GetComponent<ResetQueue>();
  ASSERT_NE(queue, nullptr);
  // A queue nobody tunes makes 10 entries, so 4 shows that the authored MaxCount was read before
  // the entries were made.
  EXPECT_EQ(queue->EntryCount(), 4);
}

TEST_F(ControlComponentsTest, AFieldTheControlLacksIsNamedInTheError) {
  // Two letters of the field name are swapped, so the key matches no field of the control.
  const char* text = R"({
    "format": 1,
    "objects": [{"name": "Agent", "components": [{"type": "MotoAgentControl", "speed_low_tiem": 7}]}]
  })";
  // The result is not checked here, only the log: the error must carry both the wrong key and the
  // document's path, so that whoever wrote the scene can find the place.
  engine::SceneLoader::BuildText(text, "Tests/Broken.json", runtime->ActiveScene());
  EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "speed_low_tiem"));
  EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "Tests/Broken.json"));
}

}  // namespace
}  // namespace RaceGame::Moto::test
