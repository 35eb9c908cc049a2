// The way-point follower: its marker, the projection window round the progress, passing the start
// of a loop, placing by distance, positions by distance and a projector that keeps its own road.
#include "game/race/road/way_point_by_spline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "engine/spline/spline_computer.h"
#include "engine/spline/spline_projector.h"
#include "tests/game/race/road/road_test_support.h"

namespace RaceGame::Road::test {
namespace {

using engine::SplineComputer;
using engine::SplineProjector;
using engine::Vector3;

// The caller picks the tolerance: tight where values are copied, looser where a projection or a
// curve's length adds error.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance, const char* what) {
  EXPECT_LE(glm::distance(actual, expected), tolerance)
      << what << ": (" << actual.x << ", " << actual.y << ", " << actual.z << ") expected (" << expected.x
      << ", " << expected.y << ", " << expected.z << ")";
}

// A quaternion and its negative are the same rotation, so the sign of the dot product is dropped
// before it is compared with 1.
void ExpectSameRotation(const engine::Quaternion& a, const engine::Quaternion& b) {
  EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-5f);
}

class WayPointTest : public RoadTest {
 protected:
  /// A motorbike with a follower and a projector (without a road), started.
  WayPointBySpline* MakeBike(SplineComputer* road, const std::string& name = "Moto01") {
    // Kept in the fixture for StandBeside and the tests. A second call replaces bike and
    // projector, so keep the earlier pointers if they are still needed.
    bike = runtime->CreateGameObject(name);
    // Inside the batch the components do not wake yet, so the follower already has its projector
    // when it does.
    runtime->BeginBatch();
    projector = bike->AddComponent<SplineProjector>();
    auto* wp = bike->AddComponent<WayPointBySpline>();
    wp->spline_Projector = projector;
    runtime->EndBatch();
    runtime->Tick();  // start
    // Comes after the tick, so the follower has started and has its marker. InitSpline reads the
    // road's length and lends the road to a projector that has none.
    wp->InitSpline(road);
    return wp;
  }

  /// Moves the bike beside the road at a fraction and projects it.
  void StandBeside(WayPointBySpline& wp, SplineComputer& road, float fraction, float side = 2.0f) {
    // The shift is along the sample's right vector, so the nearest point of the centre line is
    // still the one at this fraction.
    const engine::SplineSample s = road.spline().Evaluate(fraction);
    bike->transform().SetPosition(s.position + s.right * side);
    wp.CalcByProjector();
  }

  // What must hold after each placing or projection: the distance is the fraction times the
  // length, and the marker stands exactly on the progress point.
  void ExpectInvariant(const WayPointBySpline& wp) {
    EXPECT_FLOAT_EQ(wp.progressDistance, wp.length * wp.progressPercent);
    // Guards the dereferences below. ASSERT leaves only this helper, so the calling test goes on.
    ASSERT_TRUE(wp.PointTarget);
    ExpectNear(wp.PointTarget->position(), wp.progressPoint.position, 1e-4f, "PointTarget position");
    ExpectSameRotation(wp.PointTarget->rotation(), wp.progressPoint.rotation);
  }

  // Null until MakeBike has run, so StandBeside must not be called before it.
  engine::GameObject* bike = nullptr;
  SplineProjector* projector = nullptr;
};

TEST_F(WayPointTest, AtStartAMarkerIsMadeNamedAfterTheObjectAndGoesWithIt) {
  SplineComputer* road = MakeRoad(*runtime, "Road", StraightPoints(1000.0f), false);
  WayPointBySpline* wp = MakeBike(road, "Moto03");
  ASSERT_TRUE(wp->PointTarget);
  EXPECT_EQ(wp->PointTarget->gameObject().name(), "Moto03 PointTarget");
  EXPECT_EQ(runtime->Find("Moto03 PointTarget"), &wp->PointTarget->gameObject());
  EXPECT_EQ(wp->progressDistance, 0.0f);

  runtime->Destroy(bike);
  // Looks only after a tick, so that a removal left to the end of the frame has also happened.
  runtime->Tick();
  EXPECT_EQ(runtime->Find("Moto03 PointTarget"), nullptr) << "the marker it made goes with the follower";
}

