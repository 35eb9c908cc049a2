// Stretches where airborne riders use fixed blended directions: widening, blending, look-up and
// carrying them onto the race's road.
#include "game/race/road/road_spline_replace_data.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/core/mathf.h"
#include "engine/spline/spline_computer.h"
#include "tests/game/race/road/road_test_support.h"

namespace RaceGame::Road::test {
namespace {

using engine::SplineComputer;
using engine::Vector3;

// Measures the gap between the two vector tips, so one tolerance covers the three axes; for unit
// directions 1e-4 is about 0.006 degrees. It uses EXPECT, so a loop over samples goes on after a
// mismatch.
void ExpectDirection(const Vector3& actual, const Vector3& expected, const char* what) {
  EXPECT_LE(glm::distance(actual, expected), 1e-4f)
      << what << ": (" << actual.x << ", " << actual.y << ", " << actual.z << ") expected (" << expected.x
      << ", " << expected.y << ", " << expected.z << ")";
}

// Fills only what an author enters. The widened range, the length and the samples keep their
// defaults until UpdateParams or RemapSpline works them out from these fractions.
RoadSplineReplaceDataNode Authored(float src_from, float src_to, float weight = 1.0f) {
  RoadSplineReplaceDataNode n;
  n.src_from = src_from;
  n.src_to = src_to;
  n.weight = weight;
  return n;
}

// The road and the stretches are put in before the component wakes, because waking is when it
// links the stretches to itself. A null road is allowed here; the last test depends on it.
RoadSplineReplaceData* MakeData(engine::Runtime& runtime, SplineComputer* road,
                                std::vector<RoadSplineReplaceDataNode> nodes) {
  return AddConfigured<RoadSplineReplaceData>(runtime, "Replace", [&](RoadSplineReplaceData& d) {
    d.spline = road;
    d.data = std::move(nodes);
  });
}

class RoadSplineReplaceDataTest : public RoadTest {};

TEST_F(RoadSplineReplaceDataTest, AnUpdateWidensTheStretchThreeMetresBeforeAndThirtyAfter) {
  SplineComputer* road = MakeRoad(*runtime, "Road", StraightPoints(1000.0f), false);
  RoadSplineReplaceData* d = MakeData(*runtime, road, {Authored(0.5f, 0.6f)});
  // A reference into the owner's vector, so updates are seen in place. It holds only while data is
  // not resized.
  RoadSplineReplaceDataNode& n = d->data[0];
  EXPECT_EQ(n.root.Get(), d) << "the owner adopts its stretches when it wakes";
  n.UpdateParams();
  // 0.5 of 1000 m is 500 m, less 3 gives 497; 0.6 is 600 m, plus 30 gives 630. Divided by the road
  // length these become the fractions 0.497 and 0.63.
  EXPECT_NEAR(n.from_dis, 497.0f, 1e-3f);
  EXPECT_NEAR(n.to_dis, 630.0f, 1e-3f);
  EXPECT_NEAR(n.from, 0.497f, 1e-6f);
  EXPECT_NEAR(n.to, 0.63f, 1e-6f);
  EXPECT_NEAR(n.length, 1000.0f, 1e-3f);
  ASSERT_GE(n.samples.size(), 2u);
  // The samples span the widened range, not the authored one. On this straight, z equals the
  // distance along the road.
  EXPECT_NEAR(n.samples.front().position.z, 497.0f, 1e-2f);
  EXPECT_NEAR(n.samples.back().position.z, 630.0f, 1e-2f);

  // The owner's widening distances are its own values.
  d->front_dis = 10.0f;
  // The new range is 500 - 10 = 490 to 600 + 0 = 600. Each update starts again from src_from and
  // src_to; widening the earlier 497 once more would give 487.
  d->back_dis = 0.0f;
  n.UpdateParams();
  EXPECT_NEAR(n.from_dis, 490.0f, 1e-3f);
  EXPECT_NEAR(n.to_dis, 600.0f, 1e-3f);
}

struct BlendCase {
  const char* name;
  float weight;
  float share;  // where between the first end's (0) and last end's (1) directions the blend lies
};

// GoogleTest finds this through the parameter's namespace and prints the case name in failures
// instead of the raw bytes of the struct.
void PrintTo(const BlendCase& c, std::ostream* os) {
  *os << c.name;
}

class RoadSplineReplaceBlend : public RoadTest, public ::testing::WithParamInterface<BlendCase> {};

TEST_P(RoadSplineReplaceBlend, EverySampleCarriesTheBlendOfTheFreshEnds) {
  const BlendCase& c = GetParam();
  // A loop, so the stretch's two ends point different ways.
  SplineComputer* road = MakeRoad(*runtime, "Road", LoopPoints(1000.0f), true);
  // On a loop of about 1000 m this widens to roughly 197 to 330 m, some 48 degrees of the circle,
  // which is enough to tell the two ends apart.
  RoadSplineReplaceData* d = MakeData(*runtime, road, {Authored(0.2f, 0.3f, c.weight)});
  RoadSplineReplaceDataNode& n = d->data[0];
  // With false the blend uses directions read from the road at the widened ends, not samples the
  // stretch held before.
  n.UpdateParams(false);

  // Evaluated after the update, because from and to are written by it. The ends that count are the
  // widened ones, not src_from and src_to.
  const engine::SplineSample first = road->spline().Evaluate(n.from);
  const engine::SplineSample last = road->spline().Evaluate(n.to);
  const Vector3 forward = engine::Mathf::Slerp(first.forward, last.forward, c.share);
  const Vector3 up = engine::Mathf::Slerp(first.up, last.up, c.share);
  // If both ends pointed the same way, any weight would give the same result and the three cases
  // would prove nothing.
  ASSERT_GT(glm::distance(first.forward, last.forward), 0.3f) << "the ends differ";
  // Positions vary along the stretch but the directions do not: every sample holds the same
  // blended pair.
  for (const engine::SplineSampleRecord& s : n.samples) {
    ExpectDirection(s.forward, forward, "forward");
    ExpectDirection(s.up, up, "up");
  }
  // One look-up lies 1 m inside the start and the other 1 m inside the end, so an answer that
  // varied with distance would show up.
  ExpectDirection(n.GetForward(n.from_dis + 1.0f), forward, "GetForward");
  ExpectDirection(n.GetNormal(n.to_dis - 1.0f), up, "GetNormal");
}

// Weight and expected share are written separately to pin down the direction of the blend: 1 takes
// the last end, 0 the first.
INSTANTIATE_TEST_SUITE_P(Cases, RoadSplineReplaceBlend,
                         ::testing::Values(BlendCase{"WeightOneIsTheLast", 1.0f, 1.0f},
                                           BlendCase{"WeightZeroIsTheFirst", 0.0f, 0.0f},
                                           BlendCase{"HalfWay", 0.5f, 0.5f}),
                         [](const ::testing::TestParamInfo<BlendCase>& info) {
                           // The name becomes part of the test's name, so it has to be unique
                           // within the suite and made of letters and digits.
                           return std::string(info.param.name);
                         });

TEST_F(RoadSplineReplaceDataTest, WithTheHeldSamplesTheBlendComesFromTheAuthoredEnds) {
  SplineComputer* road = MakeRoad(*runtime, "Road", StraightPoints(1000.0f), false);
  RoadSplineReplaceDataNode authored = Authored(0.5f, 0.6f, 1.0f);
  engine::SplineSampleRecord a;
  a.rotation = engine::EulerDegrees({0, 0, 0});
  engine::SplineSampleRecord b;
  b.rotation = engine::EulerDegrees({-20, 30, 0});  // a climbing, turning end
  // Weight 1 picks the last held sample, b. The road is straight and level, so b's directions can
  // come only from the held list.
  authored.samples = {a, a, b};
  RoadSplineReplaceData* d = MakeData(*runtime, road, {authored});
  RoadSplineReplaceDataNode& n = d->data[0];
  n.UpdateParams(true);
  // Three samples went in, so more than three shows the list was refilled. The held ends must
  // therefore be read before the refill overwrites them.
  ASSERT_GT(n.samples.size(), 3u) << "refilled from the road";
  for (const engine::SplineSampleRecord& s : n.samples) {
    ExpectDirection(s.forward, b.rotation * engine::axis::Forward, "forward");
    ExpectDirection(s.up, b.rotation * engine::axis::Up, "up");
  }

  // No held samples: the fresh ends stand in (a straight road: its own directions).
  RoadSplineReplaceDataNode bare = Authored(0.1f, 0.2f);
  // This stretch is not in the owner's list, so waking did not link it. The road and the widening
  // distances belong to the owner and are reached through root.
  bare.root = d;
  bare.UpdateParams(true);
  ASSERT_FALSE(bare.samples.empty());
  ExpectDirection(bare.samples[0].forward, engine::axis::Forward, "forward");
  ExpectDirection(bare.samples[0].up, engine::axis::Up, "up");
}

TEST_F(RoadSplineReplaceDataTest, LookUpGivesTheFirstStretchHoldingTheDistanceElseTheDefault) {
  SplineComputer* road = MakeRoad(*runtime, "Road", LoopPoints(1000.0f), true);
  // Widened, these cover about 197 to 330 m and 247 to 530 m. In the shared part, 247 to 330 m,
  // the order in the list decides.
  RoadSplineReplaceData* d = MakeData(*runtime, road, {Authored(0.2f, 0.3f), Authored(0.25f, 0.5f, 0.0f)});
  for (RoadSplineReplaceDataNode& n : d->data) n.UpdateParams();
  // The loop is a curve through 24 points and only about 1000 m long, so the probes use its
  // measured length.
  const float L = road->Length();
  const Vector3 fallback(0.0f, 0.0f, -1.0f);

  struct Probe {
    float distance;
    int node;  // -1: none
  };
  // The start of a range belongs to it and the end does not: 0.2 L - 3 is found, 0.5 L + 30 is
  // not. At 0.3 L + 31 the first stretch is over by 1 m and the second takes over.
  const Probe probes[] = {
      {0.2f * L - 3.0f, 0},  {0.2f * L - 3.5f, -1}, {0.28f * L, 0},         {0.3f * L + 29.0f, 0},
      {0.3f * L + 31.0f, 1}, {0.5f * L + 29.9f, 1}, {0.5f * L + 30.0f, -1}, {-1.0f, -1},
  };
  for (const Probe& p : probes) {
    const RoadSplineReplaceDataNode* n = d->GetSample(p.distance);
    if (p.node < 0) {
      EXPECT_EQ(n, nullptr) << p.distance;
      EXPECT_EQ(d->GetNormal(p.distance, fallback), fallback) << p.distance;
      EXPECT_EQ(d->GetForward(p.distance, fallback), fallback) << p.distance;
    } else {
      const RoadSplineReplaceDataNode& want = d->data[static_cast<size_t>(p.node)];
      // Compares addresses: GetSample returns a pointer to the element in data, not to a copy.
      EXPECT_EQ(n, &want) << p.distance;
      // Any sample would do for the comparison, since all samples of a stretch share one direction
      // pair.
      EXPECT_EQ(d->GetNormal(p.distance, fallback), want.samples[0].up) << p.distance;
      EXPECT_EQ(d->GetForward(p.distance, fallback), want.samples[0].forward) << p.distance;
    }
  }
}

TEST_F(RoadSplineReplaceDataTest, RemapCarriesTheAuthoredStretchOntoTheRaceRoad) {
  SplineComputer* editor = MakeRoad(*runtime, "EditorRoad", StraightPoints(1000.0f), false);
  // This road starts at z = -500, so a place at z = 500 lies 1000 m along it.
  SplineComputer* race = MakeRoad(*runtime, "RaceRoad", StraightPoints(2000.0f, -500.0f), false);
  // Weight 0 makes the first held sample, the tilted one, decide the directions.
  RoadSplineReplaceDataNode authored = Authored(0.5f, 0.6f, 0.0f);
  engine::SplineSampleRecord tilted;
  tilted.rotation = engine::EulerDegrees({0, 0, 15});
  authored.samples = {tilted, engine::SplineSampleRecord()};
  RoadSplineReplaceData* d = MakeData(*runtime, editor, {authored});

  d->RemapSpline(race);
  const RoadSplineReplaceDataNode& n = d->data[0];
  EXPECT_EQ(d->spline.Get(), race);
  // The ends at z = 500 and 600 are 1000 and 1100 m along the race road, so the fractions become
  // 0.5 and 0.55.
  EXPECT_NEAR(n.src_from, 1000.0f / 2000.0f, 1e-5f);
  EXPECT_NEAR(n.src_to, 1100.0f / 2000.0f, 1e-5f);
  // The remap also widens again, in metres of the new road: 1000 - 3 = 997 and 1100 + 30 = 1130.
  EXPECT_NEAR(n.from_dis, 997.0f, 1e-2f);
  EXPECT_NEAR(n.to_dis, 1130.0f, 1e-2f);
  EXPECT_NEAR(n.length, 2000.0f, 1e-2f);
  // The 15 degree tilt survives only if the remap blends from the held samples; fresh ones from
  // this level road would point straight up.
  ExpectDirection(n.GetNormal(n.from_dis), tilted.rotation * engine::axis::Up, "the authored first end's up");
  EXPECT_TRUE(Errors().empty());

  // Onto the road it already refers to: nothing changes.
  const float from_dis = n.from_dis;
  // Puts the value 1 m off on purpose. Any recalculation would bring back about 997, so finding
  // 998 afterwards proves the call returned early.
  d->data[0].from_dis = from_dis + 1.0f;
  d->RemapSpline(race);
  EXPECT_EQ(d->data[0].from_dis, from_dis + 1.0f);
}

TEST_F(RoadSplineReplaceDataTest, AnAuthoredStretchEndingAtTheEndOfALoopStillCoversIt) {
  // On this loop the end of the lap projects onto the start.
  SplineComputer* editor = MakeRoad(*runtime, "EditorRoad", spline_test::HillyLoopPoints(), true);
  SplineComputer* race = MakeRoad(*runtime, "RaceRoad", spline_test::HillyLoopPoints(), true);
  // Precondition of the test: projected plainly, the end at 1.0 would land near 0, and the stretch
  // would run from 0.9 back to 0 and hold no distance.
  ASSERT_LT(race->spline().Project(editor->spline().Position(1.0f)).fraction, 0.5f);
  RoadSplineReplaceData* d = MakeData(*runtime, editor, {Authored(0.9f, 1.0f)});
  d->RemapSpline(race);
  const float L = race->Length();
  EXPECT_NEAR(d->data[0].src_to, 1.0f, 1e-4f);
  EXPECT_NE(d->GetSample(0.95f * L), nullptr);
}

TEST_F(RoadSplineReplaceDataTest, WithoutARoadAnUpdateIsReportedAndChangesNothing) {
  RoadSplineReplaceData* d = MakeData(*runtime, nullptr, {Authored(0.5f, 0.6f)});
  RoadSplineReplaceDataNode& n = d->data[0];
  // A recognisable value; an update that went ahead would overwrite it.
  n.from_dis = 1.0f;
  n.UpdateParams();
  EXPECT_EQ(n.from_dis, 1.0f);
  EXPECT_TRUE(n.samples.empty());
  // One report in all for waking and updating, and it names the object so the faulty one can be
  // found in a scene.
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_NE(Errors()[0].find("'Replace'"), std::string::npos) << Errors()[0];

  // A stretch without samples answers the caller's default.
  n.to_dis = 5.0f;
  const Vector3 fallback(1.0f, 0.0f, 0.0f);
  // With the range 1 to 5 set by hand the stretch is found, so the defaults below come from its
  // empty sample list and not from a failed look-up.
  ASSERT_EQ(d->GetSample(2.0f), &n);
  EXPECT_EQ(d->GetNormal(2.0f, fallback), fallback);
  EXPECT_EQ(d->GetForward(2.0f, fallback), fallback);
}

}  // namespace
}  // namespace RaceGame::Road::test
