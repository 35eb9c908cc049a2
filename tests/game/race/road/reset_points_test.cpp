// Re-entry points by fraction, and the start grid.
#include "game/race/road/reset_points.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "engine/scene/scene_loader.h"
#include "game/race/road/begin_queue.h"
#include "tests/game/race/road/road_test_support.h"

namespace RaceGame::Road::test {
namespace {

// Sets only the two values these cases use; the other fields keep their defaults.
ResetPoint At(float percent, float hor = 0.0f) {
  ResetPoint p;
  p.percent = percent;
  p.hor = hor;
  return p;
}

// The points are listed in ascending order of percent.
struct NearCase {
  const char* name;
  std::vector<float> points;
  float percent;
  int expected;  // index of the point, -1 for none
};

// GoogleTest finds this overload by the argument's type and prints the case's name in place of its
// raw bytes.
void PrintTo(const NearCase& c, std::ostream* os) {
  *os << c.name;
}

class ResetPointsNear : public RoadTest, public ::testing::WithParamInterface<NearCase> {};

// A point exactly at the asked percent is not behind it: asking for 0.4 gives the point at 0.1,
// and asking for 0.1 gives none.
TEST_P(ResetPointsNear, GivesTheLastPointStrictlyBehind) {
  const NearCase& c = GetParam();
  auto* rp = AddConfigured<ResetPoints>(*runtime, "Resets", [&](ResetPoints& r) {
    for (size_t i = 0; i < c.points.size(); ++i) r.points.push_back(At(c.points[i], static_cast<float>(i)));
  });
  const ResetPoint* p = rp->GetNearPoint(c.percent);
  if (c.expected < 0) {
    EXPECT_EQ(p, nullptr);
  } else {
    // Compares addresses, not values. GetNearPoint returns a pointer into the component's own
    // vector, and only the address tells two points with the same percent apart.
    EXPECT_EQ(p, &rp->points[static_cast<size_t>(c.expected)]);
  }
}

const std::vector<float> kThree = {0.1f, 0.4f, 0.7f};

// In the last case two points share 0.2 and the query is 0.3, so both lie behind and the later
// one, index 1, is taken.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResetPointsNear,
    ::testing::Values(NearCase{"Between", kThree, 0.5f, 1}, NearCase{"OnAPoint", kThree, 0.4f, 0},
                      NearCase{"BeforeTheFirst", kThree, 0.05f, -1}, NearCase{"OnTheFirst", kThree, 0.1f, -1},
                      NearCase{"PastTheLast", kThree, 1.0f, 2}, NearCase{"None", {}, 0.5f, -1},
                      NearCase{"SamePercentLastWins", {0.2f, 0.2f, 0.6f}, 0.3f, 1}),
    [](const ::testing::TestParamInfo<NearCase>& info) { return std::string(info.param.name); });

TEST_F(RoadTest, ResetPointsReadTheirValuesFromTheScene) {
  const char* text = R"({"format": 1, "objects": [
    {"name": "Resets", "components": [{"type": "ResetPoints", "points": [
      {"percent": 0.25, "hor": -2, "ver": 0.5, "position": [1, 2, 3], "rotation": [0, 90, 0]}]}]}]})";
  std::vector<engine::GameObject*> roots;
  ASSERT_TRUE(engine::SceneLoader::BuildText(text, "Resets.json", nullptr, &roots))
      << testing::PrintToString(Errors());
  const auto* rp = roots[0]->GetComponent<ResetPoints>();
  ASSERT_NE(rp, nullptr);
  ASSERT_EQ(rp->points.size(), 1u);
  const ResetPoint& p = rp->points[0];
  EXPECT_EQ(p.hor, -2.0f);
  EXPECT_EQ(p.ver, 0.5f);
  EXPECT_EQ(p.position, engine::Vector3(1, 2, 3));
  // A quaternion and its negative are the same rotation, so the sign of the dot product is
  // dropped; a size of 1 means equal.
  EXPECT_NEAR(std::abs(glm::dot(p.rotation, engine::EulerDegrees({0, 90, 0}))), 1.0f, 1e-5f);
  EXPECT_EQ(rp->GetNearPoint(0.3f), &p);
}