TEST_F(WayPointTest, AnAssignedMarkerIsKept) {
  engine::GameObject* marker = runtime->CreateGameObject("Marker");
  engine::GameObject* go = runtime->CreateGameObject("Moto01");
  runtime->BeginBatch();
  auto* wp = go->AddComponent<WayPointBySpline>();
  // Assigned before the follower wakes, so that it finds a marker at its start and makes none of
  // its own.
  wp->PointTarget = &marker->transform();
  runtime->EndBatch();
  runtime->Tick();
  EXPECT_EQ(wp->PointTarget.Get(), &marker->transform());
  EXPECT_EQ(runtime->Find("Moto01 PointTarget"), nullptr);
  runtime->Destroy(go);
  runtime->Tick();
  // The follower removes only a marker it made. An assigned one may be used by others and must
  // outlive it.
  EXPECT_NE(runtime->Find("Marker"), nullptr) << "a marker it did not make stays";
}

struct WindowCase {
  const char* name;
  float progress;
  float from;
  float to;
};

void PrintTo(const WindowCase& c, std::ostream* os) {
  *os << c.name;
}

class WayPointWindow : public WayPointTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(WayPointWindow, IsTheProgressPlusOrMinusTheWidthClampedOrTheWholeRoadNearTheEnd) {
  const WindowCase& c = GetParam();
  SplineComputer* road = MakeRoad(*runtime, "Road", StraightPoints(1000.0f), false);
  WayPointBySpline* wp = MakeBike(road);
  wp->ResetData(c.progress * 1000.0f);
  // Starts outside 0 to 1, so an output that is never written fails the checks.
  float from = -1.0f;
  float to = -1.0f;
  wp->ProjectWindow(from, to);
  // The half width is 0.1: 0.5 gives 0.4 to 0.6, 0.05 gives -0.05 clamped to 0 and 0.15. At 0.99
  // the end 1.09 is clamped to 1; at 0.995 the limit is passed and the whole road is searched.
  EXPECT_NEAR(from, c.from, 1e-6f);
  EXPECT_NEAR(to, c.to, 1e-6f);

  // And the projection keeps to it: beside each end of the road it stops at the window's edge.
  StandBeside(*wp, *road, 0.0f);
  EXPECT_NEAR(wp->progressPercent, c.from, 1e-4f);
  // The projection above moved the progress to the window's edge, and the window moves with it, so
  // the progress is put back first.
  wp->ResetData(c.progress * 1000.0f);
  StandBeside(*wp, *road, 1.0f);
  EXPECT_NEAR(wp->progressPercent, c.to, 1e-4f);
}

