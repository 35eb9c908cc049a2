// The committed level scenes: each has the figures a level must have, and each loads with the
// game's own loader into a race the race manager can run (road, grid, finish, camera, reset
// points), with its volumes where the figures say.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/scene_manager.h"
#include "engine/spline/road_mesh.h"
#include "engine/spline/spline_computer.h"
#include "game/flow/game_manager.h"
#include "game/levels/level_properties.h"
#include "game/levels/level_similarity.h"
#include "game/race/road/begin_queue.h"
#include "game/race/road/reset_points.h"
#include "game/race/road/road_spline_replace_data.h"
#include "game/race/road/road_width.h"
#include "game/race/trigger/road_trigger_drive_event_driver_over.h"
#include "game/race/trigger/road_trigger_ending_event.h"
#include "game/race/trigger/road_trigger_kinds.h"
#include "tests/game/flow/race_test_support.h"

namespace RaceGame::Levels {
namespace {

// What a level must show, written by hand and not taken from the scene, so that a changed scene
// fails instead of agreeing with itself.
struct LevelCase {
  const char* scene;
  int laps;
  int gridSlots;
  bool closed;
};

// Both parameterised suites run over this table. The scene is also the test name, so it must be
// unique and hold only letters, digits and underscores. More than one lap is what the load test
// takes for a boss level.
const LevelCase kLevels[] = {
    {"Level01", 1, 6, false},
    {"Level02", 1, 6, false},
    {"Level_Boss1", 3, 2, true},
};

// The figures are read from a file path, while the scene manager is given the bare scene name;
// both have to lead to the same document.
std::string ScenePath(const char* scene) {
  return std::string(RIDGELINE_ASSETS_DIR) + "/Scenes/" + scene + ".json";
}

LevelProperties Figures(const char* scene) {
  std::string error;
  std::optional<LevelProperties> p = ReadLevelProperties(ScenePath(scene), error);
  EXPECT_TRUE(p.has_value()) << error;
  // A failed reading has already been reported here, and default figures let the calling test run
  // on to its own checks.
  return p.value_or(LevelProperties{});
}

class LevelScenesTest : public ::testing::TestWithParam<LevelCase> {};

TEST_P(LevelScenesTest, HasTheFiguresOfALevel) {
  const LevelCase c = GetParam();
  const LevelProperties p = Figures(c.scene);
  EXPECT_EQ(p.laps, c.laps);
  EXPECT_EQ(p.gridSlots, c.gridSlots);
  EXPECT_EQ(p.closed, c.closed);
  // Each message becomes a failure of its own, so one run lists everything wrong with a level
  // instead of stopping at the first.
  for (const std::string& e : CheckLevelProperties(p)) ADD_FAILURE() << e;
  // What the check does not ask of a boss loop every level here still has.
  EXPECT_LE(p.maxResetGap, 150.0f);
  // This must hold for the next check to mean anything: a road with no open stretch would have no
  // uncovered one either.
  EXPECT_GT(p.openLength, 0.0f) << "somewhere a rider can leave the road";
  EXPECT_FLOAT_EQ(p.uncoveredOpenLength, 0.0f);
  EXPECT_GT(p.laneTriggers, 0);
  EXPECT_GE(p.obstaclesPerKm, 2.0f);
  EXPECT_LE(p.obstaclesPerKm, 10.0f);
  EXPECT_GT(p.props, 0);
  EXPECT_GE(p.longJumps, 1);
}

INSTANTIATE_TEST_SUITE_P(Committed, LevelScenesTest, ::testing::ValuesIn(kLevels),
                         [](const ::testing::TestParamInfo<LevelCase>& info) {
                           return std::string(info.param.scene);
                         });

TEST(LevelScenesFiguresTest, TheTwoOrdinaryLevelsAreDifferentRoads) {
  const LevelProperties a = Figures("Level01");
  const LevelProperties b = Figures("Level02");
  EXPECT_GT(std::fabs(a.roadLength - b.roadLength), 50.0f);
  // The whole lists are compared, so one jump that differs in time, or a different number of
  // jumps, is enough.
  EXPECT_NE(a.jumpAirTimes, b.jumpAirTimes);
  EXPECT_GT(CompareRoadShapes(a, b).Difference(), kNearCopyShape);
  // The boss loop joins in here, so all three pairs are held apart, not only the two open roads.
  EXPECT_TRUE(FindNearCopyPairs({a, b, Figures("Level_Boss1")}).empty());
}

// The world fixture is already a test class, so the parameter comes in through the interface
// alone; TestWithParam would bring a second test base.
class LevelSceneLoadTest : public Flow::race_test::RaceWorldTest,
                           public ::testing::WithParamInterface<LevelCase> {};

TEST_P(LevelSceneLoadTest, LoadsIntoARaceTheManagerCanRun) {
  const LevelCase c = GetParam();
  // These figures come straight from the document and serve below as the measure for the objects
  // the loader builds.
  const LevelProperties figures = Figures(c.scene);
  ASSERT_NE(engine::SceneManager::LoadScene(c.scene, engine::LoadSceneMode::Additive), nullptr);

  auto* manager = runtime->FindObjectOfType<Flow::GameManager>();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->RoundCount, c.laps);
  EXPECT_EQ(manager->IsBossLevel(), c.laps > 1);
  // This one is an assertion because the lines below reach through these references; going on with
  // a missing one would crash the test.
  ASSERT_TRUE(manager->spline && manager->splineBuild && manager->roadWidth && manager->roadReplaceData &&
              manager->resetPoints && manager->resetQueue && manager->beginQueue && manager->endingEvent &&
              manager->autoCam);
  EXPECT_NE(manager->camera, nullptr) << "the rig's camera is the main camera";

