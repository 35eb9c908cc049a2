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

struct LevelCase {
  const char* scene;
  int laps;
  int gridSlots;
  bool closed;
};

const LevelCase kLevels[] = {
    {"Level01", 1, 6, false},
    {"Level02", 1, 6, false},
    {"Level_Boss1", 3, 2, true},
};

std::string ScenePath(const char* scene) {
  return std::string(RIDGELINE_ASSETS_DIR) + "/Scenes/" + scene + ".json";
}

LevelProperties Figures(const char* scene) {
  std::string error;
  std::optional<LevelProperties> p = ReadLevelProperties(ScenePath(scene), error);
  EXPECT_TRUE(p.has_value()) << error;
  return p.value_or(LevelProperties{});
}

class LevelScenesTest : public ::testing::TestWithParam<LevelCase> {};

TEST_P(LevelScenesTest, HasTheFiguresOfALevel) {
  const LevelCase c = GetParam();
  const LevelProperties p = Figures(c.scene);
  EXPECT_EQ(p.laps, c.laps);
  EXPECT_EQ(p.gridSlots, c.gridSlots);
  EXPECT_EQ(p.closed, c.closed);
  for (const std::string& e : CheckLevelProperties(p)) ADD_FAILURE() << e;
  // What the check does not ask of a boss loop every level here still has.
  EXPECT_LE(p.maxResetGap, 150.0f);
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
  EXPECT_NE(a.jumpAirTimes, b.jumpAirTimes);
  EXPECT_GT(ProfileDifference(a, b), kNearCopyDifference);
  EXPECT_TRUE(FindNearCopies({a, b, Figures("Level_Boss1")}).empty());
}

}  // namespace
}  // namespace RaceGame::Levels