// 0.99 still has a window and 0.995 does not, so the limit itself counts as not yet passed.
INSTANTIATE_TEST_SUITE_P(
    Cases, WayPointWindow,
    ::testing::Values(WindowCase{"Middle", 0.5f, 0.4f, 0.6f}, WindowCase{"NearStart", 0.05f, 0.0f, 0.15f},
                      WindowCase{"NearEnd", 0.95f, 0.85f, 1.0f}, WindowCase{"AtTheLimit", 0.99f, 0.89f, 1.0f},
                      WindowCase{"PastTheLimit", 0.995f, 0.0f, 1.0f}),
    [](const ::testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

TEST_F(WayPointTest, BesideAFarPointOfTheRoadItStillProjectsInsideTheWindow) {
  SplineComputer* road = MakeRoad(*runtime, "Road", StraightPoints(1000.0f), false);
  WayPointBySpline* wp = MakeBike(road);
  wp->ResetData(500.0f);
  StandBeside(*wp, *road, 0.8f);
  EXPECT_GE(wp->progressPercent, 0.4f - 1e-6f);
  EXPECT_LE(wp->progressPercent, 0.6f + 1e-6f);
  // The bike stands at 0.8, but the window round 0.5 ends at 0.6, and that edge is the nearest
  // point it may choose.
  EXPECT_NEAR(wp->progressPercent, 0.6f, 1e-4f);
  EXPECT_NEAR(wp->progressDistance, 600.0f, 0.1f);
  ExpectInvariant(*wp);
  // The bike is 2 m to the side; the marker is not, as it takes the projected point.
  ExpectNear(wp->PointTarget->position(), Vector3(0, 0, 600), 0.1f, "on the centre line");

  // Step by step the follower catches up, a window at a time.
  for (int i = 0; i < 3; ++i) wp->CalcByProjector();
  EXPECT_NEAR(wp->progressPercent, 0.8f, 1e-4f);
}

TEST_F(WayPointTest, NearTheEndOfALoopItFollowsTheRiderAcrossTheStart) {
  SplineComputer* road = MakeRoad(*runtime, "Road", LoopPoints(1000.0f), true);
  WayPointBySpline* wp = MakeBike(road);
  const float L = road->Length();
  // Past the limit, so the whole loop is searched and 0.01 can be reached in one call. With a
  // window clamped at 1 it could not.
  wp->ResetData(0.995f * L);
  StandBeside(*wp, *road, 0.01f);
  EXPECT_NEAR(wp->progressPercent, 0.01f, 1e-4f);
  EXPECT_NEAR(wp->progressDistance, 0.01f * L, 0.1f);
  ExpectInvariant(*wp);

  // Short of the limit the window ends at 1: the rider is held at the end until progress passes it.
  wp->ResetData(0.98f * L);
  StandBeside(*wp, *road, 0.01f);
  // The window is 0.88 to 1. The bike is just beyond the start, so the nearest point allowed is
  // the end of the lap.
  EXPECT_NEAR(wp->progressPercent, 1.0f, 1e-3f);
  // Progress is now about 1, past the limit, so this call searches the whole loop and lands on
  // 0.01.
  wp->CalcByProjector();
  EXPECT_NEAR(wp->progressPercent, 0.01f, 1e-4f);
}

TEST_F(WayPointTest, ResetDataPlacesProgressAndMarkerAtTheDistance) {
  SplineComputer* road = MakeRoad(*runtime, "Road", StraightPoints(1000.0f), false);
  WayPointBySpline* wp = MakeBike(road);
  // Known from InitSpline alone, before any distance is set; ResetData divides by it.
  EXPECT_FLOAT_EQ(wp->length, 1000.0f);
  wp->ResetData(250.0f);
  EXPECT_FLOAT_EQ(wp->progressPercent, 0.25f);
  EXPECT_FLOAT_EQ(wp->progressDistance, 250.0f);
  ExpectNear(wp->PointTarget->position(), Vector3(0, 0, 250), 1e-3f, "road centre at 0.25");
  // The marker takes the road's rotation as well as its position, so it points along the road.
  ExpectSameRotation(wp->PointTarget->rotation(), road->spline().Evaluate(0.25f).rotation);
  ExpectInvariant(*wp);
}

TEST_F(WayPointTest, PositionsByDistanceTakeTheRemainderThatKeepsTheSign) {
  SplineComputer* road = MakeRoad(*runtime, "Road", StraightPoints(1000.0f), false);
  WayPointBySpline* wp = MakeBike(road);
  // 1100 / 1000 is 1.1; the whole lap is dropped and 0.1 is left, even on a road that is not a
  // loop.
  ExpectNear(wp->GetPosBySpline(1100.0f), Vector3(0, 0, 100), 1e-3f, "1100 m is 0.1 of the road");
  EXPECT_NEAR(wp->GetSample(1100.0f).fraction, 0.1f, 1e-6f);
  ExpectNear(wp->GetSample(2350.0f).position, Vector3(0, 0, 350), 1e-3f, "two laps on");
  // -1100 m is a fraction of -0.1, which an open road holds at its start (not 900 m).
  ExpectNear(wp->GetPosBySpline(-1100.0f), Vector3(0, 0, 0), 1e-3f, "negative stays negative");

  SplineComputer* loop = MakeRoad(*runtime, "Loop", LoopPoints(1000.0f), true);
  // Calling it again switches the followed road. Positions by distance are read from that road and
  // involve no projection.
  wp->InitSpline(loop);
  const float L = loop->Length();
  // -0.25 L stays a fraction of -0.25; bringing it to 0.75 is left to the loop's own look-up.
  ExpectNear(wp->GetPosBySpline(-0.25f * L), loop->spline().Position(-0.25f), 1e-3f, "a loop wraps it");
}

TEST_F(WayPointTest, AProjectorWithItsOwnRoadKeepsIt) {
  SplineComputer* sceneRoad = MakeRoad(*runtime, "SceneRoad", StraightPoints(1000.0f, 0.0f), false);
  // Half the length of the scene's road, so the numbers below show which road each value was taken
  // from.
  SplineComputer* raceRoad = MakeRoad(*runtime, "RaceRoad", StraightPoints(500.0f, 0.0f), false);
  engine::GameObject* go = runtime->CreateGameObject("Moto01");
  runtime->BeginBatch();
  auto* p = go->AddComponent<SplineProjector>();
  // Set before InitSpline, which hands its road only to a projector that has none.
  p->spline = sceneRoad;
  auto* wp = go->AddComponent<WayPointBySpline>();
  wp->spline_Projector = p;
  runtime->EndBatch();
  runtime->Tick();

  wp->InitSpline(raceRoad);
  EXPECT_EQ(wp->spline.Get(), raceRoad);
  EXPECT_FLOAT_EQ(wp->length, 500.0f);
  EXPECT_EQ(p->spline.Get(), sceneRoad) << "the projector keeps the road it had";

  // It projects onto its own road; the distance is read on the followed one.
  go->transform().SetPosition(Vector3(2, 0, 50));
  wp->CalcByProjector();
  // 50 m of the projector's 1000 m road is 0.05, and 0.05 of the followed 500 m is 25 m. Had the
  // projection used the race road, the results would be 0.1 and 50 m.
  EXPECT_NEAR(wp->progressPercent, 0.05f, 1e-4f);
  EXPECT_NEAR(wp->progressDistance, 25.0f, 1e-2f);

  // A projector without a road takes the followed one.
  WayPointBySpline* other = MakeBike(raceRoad, "Moto02");
  EXPECT_EQ(projector->spline.Get(), raceRoad);
  EXPECT_EQ(other->spline.Get(), raceRoad);
}

TEST_F(WayPointTest, WithoutAProjectorItProjectsOntoTheFollowedRoadAndSaysSoOnce) {
  SplineComputer* road = MakeRoad(*runtime, "Road", StraightPoints(1000.0f), false);
  engine::GameObject* go = runtime->CreateGameObject("Moto01");
  runtime->BeginBatch();
  auto* wp = go->AddComponent<WayPointBySpline>();
  runtime->EndBatch();
  runtime->Tick();
  wp->InitSpline(road);
  // Sets the window to 0.2 to 0.4, so the bike at 320 m can be reached in one projection.
  wp->ResetData(300.0f);
  go->transform().SetPosition(Vector3(1, 0, 320));
  wp->CalcByProjector();
  // The second call is there for the report: a follower projects again and again, and the missing
  // projector must be reported once, not each time.
  wp->CalcByProjector();
  EXPECT_NEAR(wp->progressDistance, 320.0f, 1e-2f);
  // Going without a projector must keep progress, distance and marker in step just as the usual
  // way does.
  ExpectInvariant(*wp);
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_NE(Errors()[0].find("'Moto01'"), std::string::npos) << Errors()[0];
  EXPECT_NE(Errors()[0].find("spline_Projector"), std::string::npos) << Errors()[0];
}

TEST_F(WayPointTest, OnARoadWithoutLengthDistancesGiveTheStart) {
  WayPointBySpline* wp = MakeBike(nullptr);
  EXPECT_EQ(wp->length, 0.0f);
  // There is no length to divide by; 250 / 0 would be infinite, so the fraction is held at 0
  // instead.
  wp->ResetData(250.0f);
  EXPECT_EQ(wp->progressPercent, 0.0f);
  EXPECT_EQ(wp->GetPosBySpline(100.0f), Vector3(0.0f));
  // A NaN or infinite fraction would spread into every position worked out from it.
  EXPECT_TRUE(std::isfinite(wp->GetSample(100.0f).fraction));
}

}  // namespace
}  // namespace RaceGame::Road::test
