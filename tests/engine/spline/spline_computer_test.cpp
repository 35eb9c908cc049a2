// The road's spline component: built from its scene fields, rebuilt on demand, and bad control
// points reported with the object they belong to.
#include "engine/spline/spline_computer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/scene/scene_loader.h"
#include "tests/engine/spline/spline_component_support.h"
#include "tests/engine/spline/test_roads.h"

namespace spline_test {
namespace {

using engine::SplineComputer;
using engine::SplinePoint;
using engine::SplineUpMode;
using engine::Vector3;

// Checks that a SplineComputer turns its public fields into a built road, and when it does so.
// Roads come from scene text or from fields filled inside a runtime batch, and the tests read back
// geometry, the revision count and the error lines captured by the shared fixture. Fields belong
// before EndBatch, where the road wakes; later edits show only after Rebuild or SetPoints.
class SplineComputerTest : public SplineComponentTest {};

TEST_F(SplineComputerTest, BuildsFromSceneFields) {
  const char* text = R"({"format": 1, "objects": [
    {"name": "Road", "components": [
      {"type": "SplineComputer",
       "points": [{"position": [0, 0, 0], "roll": 0},
                  {"position": [0, 0, 100], "roll": 10},
                  {"position": [60, 5, 160], "roll": -5}],
       "closed": false, "upMode": "Minimising", "tableSpacing": 0.25}]}]})";
  std::vector<engine::GameObject*> roots;
  // The root object is indexed below, so a failed load has to stop the test here; the captured
  // errors are printed to show why.
  ASSERT_TRUE(engine::SceneLoader::BuildText(text, "Road.json", nullptr, &roots))
      << testing::PrintToString(Errors());
  ASSERT_EQ(roots.size(), 1u);
  const SplineComputer* road = roots[0]->GetComponent<SplineComputer>();
  ASSERT_NE(road, nullptr);
  EXPECT_TRUE(Errors().empty());

  // The component's road is the one its settings describe.
  engine::SplineSettings expected;
  // These values repeat the JSON above and must change together with it, or the comparison fails
  // for no fault of the component.
  expected.points = {{Vector3(0, 0, 0), 0.0f}, {Vector3(0, 0, 100), 10.0f}, {Vector3(60, 5, 160), -5.0f}};
  expected.upMode = SplineUpMode::Minimising;
  expected.tableSpacing = 0.25f;
  // Built straight from settings, without loader or component, so a mismatch points at how the
  // fields were carried over.
  const engine::Spline reference(expected);
  const engine::Spline& built = road->spline();
  ASSERT_EQ(built.PointCount(), 3);
  EXPECT_EQ(built.Point(1).roll, 10.0f);
  EXPECT_FALSE(built.IsClosed());
  EXPECT_EQ(built.UpMode(), SplineUpMode::Minimising);
  EXPECT_FLOAT_EQ(built.Length(), reference.Length());
  // The up vectors bring roll and up mode into the comparison, which a matching length alone does
  // not show.
  for (float f : {0.2f, 0.5f, 0.9f}) {
    EXPECT_LE(glm::distance(built.Evaluate(f).up, reference.Evaluate(f).up), 1e-6f) << f;
  }
}