// PlayerIndex is left out of the text to show its default. One of the five slots is the player's,
// which leaves four rivals.
TEST_F(RoadTest, BeginQueueReadsTheGridAndCountsOneRivalFewerThanSlots) {
  const char* text = R"({"format": 1, "objects": [
    {"name": "Grid", "components": [{"type": "BeginQueue",
      "PosNodes": [{"ref": "s0"}, {"ref": "s1"}, {"ref": "s2"}, {"ref": "s3"}, {"ref": "s4"}],
      "CameraPos": {"ref": "cam"}, "EndingPos": 0.95}],
     "children": [{"name": "Slot0", "id": "s0"}, {"name": "Slot1", "id": "s1"}, {"name": "Slot2", "id": "s2"},
                  {"name": "Slot3", "id": "s3"}, {"name": "Slot4", "id": "s4"}, {"name": "Camera", "id": "cam"}]}]})";
  std::vector<engine::GameObject*> roots;
  ASSERT_TRUE(engine::SceneLoader::BuildText(text, "Grid.json", nullptr, &roots))
      << testing::PrintToString(Errors());
  const auto* q = roots[0]->GetComponent<BeginQueue>();
  ASSERT_NE(q, nullptr);
  ASSERT_EQ(q->PosNodes.size(), 5u);
  EXPECT_EQ(q->GetPosNode(3)->gameObject().name(), "Slot3");
  // Indices just outside 0 to 4 on either side give null instead of reading past the vector.
  EXPECT_EQ(q->GetPosNode(5), nullptr);
  EXPECT_EQ(q->GetPosNode(-1), nullptr);
  EXPECT_EQ(q->CameraPos->gameObject().name(), "Camera");
  EXPECT_EQ(q->PlayerIndex, 3) << "the default slot";
  EXPECT_EQ(q->EndingPos, 0.95f);
  EXPECT_EQ(q->RivalCount(), 4);
  // The grid is checked at its start, which needs a tick; before it, an empty error list would
  // prove nothing.
  runtime->Tick();
  EXPECT_TRUE(Errors().empty()) << testing::PrintToString(Errors());
}

// The text in problem is looked for inside the error message, so it names the faulty field and,
// where it matters, its value.
struct GridCase {
  const char* name;
  int slots;
  bool unsetSlot;  // slot 0 left empty
  int playerIndex;
  int rivals;
  const char* problem;  // nullptr: sound
};

void PrintTo(const GridCase& c, std::ostream* os) {
  *os << c.name;
}

class BeginQueueGrid : public RoadTest, public ::testing::WithParamInterface<GridCase> {};

TEST_P(BeginQueueGrid, AGridWithoutThePlayersSlotIsReportedAtStart) {
  const GridCase& c = GetParam();
  auto* q = AddConfigured<BeginQueue>(*runtime, "Grid", [&](BeginQueue& b) {
    for (int i = 0; i < c.slots; ++i) {
      engine::GameObject* slot = runtime->CreateGameObject("Slot" + std::to_string(i));
      b.PosNodes.push_back(i == 0 && c.unsetSlot ? nullptr : &slot->transform());
    }
    b.PlayerIndex = c.playerIndex;
  });
  // The count depends on the number of slots alone: an unset slot still counts, and an empty grid
  // gives 0, not -1.
  EXPECT_EQ(q->RivalCount(), c.rivals);
  runtime->Tick();
  const std::vector<std::string> errors = Errors();
  if (c.problem == nullptr) {
    EXPECT_TRUE(errors.empty()) << testing::PrintToString(errors);
  } else {
    // Exactly one error per bad grid, even where two rules are broken. It must name the object as
    // well as the field, so that the scene can be corrected.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("'Grid'"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(c.problem), std::string::npos) << errors[0];
  }
}

// With three slots the player may be 0 to 2, so both 3 and -1 are reported. "NoSlots" has an index
// out of range too, but the report is about PosNodes.
INSTANTIATE_TEST_SUITE_P(Cases, BeginQueueGrid,
                         ::testing::Values(GridCase{"Sound", 4, false, 3, 3, nullptr},
                                           GridCase{"PlayerPastTheSlots", 3, false, 3, 2, "PlayerIndex: 3"},
                                           GridCase{"NegativePlayer", 3, false, -1, 2, "PlayerIndex: -1"},
                                           GridCase{"NoSlots", 0, false, 0, 0, "PosNodes"},
                                           GridCase{"EmptySlot", 4, true, 3, 3, "PosNodes[0]"}),
                         [](const ::testing::TestParamInfo<GridCase>& info) {
                           // The name becomes part of the test's name, so it must be unique in the
                           // suite and hold only letters, digits or underscores.
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace RaceGame::Road::test