  // The road the game builds is the road the figures were read from.
  engine::SplineComputer* road = manager->spline.Get();
  // Two readings of one road are compared, the loader's spline and the figures, and they may
  // differ by a centimetre at most.
  EXPECT_NEAR(road->Length(), figures.roadLength, 0.01f);
  EXPECT_EQ(road->spline().IsClosed(), c.closed);
  auto* mesh = road->GetComponent<engine::RoadMesh>();
  ASSERT_NE(mesh, nullptr);
  EXPECT_FALSE(mesh->surfaceMeshes().empty()) << "the wheels have a surface to ride";
  EXPECT_FALSE(mesh->wallMeshes().empty());
  EXPECT_FALSE(mesh->settings.wallGaps.empty());

  // Widths, clamps and replacement stretches refer to this very road, so the race remaps nothing.
  ASSERT_FALSE(manager->roadWidth->data.empty());
  // Every width stretch must name this spline, run forward from a smaller to a larger distance and
  // leave at least 5 m of road.
  for (const Road::RoadWidthNode& n : manager->roadWidth->data) {
    EXPECT_EQ(n.spline.Get(), road);
    EXPECT_LT(n.from_dis, n.to_dis);
    EXPECT_GE(n.width, 5.0f);
  }
  EXPECT_EQ(manager->roadReplaceData->spline.Get(), road);
  // There is one replacement stretch for each jump in the figures, so adding a jump to a scene
  // also means adding its stretch.
  EXPECT_EQ(static_cast<int>(manager->roadReplaceData->data.size()),
            static_cast<int>(figures.jumpAirTimes.size()));

  EXPECT_EQ(static_cast<int>(manager->resetPoints->points.size()), figures.resetPoints);
  EXPECT_EQ(static_cast<int>(manager->beginQueue->PosNodes.size()), c.gridSlots);
  // The player's index counts from zero, so with six slots it can be 5 at most.
  EXPECT_LT(manager->beginQueue->PlayerIndex, c.gridSlots);

  // The finish is placed on the road at creation, its parking slots stood on the ground.
  auto* ending = dynamic_cast<Trigger::RoadTrigger_EndingEvent*>(manager->endingEvent.Get());
  // The manager holds the finish through a more general type; the cast shows that the object
  // really is the ending event before its own fields are read.
  ASSERT_NE(ending, nullptr);
  Trigger::RoadTrigger_DriveEvent_DriverOver* over = ending->driveOver.Get();
  ASSERT_NE(over, nullptr);
  // The finish counts three for each lap: 3 on a one-lap road and 9 on the boss loop.
  EXPECT_EQ(over->RoundCount, 3 * c.laps);
  // Each rider on the grid needs a place to park after the finish, so there may be more slots than
  // riders but not fewer.
  EXPECT_GE(static_cast<int>(over->pos.size()), c.gridSlots);
  const engine::SplineSample atFinish = road->spline().Evaluate(manager->beginQueue->EndingPos);
  EXPECT_LT(glm::distance(ending->transform().position(), atFinish.position), 0.01f);
  ASSERT_NE(over->pos[0].Get(), nullptr);
  const engine::Vector3 park = over->pos[0]->position();
  const engine::SplineSample near = road->spline().Project(park);
  // Projecting on the road's up direction measures height alone, so a slot may stand to the side
  // of the centre line but not float or sink more than 5 cm.
  EXPECT_NEAR(glm::dot(park - near.position, near.up), 0.0f, 0.05f) << "the first slot stands on the road";

  // Obstacles are static colliders; the props hang frozen until released.
  std::vector<engine::Collider*> colliders;
  runtime->FindObjectsOfType<engine::Collider>(colliders);
  int obstacles = 0;
  for (engine::Collider* col : colliders)
    if (col->gameObject().CompareTag("Obstacle")) {
      ++obstacles;
      EXPECT_FALSE(col->isTrigger());
      EXPECT_EQ(col->GetComponent<engine::Rigidbody>(), nullptr);
    }
  EXPECT_EQ(obstacles, figures.obstacles);
  std::vector<engine::Rigidbody*> bodies;
  runtime->FindObjectsOfType<engine::Rigidbody>(bodies);
  EXPECT_EQ(static_cast<int>(bodies.size()), figures.props);
  // The bodies are looked at after one tick, so a prop that lets go as soon as the world starts
  // running is caught too.
  runtime->Tick();
  for (engine::Rigidbody* b : bodies) EXPECT_TRUE(b->isKinematic()) << b->gameObject().name();

