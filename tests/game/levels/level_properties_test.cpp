// The level figures read from scene documents: small hand-written scenes whose figures are known,
// so each measure is seen to count what it says.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/levels/level_properties.h"

namespace RaceGame::Levels {
namespace {

using Json = nlohmann::json;

/// Control points of a straight road along +z, `length` metres, a point every 10 m.
Json Straight(float length, float height = 0.0f) {
  Json points = Json::array();
  // Both ends get a point: 1000 m gives 101 points, at 0, 10 and so on up to 1000. A length that
  // is no multiple of 10 stops at the multiple below, so 205 would end at 200.
  for (float z = 0.0f; z <= length + 1e-3f; z += 10.0f) points.push_back({{"position", {0.0, height, z}}});
  return points;
}

/// A straight, then an arc of `degrees` to the right with `radius`, then a straight.
Json WithArc(float radius, float degrees) {
  // The straight ends at (0, 0, 200), which is where the arc begins. The arc loop starts at k = 1,
  // so that point is not laid twice.
  Json points = Straight(200.0f);
  const float a = degrees * 3.14159265f / 180.0f;
  // Rounding up keeps the arc between two points at 5 m or less: 60 m through 90 degrees is 94.2
  // m, so 19 steps of about 4.96 m.
  const int n = static_cast<int>(std::ceil(radius * a / 5.0f));
  for (int k = 1; k <= n; ++k) {
    const float t = a * static_cast<float>(k) / static_cast<float>(n);
    // The centre of the arc is at x = radius, z = 200. At t = 0 this gives the end of the
    // straight, and x grows from there, which makes the bend a right-hander.
    points.push_back({{"position", {radius * (1.0f - std::cos(t)), 0.0, 200.0f + radius * std::sin(t)}}});
  }
  const float ex = radius * (1.0f - std::cos(a)), ez = 200.0f + radius * std::sin(a);
  // The heading after the arc is (sin a, cos a), so the 200 m run-out leaves along the tangent and
  // adds no kink that could count as another curve.
  for (int k = 1; k <= 20; ++k)
    points.push_back({{"position", {ex + 10.0f * k * std::sin(a), 0.0, ez + 10.0f * k * std::cos(a)}}});
  return points;
}

Json Scene(const Json& points, const Json& extraRoadComponents = Json::array(),
           const Json& objects = Json::array()) {
  // The road is the first object and its spline the first component. Extra components join the
  // same object, so a mesh or reset points belong to this road.
  Json road = {{"name", "Road"},
               {"components", Json::array({{{"type", "SplineComputer"}, {"points", points}}})}};
  for (const Json& c : extraRoadComponents) road["components"].push_back(c);
  Json all = Json::array({road});
  for (const Json& o : objects) all.push_back(o);
  return {{"format", 1}, {"objects", all}};
}

LevelProperties Compute(const Json& scene) {
  std::string error;
  // The path has a folder and an extension so that the scene name taken from it, "Made", can be
  // checked.
  std::optional<LevelProperties> p = ComputeLevelProperties(scene, "Tests/Made.json", error);
  EXPECT_TRUE(p.has_value()) << error;
  // The expectation above does not stop the test, so a failed reading hands back default figures
  // instead of reading an empty optional.
  return p.value_or(LevelProperties{});
}

Json Box(const std::string& type, const Json& position, const Json& size,
         const Json& fields = Json::object()) {
  Json trigger = {{"type", type}};
  // The extra fields go onto the trigger component, not onto the collider that gives the volume
  // its size.
  for (auto it = fields.begin(); it != fields.end(); ++it) trigger[it.key()] = it.value();
  return {
      {"name", type},
      {"position", position},
      {"components", Json::array({trigger, {{"type", "BoxCollider"}, {"isTrigger", true}, {"size", size}}})}};
}

TEST(LevelPropertiesTest, AStraightRoadHasItsLengthAndNothingElse) {
  // The road lies at height 5, not 0, so a height range of zero shows that the range is a
  // difference between heights and not a height.
  const LevelProperties p = Compute(Scene(Straight(1000.0f, 5.0f)));
  EXPECT_EQ(p.scene, "Made");
  EXPECT_NEAR(p.roadLength, 1000.0f, 0.01f);
  EXPECT_NEAR(p.raceLength, 1000.0f, 0.01f);
  EXPECT_EQ(p.tightCurves, 0);
  EXPECT_FLOAT_EQ(p.HeightRange(), 0.0f);
  EXPECT_TRUE(p.jumpAirTimes.empty());
  EXPECT_EQ(p.obstacles, 0);
  EXPECT_FALSE(p.closed);
  EXPECT_EQ(p.laps, 1);
}

// One bend between two straights, with the number of tight curves it should give.
struct CurveCase {
  float radius;
  float degrees;
  int tight;
};

class LevelCurveTest : public ::testing::TestWithParam<CurveCase> {};

TEST_P(LevelCurveTest, CountsCurvesTighterThanTheLimit) {
  const CurveCase c = GetParam();
  const LevelProperties p = Compute(Scene(WithArc(c.radius, c.degrees)));
  EXPECT_EQ(p.tightCurves, c.tight) << "radius " << c.radius;
  // The smallest radius is measured from the points, so it may be off by a tenth: 162 to 198 m for
  // the 180 m bend.
  EXPECT_NEAR(p.minRadius, c.radius, 0.1f * c.radius);
}

// Bends of 60 and 120 m count as tight and those of 180 and 400 m do not, so the limit must stay
// between 120 and 180 m for these cases to hold.
INSTANTIATE_TEST_SUITE_P(Radii, LevelCurveTest,
                         ::testing::Values(CurveCase{60.0f, 90.0f, 1}, CurveCase{120.0f, 45.0f, 1},
                                           CurveCase{180.0f, 90.0f, 0}, CurveCase{400.0f, 60.0f, 0}));

TEST(LevelPropertiesTest, ObstaclesAreTaggedStaticColliders) {
  // Every thing has a collider, so only the tag and the rigid body decide how it is counted.
  auto thing = [](const char* tag, bool body) {
    Json components = Json::array({{{"type", "BoxCollider"}}});
    if (body) components.push_back({{"type", "Rigidbody"}});
    return Json{{"name", "Thing"}, {"tag", tag}, {"components", components}};
  };
  // The things are children of a group, so the count has to go down the hierarchy and not stop at
  // the top objects.
  const Json group = {{"name", "Obstacles"},
                      {"children", Json::array({thing("Obstacle", false), thing("Obstacle", false),
                                                thing("Obstacle", true), thing("Untagged", false)})}};
  const LevelProperties p = Compute(Scene(Straight(1000.0f), Json::array(), Json::array({group})));
  EXPECT_EQ(p.obstacles, 2) << "a rigid body makes a prop, another tag makes scenery";
  EXPECT_NEAR(p.obstaclesPerKm, 2.0f, 0.01f);
  EXPECT_EQ(p.props, 1);
}

TEST(LevelPropertiesTest, TheLongestStretchWithoutAResetPointCountsTheEnds) {
  // The points stand at 100, 400 and 500 m, which leaves stretches of 100, 300, 100 and 500 m.
  const Json points = {{"type", "ResetPoints"},
                       {"points", Json::array({{{"percent", 0.1}}, {{"percent", 0.4}}, {{"percent", 0.5}}})}};
  LevelProperties p = Compute(Scene(Straight(1000.0f), Json::array({points})));
  EXPECT_EQ(p.resetPoints, 3);
  EXPECT_NEAR(p.maxResetGap, 500.0f, 0.5f) << "from the last point to the end of the road";

  // With the finish at 0.6 of the road the last stretch is 100 m; the longest is then 300.
  const Json grid = {{"name", "Grid"},
                     {"components", Json::array({{{"type", "BeginQueue"}, {"EndingPos", 0.6}}})}};
  p = Compute(Scene(Straight(1000.0f), Json::array({points}), Json::array({grid})));
  EXPECT_NEAR(p.maxResetGap, 300.0f, 0.5f);
}

TEST(LevelPropertiesTest, AnOpenStretchIsCoveredOnlyWhereAResetVolumeLiesBelowIt) {
  // The left wall is missing from 400 to 500 m, so 100 m of the road are open.
  const Json mesh = {{"type", "RoadMesh"},
                     {"width", 10},
                     {"wallGaps", Json::array({{{"from", 400}, {"to", 500}, {"side", "Left"}}})}};
  LevelProperties p = Compute(Scene(Straight(1000.0f), Json::array({mesh})));
  EXPECT_NEAR(p.openLength, 100.0f, 2.1f);
  EXPECT_NEAR(p.uncoveredOpenLength, p.openLength, 0.01f);

  // A volume under the first half of the gap only.
  const Json half = Box("RoadTrigger_DriveEvent_ResetTrigger", {0, -13, 425}, {100, 20, 52});
  // The box reaches from z = 399 to 451, which leaves about 49 m of the gap without a volume below
  // it.
  p = Compute(Scene(Straight(1000.0f), Json::array({mesh}), Json::array({half})));
  EXPECT_NEAR(p.uncoveredOpenLength, 50.0f, 4.1f);
  // The top of the box is at y = -3, under the road at 0, so it does not count as lying on the
  // road.
  EXPECT_EQ(p.resetTriggersOnRoad, 0);

  // With a depth of 104 m this box spans 398 to 502 and covers the gap with 2 m to spare at each
  // end.
  const Json whole = Box("RoadTrigger_DriveEvent_ResetTrigger", {0, -13, 450}, {100, 20, 104});
  p = Compute(Scene(Straight(1000.0f), Json::array({mesh}), Json::array({whole})));
  EXPECT_FLOAT_EQ(p.uncoveredOpenLength, 0.0f);
  EXPECT_TRUE(CheckLevelProperties(p).size() > 0) << "a 1 km road is no level";
}

TEST(LevelPropertiesTest, AResetVolumeAcrossTheRoadIsReported) {
  // The box is centred on the road surface and reaches from y = -2 to 2, so a rider passing z =
  // 295 to 305 would be inside it.
  const Json onRoad = Box("RoadTrigger_DriveEvent_ResetTrigger", {0, 0, 300}, {20, 4, 10});
  const LevelProperties p = Compute(Scene(Straight(1000.0f), Json::array(), Json::array({onRoad})));
  EXPECT_GT(p.resetTriggersOnRoad, 0);
  bool named = false;
  // A 1 km road fails other checks as well, so the message is searched for among all of them.
  for (const std::string& e : CheckLevelProperties(p))
    named = named || e.find("inside a reset volume") != std::string::npos;
  EXPECT_TRUE(named);
}

TEST(LevelPropertiesTest, AJumpIsTimedFromItsGravityVolumes) {
  // A level road that drops 10 m over 60 m after a lip at 300 m.
  Json points = Json::array();
  for (float z = 0.0f; z <= 800.0f; z += 5.0f) {
    float y = 0.0f;
    // The half cosine is level at both ends: 0 at the lip, -5 at 330 m and -10 at 360 m, where it
    // meets the lower road.
    if (z > 300.0f) y = z < 360.0f ? -5.0f * (1.0f - std::cos(3.14159265f * (z - 300.0f) / 60.0f)) : -10.0f;
    points.push_back({{"position", {0.0, y, z}}});
  }
  // Gravity goes off between 297.25 and 298.75 m, just before the lip.
  const Json off = Box("RoadTrigger_DriveEvent_ChangeGravity", {0, 0, 298}, {10, 6, 1.5},
                       {{"isSimulationGravity", false}});
  // Gravity returns from 306.5 m. The box is 40 m high, so a rider flying straight on from the lip
  // still passes through it.
  const Json on =
      Box("RoadTrigger_DriveEvent_ChangeGravity", {0, 0, 308}, {10, 40, 3}, {{"isSimulationGravity", true}});
  LevelProperties p = Compute(Scene(points, Json::array(), Json::array({off, on})));
  ASSERT_EQ(p.jumpAirTimes.size(), 1u);
  // Straight for 8 m past the lip, then a fall of about 10 m: well over a second at 25 m/s.
  EXPECT_GT(p.jumpAirTimes[0], 1.0f);
  // At 25 m/s the 8 m take 0.32 s and a 10 m free fall at 9.81 m/s² about 1.43 s, so the time is
  // at most about 1.75 s.
  EXPECT_LT(p.jumpAirTimes[0], 3.0f);
  EXPECT_EQ(p.longJumps, 1);
  EXPECT_EQ(p.gravityTriggers, 2);

  // The same volumes on a level road: the motorbike never leaves it.
  p = Compute(Scene(Straight(800.0f), Json::array(), Json::array({off, on})));
  // The pair of volumes is still listed as a jump, with an air time of zero. Only the count of
  // long jumps leaves it out.
  ASSERT_EQ(p.jumpAirTimes.size(), 1u);
  EXPECT_FLOAT_EQ(p.jumpAirTimes[0], 0.0f);
  EXPECT_EQ(p.longJumps, 0);
}

TEST(LevelPropertiesTest, WidthsComeFromTheRoadMesh) {
  const Json mesh = {{"type", "RoadMesh"},
                     {"width", 12},
                     {"widths", Json::array({{{"from", 100}, {"to", 300}, {"width", 7}},
                                             {{"from", 500}, {"to", 600}, {"width", 15}}})}};
  const LevelProperties p = Compute(Scene(Straight(1000.0f), Json::array({mesh})));
  EXPECT_FLOAT_EQ(p.minWidth, 7.0f);
  EXPECT_FLOAT_EQ(p.maxWidth, 15.0f);
  // Only the 7 m stretch from 100 to 300 m is narrow; the 12 m default and the 15 m stretch add
  // nothing.
  EXPECT_NEAR(p.narrowLength, 200.0f, 1.0f);
}

TEST(LevelPropertiesTest, ADocumentWithoutARoadIsAnError) {
  std::string error;
  // Each failure below must name its own document. The error string is reused, and since the names
  // differ, an old message cannot satisfy a later check.
  EXPECT_FALSE(
      ComputeLevelProperties(Json{{"format", 1}, {"objects", Json::array()}}, "Scenes/Empty.json", error));
  EXPECT_NE(error.find("Scenes/Empty.json"), std::string::npos) << error;
  Json points = Straight(100.0f);
  // Text in a number's place must come back as a failed reading with a message, not as an
  // exception from the JSON library.
  points[3]["roll"] = "steep";
  EXPECT_FALSE(ComputeLevelProperties(Scene(points), "Scenes/Odd.json", error));
  EXPECT_NE(error.find("Scenes/Odd.json"), std::string::npos) << error;
  EXPECT_FALSE(ReadLevelProperties("/nonexistent/Level99.json", error));
  EXPECT_NE(error.find("Level99.json"), std::string::npos) << error;
}

TEST(LevelPropertiesTest, TheTableHasARowPerLevel) {
  LevelProperties a = Compute(Scene(Straight(1000.0f)));
  a.scene = "LevelA";
  LevelProperties b = a;
  b.scene = "LevelB";
  b.jumpAirTimes = {0.75f, 1.5f};
  const std::string table = LevelPropertiesTable({a, b});
  // One line for the header and one for each of the two levels.
  EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 3);
  EXPECT_NE(table.find("LevelA"), std::string::npos);
  EXPECT_NE(table.find("0.75,1.50"), std::string::npos);
}

}  // namespace
}  // namespace RaceGame::Levels
