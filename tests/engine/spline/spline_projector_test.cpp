// The spline projector component: nearest point within a window of the road, the road named by a
// scene reference, and what it answers with no road.
#include "engine/spline/spline_projector.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/scene/scene_loader.h"
#include "tests/engine/spline/spline_component_support.h"
#include "tests/engine/spline/test_roads.h"

namespace spline_test {
namespace {

using engine::SplineComputer;
using engine::SplineProjector;
using engine::SplineSample;
using engine::Vector3;

// Checks that SplineProjector finds the nearest point of its road within a window of fractions. A
// table of cases places a point beside an open or closed road and compares the answer with the
// expected fraction. Two further tests cover a projector whose road is absent or destroyed, and
// one whose road is named by a scene reference. Project fills the caller's sample and returns true
// only when there is a road to answer from.
struct WindowCase {
  const char* name;
  bool closed;   // the 1000 m straight, or a 1000 m loop
  float target;  // fraction of the road the point stands beside
  float from;
  float to;
  float expected;  // fraction of the answer
};

void PrintTo(const WindowCase& c, std::ostream* os) {
  *os << c.name;
}

// The TEST_F tests below share this fixture but run once, outside the table, so they must not call
// GetParam().
class SplineProjectorWindow : public SplineComponentTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(SplineProjectorWindow, AnswersTheNearestPointInsideTheWindow) {
  const WindowCase& c = GetParam();
  // A radius of 1000 / 2π, about 159.15 m, gives the loop the same 1000 m as the straight, so a
  // fraction of 0.02 is 20 m on either.
  SplineComputer* road = c.closed ? MakeRoad(*runtime, "Road", CirclePoints(1000.0f / (2.0f * kPi), 24), true)
                                  : MakeRoad(*runtime, "Road", StraightPoints(1000.0f), false);
  engine::GameObject* go = runtime->CreateGameObject("Bike");
  auto* projector = go->AddComponent<SplineProjector>();
  projector->SetSpline(road);

  // Three metres to the side of the road at the target fraction.
  const SplineSample at = road->spline().Evaluate(c.target);
  // Offsetting along the sample's right vector keeps the target as the nearest point of the whole
  // road, so only the window can move the answer.
  const Vector3 point = at.position + at.right * 3.0f;
  SplineSample out;
  ASSERT_TRUE(projector->Project(point, c.from, c.to, out));
  // On 1000 m of road 2e-4 is 0.2 m, the same slack the position check allows.
  EXPECT_NEAR(out.fraction, c.expected, 2e-4f);
  EXPECT_LE(glm::distance(out.position, road->spline().Evaluate(c.expected).position), 0.2f);
}

// A point at 0.8 with window 0.4 to 0.6 answers 0.6, the nearer end. On a loop, 0.9 to 0.1 runs
// through the start and so contains 0.02. With 0.8 to 0.95 the point at 0.02 lies 0.07 past the
// end but 0.22 from the beginning, so 0.95 answers.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplineProjectorWindow,
    ::testing::Values(WindowCase{"InsideWindow", false, 0.5f, 0.4f, 0.6f, 0.5f},
                      WindowCase{"BeyondWindowEnd", false, 0.8f, 0.4f, 0.6f, 0.6f},
                      WindowCase{"BeforeWindowStart", false, 0.1f, 0.4f, 0.6f, 0.4f},
                      WindowCase{"WholeRoad", false, 0.8f, 0.0f, 1.0f, 0.8f},
                      WindowCase{"LoopAcrossTheStart", true, 0.02f, 0.9f, 0.1f, 0.02f},
                      WindowCase{"LoopWindowShortOfTheStart", true, 0.02f, 0.8f, 0.95f, 0.95f}),
    [](const ::testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

TEST_F(SplineProjectorWindow, WithoutARoadItLeavesTheSampleAlone) {
  auto* projector = runtime->CreateGameObject("Bike")->AddComponent<SplineProjector>();
  EXPECT_FALSE(projector->HasSpline());
  SplineSample out;
  // Recognisable values, so a write to the sample by the failing call would show.
  out.fraction = 0.75f;
  out.position = Vector3(1, 2, 3);
  EXPECT_FALSE(projector->Project(Vector3(0, 0, 10), 0.0f, 1.0f, out));
  EXPECT_EQ(out.fraction, 0.75f);
  EXPECT_EQ(out.position, Vector3(1, 2, 3));

  // The road it named is gone: the same as none.
  SplineComputer* road = MakeRoad(*runtime, "Road", StraightPoints(100.0f), false);
  projector->SetSpline(road);
  EXPECT_TRUE(projector->HasSpline());
  runtime->Destroy(&road->gameObject());
  // The road is checked after a tick, so nothing is claimed about the moment between Destroy and
  // the end of the frame.
  runtime->Tick();
  EXPECT_FALSE(projector->HasSpline());
  EXPECT_FALSE(projector->Project(Vector3(0, 0, 10), 0.0f, 1.0f, out));
}

TEST_F(SplineProjectorWindow, TheRoadComesFromASceneReference) {
  const char* text = R"({"format": 1, "objects": [
    {"name": "Road", "components": [
      {"type": "SplineComputer", "id": "road",
       "points": [{"position": [0, 0, 0], "roll": 0}, {"position": [0, 0, 200], "roll": 0}]}]},
    {"name": "Bike", "components": [{"type": "SplineProjector", "spline": {"ref": "road"}}]}]})";
  std::vector<engine::GameObject*> roots;
  ASSERT_TRUE(engine::SceneLoader::BuildText(text, "Projector.json", nullptr, &roots))
      << testing::PrintToString(Errors());
  ASSERT_EQ(roots.size(), 2u);
  const auto* projector = roots[1]->GetComponent<SplineProjector>();
  ASSERT_NE(projector, nullptr);
  // The reference must resolve to the very component on the Road object, not to an equal copy.
  EXPECT_EQ(projector->spline.Get(), roots[0]->GetComponent<SplineComputer>());
  SplineSample out;
  ASSERT_TRUE(projector->Project(Vector3(4, 0, 150), 0.0f, 1.0f, out));
  // z = 150 on a 200 m road is 0.75; the 4 m sideways offset does not change it.
  EXPECT_NEAR(out.fraction, 0.75f, 1e-4f);
}

}  // namespace
}  // namespace spline_test