struct BadRoadCase {
  const char* name;
  std::vector<SplinePoint> points;
  bool closed;
  float tableSpacing;
  const char* problem;  // what the logged line says
  // NaNPosition drops from three points to two and OnePlace merges two into one, while
  // InfiniteRoll keeps all three.
  int soundPoints;      // points the road is still built from
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it a
// failure would show the struct's raw bytes.
void PrintTo(const BadRoadCase& c, std::ostream* os) {
  *os << c.name;
}

class SplineComputerBadRoad : public SplineComputerTest, public ::testing::WithParamInterface<BadRoadCase> {};

TEST_P(SplineComputerBadRoad, LogsTheProblemWithTheObjectAndBuildsFromTheSoundPoints) {
  const BadRoadCase& c = GetParam();
  const std::string objectName = std::string("Road_") + c.name;
  engine::GameObject* go = runtime->CreateGameObject(objectName);
  // MakeRoad has no tableSpacing argument, so the batch is written out here; all three fields must
  // be set before EndBatch wakes the road.
  runtime->BeginBatch();
  auto* road = go->AddComponent<SplineComputer>();
  for (const SplinePoint& p : c.points) road->points.push_back({p.position, p.roll});
  road->closed = c.closed;
  road->tableSpacing = c.tableSpacing;
  runtime->EndBatch();

  // A copy taken before the Rebuild below, so the line expected from the wake is counted alone.
  const std::vector<std::string> errors = Errors();
  ASSERT_EQ(errors.size(), 1u) << "one line when the road wakes";
  // The quotes make the whole object name match, not just part of a longer one.
  EXPECT_NE(errors[0].find("'" + objectName + "'"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find(c.problem), std::string::npos) << errors[0];
  EXPECT_EQ(road->spline().PointCount(), c.soundPoints);
  // False means a problem was found, not that there is no road: the spline read above was still
  // built from the sound points.
  EXPECT_FALSE(road->Rebuild()) << "a rebuild reports the same problem";
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Each row has one fault. Point numbers in the messages count from zero, so "point 1" is the
// middle of three. LoopOfTwo has enough points for an open road and fails only because it is
// closed. The lambda names the tests after their rows, so row names must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplineComputerBadRoad,
    ::testing::Values(
        BadRoadCase{"NaNPosition",
                    {{Vector3(0, 0, 0), 0}, {Vector3(kNaN, 0, 50), 0}, {Vector3(0, 0, 100), 0}},
                    false,
                    0.5f,
                    "point 1: position is not finite",
                    2},
        BadRoadCase{"InfiniteRoll",
                    {{Vector3(0, 0, 0), 0}, {Vector3(0, 0, 50), 0}, {Vector3(0, 0, 100), kInf}},
                    false,
                    0.5f,
                    "point 2: roll is not finite",
                    3},
        BadRoadCase{"OnePlace",
                    {{Vector3(5, 0, 5), 0}, {Vector3(5, 0, 5), 0}},
                    false,
                    0.5f,
                    "two distinct points",
                    1},
        BadRoadCase{
            "LoopOfTwo", {{Vector3(0, 0, 0), 0}, {Vector3(0, 0, 50), 0}}, true, 0.5f, "closed road", 2},
        BadRoadCase{"NoSpacing", StraightPoints(100.0f), false, 0.0f, "tableSpacing", 2}),
    [](const ::testing::TestParamInfo<BadRoadCase>& info) { return std::string(info.param.name); });

TEST_F(SplineComputerTest, RebuildTakesChangedFieldsAndCountsRevisions) {
  SplineComputer* road = MakeRoad(*runtime, "Road", StraightPoints(100.0f), false);
  const std::uint32_t first = road->revision();
  EXPECT_NEAR(road->Length(), 100.0f, 1e-3f);

  // Moves the end from z = 100 to z = 250, yet Length() still answers from the spline built
  // earlier.
  road->points.push_back({Vector3(0, 0, 250), 0.0f});
  EXPECT_NEAR(road->Length(), 100.0f, 1e-3f) << "a field change waits for Rebuild";
  EXPECT_TRUE(road->Rebuild());
  EXPECT_NEAR(road->Length(), 250.0f, 1e-3f);
  // Only growth is required, so the test does not depend on how far one rebuild advances the
  // count.
  EXPECT_GT(road->revision(), first);

  // SetPoints rebuilds by itself; no Rebuild call follows before the new shape is read.
  EXPECT_TRUE(road->SetPoints(CirclePoints(100.0f, 12), true));
  EXPECT_TRUE(road->spline().IsClosed());
  // The circumference is about 628.3 m; the one-metre tolerance allows for a curve through 12
  // points only approximating the circle.
  EXPECT_NEAR(road->Length(), 2.0f * kPi * 100.0f, 1.0f);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(SplineComputerTest, AskedBeforeItWakesTheRoadIsBuiltOnceFromTheFields) {
  engine::GameObject* go = runtime->CreateGameObject("Road");
  runtime->BeginBatch();
  auto* road = go->AddComponent<SplineComputer>();
  road->points = {{Vector3(0, 0, 0), 0.0f}, {Vector3(0, 0, 40), 0.0f}};
  // Another component of the same load reads the road before this one has woken.
  EXPECT_NEAR(road->Length(), 40.0f, 1e-3f);
  // Read after Length() has forced the build, so any further build during EndBatch would show as a
  // changed revision.
  const std::uint32_t revision = road->revision();
  runtime->EndBatch();
  EXPECT_EQ(road->revision(), revision) << "waking does not build it again";
}

}  // namespace
}  // namespace spline_test