  // Every reset volume resets onto the rider's reset point.
  std::vector<Trigger::RoadTrigger_DriveEvent_ResetTrigger*> resets;
  runtime->FindObjectsOfType<Trigger::RoadTrigger_DriveEvent_ResetTrigger>(resets);
  // Comparing the counts catches a volume that is in the document but was not built by the loader.
  EXPECT_EQ(static_cast<int>(resets.size()), figures.resetTriggers);
  for (auto* r : resets) EXPECT_LT(r->distance, 0.0f);
}

/// Counts the reset volumes a falling body meets.
class ResetProbe final : public engine::Component {
 public:
  int hits = 0;
  void OnTriggerEnter(engine::Collider& other) override {
    // The body may pass other triggers as it falls, so only a collider whose object carries the
    // reset trigger adds a hit.
    if (other.GetComponent<Trigger::RoadTrigger_DriveEvent_ResetTrigger>() != nullptr) ++hits;
  }
};

TEST_P(LevelSceneLoadTest, ABodyFallingOffAnOpenEdgeMeetsAResetVolume) {
  const LevelCase c = GetParam();
  ASSERT_NE(engine::SceneManager::LoadScene(c.scene, engine::LoadSceneMode::Additive), nullptr);
  auto* manager = runtime->FindObjectOfType<Flow::GameManager>();
  ASSERT_NE(manager, nullptr);
  engine::SplineComputer* road = manager->spline.Get();
  const engine::RoadMeshSettings& mesh = road->GetComponent<engine::RoadMesh>()->settings;
  ASSERT_FALSE(mesh.wallGaps.empty());
  // Keeps each probe with its distance along the road, so a failure after the run can say where
  // the body fell.
  struct Drop {
    ResetProbe* probe;
    float at;
  };
  std::vector<Drop> drops;
  for (const engine::RoadWallGap& gap : mesh.wallGaps)
    for (float at : {gap.from + 5.0f, 0.5f * (gap.from + gap.to), gap.to - 5.0f}) {
      const engine::SplineSample s = road->spline().EvaluateAtDistance(at);
      const float side = gap.side == engine::RoadSide::Right ? 1.0f : -1.0f;
      // With a 10 m road and a 1.5 m shoulder this is 5 + 1.5 + 1 = 7.5 m from the centre line.
      const float edge = 0.5f * mesh.WidthAt(at) + mesh.shoulderWidth + 1.0f;
      // A motorbike body just past the edge where the wall is missing, on the motorbikes' layer.
      engine::GameObject* go = runtime->CreateGameObject("Faller");
      go->set_layer(Trigger::RoadTrigger::kMotoLayer);
      // The body starts 1 m above road height and, with a radius of 0.4 m, 0.6 m clear of the
      // shoulder, so it falls past the edge and does not land on it.
      go->transform().SetPosition(s.position + s.right * (side * edge) + s.up * 1.0f);
      go->AddComponent<engine::Rigidbody>();
      go->AddComponent<engine::SphereCollider>()->SetRadius(0.4f);
      drops.push_back({go->AddComponent<ResetProbe>(), at});
    }
  // And one where the walls stand: nothing is laid there to catch it.
  const engine::SplineSample start = road->spline().EvaluateAtDistance(60.0f);
  engine::GameObject* walled = runtime->CreateGameObject("Faller");
  walled->set_layer(Trigger::RoadTrigger::kMotoLayer);
  walled->transform().SetPosition(start.position -
                                  start.right * (0.5f * mesh.WidthAt(60.0f) + mesh.shoulderWidth + 1.0f));
  walled->AddComponent<engine::Rigidbody>();
  walled->AddComponent<engine::SphereCollider>()->SetRadius(0.4f);
  auto* control = walled->AddComponent<ResetProbe>();
  // All the bodies fall in the same run. Three seconds of free fall at 9.81 m/s² are about 44 m,
  // ample for reaching a volume under the road.
  runtime->RunSeconds(3.0);
  for (const Drop& d : drops) EXPECT_GT(d.probe->hits, 0) << "a body falling off at " << d.at << " m";
  EXPECT_EQ(control->hits, 0);
  // Without this check, zero hits could also mean that the control body had come to rest on
  // something.
  EXPECT_LT(walled->transform().position().y, start.position.y - 10.0f) << "it fell";
}

// Both tests of this fixture run for each level in the table, each with a world of its own.
INSTANTIATE_TEST_SUITE_P(Committed, LevelSceneLoadTest, ::testing::ValuesIn(kLevels),
                         [](const ::testing::TestParamInfo<LevelCase>& info) {
                           return std::string(info.param.scene);
                         });

}  // namespace
}  // namespace RaceGame::Levels
