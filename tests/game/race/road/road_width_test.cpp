// Road width by distance, and carrying the width stretches onto the race's road.
#include "game/race/road/road_width.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/scene/scene_loader.h"
#include "engine/spline/spline_computer.h"
#include "tests/game/race/road/road_test_support.h"

namespace RaceGame::Road::test {
namespace {

using engine::SplineComputer;

// Sets the distances directly, as a remap would leave them. GetWidth can then be tested without
// any road.
RoadWidthNode Stretch(float from_dis, float to_dis, float width) {
  RoadWidthNode n;
  n.from_dis = from_dis;
  n.to_dis = to_dis;
  n.width = width;
  return n;
}

struct WidthCase {
  const char* name;
  std::vector<RoadWidthNode> data;
  float distance;
  float width;
};

// Without this, GoogleTest would print the parameter as raw bytes in a failure message.
void PrintTo(const WidthCase& c, std::ostream* os) {
  *os << c.name;
}

class RoadWidthLookUp : public RoadTest, public ::testing::WithParamInterface<WidthCase> {};

TEST_P(RoadWidthLookUp, GivesTheFirstStretchHoldingTheDistanceElseTwelve) {
  const WidthCase& c = GetParam();
  auto* rw = AddConfigured<RoadWidth>(*runtime, "Road", [&](RoadWidth& r) { r.data = c.data; });
  // Compared exactly, because the stored width is handed back as it is.
  EXPECT_EQ(rw->GetWidth(c.distance), c.width);
}

// The stretches meet at 100 m. Since a stretch holds its start but not its end, 100 belongs to the
// second one and 200 to neither.
const std::vector<RoadWidthNode> kTwo = {Stretch(0, 100, 8), Stretch(100, 200, 16)};
// Both hold 50 to 100 m. At 75 the earlier entry answers with 8, although the later one is wider;
// at 120 only the later one is left.
const std::vector<RoadWidthNode> kOverlap = {Stretch(0, 100, 8), Stretch(50, 150, 20)};

// Each edge is probed from both sides or right on it: 99.9 gives 8, 100 gives 16, and 200, just
// past the last stretch, falls back to 12.
INSTANTIATE_TEST_SUITE_P(Cases, RoadWidthLookUp,
                         ::testing::Values(WidthCase{"JustBeforeTheStep", kTwo, 99.9f, 8.0f},
                                           WidthCase{"OnTheStep", kTwo, 100.0f, 16.0f},
                                           WidthCase{"AtTheLastEnd", kTwo, 200.0f, 12.0f},
                                           WidthCase{"BeforeTheFirst", kTwo, -0.5f, 12.0f},
                                           WidthCase{"AtTheStart", kTwo, 0.0f, 8.0f},
                                           WidthCase{"OverlapEarlierWins", kOverlap, 75.0f, 8.0f},
                                           WidthCase{"OverlapLaterAlone", kOverlap, 120.0f, 20.0f},
                                           WidthCase{"NoStretches", {}, 50.0f, 12.0f}),
                         [](const ::testing::TestParamInfo<WidthCase>& info) {
                           // Used as the suffix of the test name, so each case needs its own name
                           // without spaces.
                           return std::string(info.param.name);
                         });

class RoadWidthRemap : public RoadTest {};

TEST_F(RoadWidthRemap, StretchesBecomeDistancesAlongTheRaceRoad) {
  // Authored on a 1000 m straight; the race road is the same line from 200 m further back.
  SplineComputer* editor = MakeRoad(*runtime, "EditorRoad", StraightPoints(1000.0f), false);
  // Begins at z = -200, so each place is 200 m further along than on the editor's road, and the
  // road also runs on 200 m beyond the editor's end.
  SplineComputer* race = MakeRoad(*runtime, "RaceRoad", StraightPoints(1400.0f, -200.0f), false);
  auto* rw = AddConfigured<RoadWidth>(*runtime, "Width", [&](RoadWidth& r) {
    RoadWidthNode a;
    a.from = 0.25f;
    a.to = 0.5f;
    a.width = 8.0f;
    // Set so the checks can see that the remap carries the type along and rewrites only the place.
    a.type = RoadWidthType::Lerp;
    a.spline = editor;
    // Copies the type and the spline from a. The two stretches meet at 0.5, so they must still
    // meet after the remap.
    RoadWidthNode b = a;
    b.from = 0.5f;
    b.to = 1.0f;
    b.width = 16.0f;
    r.data = {a, b};
  });
  rw->RemapSpline(race);

  const RoadWidthNode& a = rw->data[0];
  // 0.25 of 1000 m is 250 m, plus the 200 m offset gives 450; 0.5 gives 500 + 200 = 700. The
  // fractions are then taken of 1400 m.
  EXPECT_NEAR(a.from, 450.0f / 1400.0f, 1e-5f);
  EXPECT_NEAR(a.to, 700.0f / 1400.0f, 1e-5f);
  EXPECT_NEAR(a.from_dis, 450.0f, 1e-2f);
  EXPECT_NEAR(a.to_dis, 700.0f, 1e-2f);
  // The stretch now refers to the race road, so its fractions are read against that road from here
  // on.
  EXPECT_EQ(a.spline.Get(), race);
  // The length of the whole race road, neither that of the stretch (250 m) nor that of the
  // editor's road.
  EXPECT_NEAR(a.length, 1400.0f, 1e-2f);
  EXPECT_EQ(a.type, RoadWidthType::Lerp) << "kept";
  // 1.0 of the editor's road is 1000 + 200 = 1200 m. The last 200 m of the race road have no
  // stretch and get the default width.
  EXPECT_NEAR(rw->data[1].to_dis, 1200.0f, 1e-2f);
  // On the race road the same places have the same widths.
  EXPECT_EQ(rw->GetWidth(449.0f), 12.0f);
  // Probes stay 1 m away from the edges, because remapped edges are exact only to about a
  // centimetre.
  EXPECT_EQ(rw->GetWidth(451.0f), 8.0f);
  EXPECT_EQ(rw->GetWidth(1199.0f), 16.0f);
  EXPECT_EQ(rw->GetWidth(1201.0f), 12.0f);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(RoadWidthRemap, OntoTheRoadTheDataAlreadyReferTo_NothingChanges) {
  SplineComputer* race = MakeRoad(*runtime, "RaceRoad", StraightPoints(1000.0f), false);
  auto* rw = AddConfigured<RoadWidth>(*runtime, "Width", [&](RoadWidth& r) {
    RoadWidthNode n;
    n.from = 0.1f;
    n.to = 0.2f;
    n.from_dis = 5.0f;  // deliberately not 0.1 * length: a remap would change it
    n.to_dis = 7.0f;
    n.length = 3.0f;
    n.width = 9.0f;
    n.spline = race;
    r.data = {n};
  });
  rw->RemapSpline(race);
  // Exact comparisons: a recalculation would give 100 and 200 m and a length of 1000. Keeping 5, 7
  // and 3 shows that a stretch already on the target road is left alone.
  EXPECT_EQ(rw->data[0].from_dis, 5.0f);
  EXPECT_EQ(rw->data[0].to_dis, 7.0f);
  EXPECT_EQ(rw->data[0].length, 3.0f);
  EXPECT_EQ(rw->data[0].from, 0.1f);
}

TEST_F(RoadWidthRemap, AnEmptyListHasNothingToRemap) {
  SplineComputer* race = MakeRoad(*runtime, "RaceRoad", StraightPoints(1000.0f), false);
  auto* rw = AddConfigured<RoadWidth>(*runtime, "Width", [](RoadWidth&) {});
  // With no stretches there is no source road to read either; the call must cope with that, and
  // the width falls back to the default.
  rw->RemapSpline(race);
  EXPECT_TRUE(rw->data.empty());
  EXPECT_EQ(rw->GetWidth(10.0f), RoadWidth::kDefaultWidth);
}

struct LoopEndCase {
  const char* name;
  float from;
  float to;
};

void PrintTo(const LoopEndCase& c, std::ostream* os) {
  *os << c.name;
}

class RoadWidthLoopEnds : public RoadTest, public ::testing::WithParamInterface<LoopEndCase> {};

// On a loop the start and the end of the lap are one place; a stretch that reaches either keeps
// its length on the race road instead of collapsing.
TEST_P(RoadWidthLoopEnds, AStretchTouchingTheStartOfALoopKeepsItsLength) {
  const LoopEndCase& c = GetParam();
  // Two copies of one loop, as the editor's road and the race's; on this loop the end of the lap
  // projects onto the start.
  SplineComputer* editor = MakeRoad(*runtime, "EditorRoad", spline_test::HillyLoopPoints(), true);
  SplineComputer* race = MakeRoad(*runtime, "RaceRoad", spline_test::HillyLoopPoints(), true);
  // Without this property the cases would prove little: projected plainly, the end of a whole lap
  // would land at 0, and the stretch would shrink to nothing.
  ASSERT_LT(race->spline().Project(editor->spline().Position(1.0f)).fraction, 0.5f);
  auto* rw = AddConfigured<RoadWidth>(*runtime, "Width", [&](RoadWidth& r) {
    RoadWidthNode n;
    n.from = c.from;
    n.to = c.to;
    n.width = 7.0f;
    n.spline = editor;
    r.data = {n};
  });
  rw->RemapSpline(race);
  const float L = race->Length();
  const RoadWidthNode& n = rw->data[0];
  // Both roads have the same shape, so the fractions must come back as they went in.
  EXPECT_NEAR(n.from, c.from, 1e-4f);
  EXPECT_NEAR(n.to, c.to, 1e-4f);
  // Checks the signed length. For "ToTheEnd" it is 0.25 L; had the end slipped to the start of the
  // lap it would be about -0.75 L.
  EXPECT_NEAR(n.to_dis - n.from_dis, (c.to - c.from) * L, 0.1f);
  // Asks at the middle of the stretch, for example 0.875 L for 0.75 to 1.0, far from either edge.
  EXPECT_EQ(rw->GetWidth(L * (0.5f * (c.from + c.to))), 7.0f);
}

// Two cases touch the end of the lap and two touch the start, the whole lap doing both. "Inside"
// touches neither and shows the ordinary projection.
INSTANTIATE_TEST_SUITE_P(
    Cases, RoadWidthLoopEnds,
    ::testing::Values(LoopEndCase{"ToTheEnd", 0.75f, 1.0f}, LoopEndCase{"FromTheStart", 0.0f, 0.25f},
                      LoopEndCase{"WholeLap", 0.0f, 1.0f}, LoopEndCase{"Inside", 0.3f, 0.6f}),
    [](const ::testing::TestParamInfo<LoopEndCase>& info) { return std::string(info.param.name); });

TEST_F(RoadWidthRemap, AStretchWithoutItsSplineIsReadOnTheRaceRoadAndReported) {
  SplineComputer* race = MakeRoad(*runtime, "RaceRoad", StraightPoints(1000.0f), false);
  auto* rw = AddConfigured<RoadWidth>(*runtime, "Width", [&](RoadWidth& r) {
    // The spline is left unset, so there is no road to project from. The fractions are then taken
    // of the race road itself: 0.3 of 1000 m is 300 m.
    RoadWidthNode n;
    n.from = 0.3f;
    n.to = 0.4f;
    n.width = 5.0f;
    r.data = {n};
  });
  rw->RemapSpline(race);
  EXPECT_NEAR(rw->data[0].from_dis, 300.0f, 1e-3f);
  EXPECT_NEAR(rw->data[0].to_dis, 400.0f, 1e-3f);
  // The missing reference is filled in with the race road, so a further remap onto the same road
  // would find nothing to do.
  EXPECT_EQ(rw->data[0].spline.Get(), race);
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_NE(Errors()[0].find("'Width'"), std::string::npos) << Errors()[0];
  // The report gives the object and the index of the entry, enough to find the bad stretch among
  // several.
  EXPECT_NE(Errors()[0].find("data[0].spline"), std::string::npos) << Errors()[0];
}

TEST_F(RoadWidthRemap, ReadsItsStretchesFromTheScene) {
  // The distances are stored next to the fractions and agree with them (0.2 of 500 m is 100), so
  // widths can be read straight after loading, with no remap.
  const char* text = R"({"format": 1, "objects": [
    {"name": "Road", "components": [
      {"type": "SplineComputer", "id": "road",
       "points": [{"position": [0, 0, 0], "roll": 0}, {"position": [0, 0, 500], "roll": 0}]},
      {"type": "RoadWidth", "data": [
        {"from": 0.2, "to": 0.4, "from_dis": 100, "to_dis": 200, "width": 9, "type": "Lerp", "length": 500,
         "spline": {"ref": "road"}}]}]}]})";
  std::vector<engine::GameObject*> roots;
  // Stops here on failure, since roots[0] below needs a loaded object; the collected errors say
  // why the text was refused.
  ASSERT_TRUE(engine::SceneLoader::BuildText(text, "Width.json", nullptr, &roots))
      << testing::PrintToString(Errors());
  const auto* rw = roots[0]->GetComponent<RoadWidth>();
  ASSERT_NE(rw, nullptr);
  ASSERT_EQ(rw->data.size(), 1u);
  EXPECT_EQ(rw->data[0].type, RoadWidthType::Lerp);
  // The "ref" must end up as a pointer to the spline component built from the same text, found by
  // its id.
  EXPECT_EQ(rw->data[0].spline.Get(), roots[0]->GetComponent<SplineComputer>());
  EXPECT_EQ(rw->GetWidth(150.0f), 9.0f);
}

}  // namespace
}  // namespace RaceGame::Road::test
