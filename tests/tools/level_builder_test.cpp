// The level builder: descriptions in, scenes out. Bad descriptions are refused with the file, the
// piece and the member named; good ones give the same scene text every time, with the pieces'
// features where the description puts them.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tools/level_scene.h"

namespace RidgelineTools {
namespace {

using Json = nlohmann::json;

/// A small but complete ordinary level.
Json Small() {
  // The error cases and checks below address these pieces by index, 0 to 5, so adding or moving
  // one shifts what they edit. The road is open and leaves out laps, grid slots and player index,
  // so the scene test also sees their defaults: one round, six slots and index 3.
  return Json::parse(R"({
    "name": "LevelT",
    "road": [
      {"straight": 200},
      {"turn": 90, "radius": 100, "obstacles": [{"at": 50, "hor": 2, "kind": "Barrier"}]},
      {"straight": 150, "width": 8, "open": "Left", "props": [{"at": 80, "count": 2}]},
      {"jump": {"drop": 8}},
      {"turn": -60, "radius": 140, "rise": 10, "lanes": [{"at": 10, "group": [[-2, 1], [2, 1]]}]},
      {"straight": 250}
    ]})");
}

// Runs both stages and returns the errors of either. Building is skipped when parsing gives no
// description, and the built scene is dropped because only the messages matter here.
std::vector<std::string> Errors(const Json& doc) {
  std::vector<std::string> errors;
  std::optional<LevelDescription> d = ParseLevelDescription(doc, "Levels/LevelT.json", errors);
  if (d) BuildLevelScene(*d, errors);
  return errors;
}

// For descriptions meant to be good: each error becomes a test failure, but the function still
// returns, with an empty scene if none was built. ASSERT macros cannot be used here because the
// function returns a value.
LevelScene Build(const Json& doc) {
  std::vector<std::string> errors;
  std::optional<LevelDescription> d = ParseLevelDescription(doc, "Levels/LevelT.json", errors);
  std::optional<LevelScene> s;
  if (d) s = BuildLevelScene(*d, errors);
  for (const std::string& e : errors) ADD_FAILURE() << e;
  return s.value_or(LevelScene{});
}

// Searches one level only; nested objects need a call on their parent's children. The pointer
// refers into the given array, so the scene must outlive it. Null means no such name.
const nlohmann::ordered_json* Named(const nlohmann::ordered_json& objects, const std::string& name) {
  for (const auto& o : objects)
    if (o.value("name", "") == name) return &o;
  return nullptr;
}

// Returns the first component of the type, or null. The object must have a components member,
// since indexing a const JSON object does not add a missing key.
const nlohmann::ordered_json* ComponentOf(const nlohmann::ordered_json& o, const std::string& type) {
  for (const auto& c : o["components"])
    if (c.value("type", "") == type) return &c;
  return nullptr;
}

// One way to spoil the small level: what also supplies the test's name, change edits a fresh copy,
// and message is a piece of text that must appear among the errors.
struct BadCase {
  const char* what;
  std::function<void(Json&)> change;
  const char* message;
};

class LevelDescriptionErrorTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(LevelDescriptionErrorTest, IsRefusedNamingWhereAndWhat) {
  Json doc = Small();
  GetParam().change(doc);
  const std::vector<std::string> errors = Errors(doc);
  ASSERT_FALSE(errors.empty()) << GetParam().what;
  // Joined into one text because a single change may raise several errors, and the expected one
  // need not come first.
  std::string all;
  for (const std::string& e : errors) all += e + "\n";
  EXPECT_NE(all.find(GetParam().message), std::string::npos) << all;
  EXPECT_NE(all.find("Levels/LevelT.json"), std::string::npos) << all;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LevelDescriptionErrorTest,
    ::testing::Values(
        BadCase{"a misspelt member", [](Json& d) { d["road"][1]["raduis"] = 100; },
                "road[1]: raduis: unknown member"},
        BadCase{"a turn without radius", [](Json& d) { d["road"][1].erase("radius"); },
                "road[1]: radius: a turn needs"},
        BadCase{"a radius out of range", [](Json& d) { d["road"][1]["radius"] = 5; },
                "road[1]: radius: must be between"},
        BadCase{"a width out of range", [](Json& d) { d["road"][2]["width"] = 20; },
                "road[2]: width: must be between"},
        BadCase{"two kinds in a piece", [](Json& d) { d["road"][0]["turn"] = 10; },
                "road[0]: a piece is exactly one"},
        BadCase{"a wrong kind", [](Json& d) { d["laps"] = "three"; }, "laps: expected a whole number"},
        BadCase{"laps on an open road", [](Json& d) { d["laps"] = 3; }, "only a closed road"},
        BadCase{"a grid slot that is not there", [](Json& d) { d["playerIndex"] = 6; },
                "playerIndex: must name"},
        BadCase{"an obstacle off the road",
                [](Json& d) {
                  // The inner pairs become an object and the outer braces an array holding it. The
                  // piece is 8 wide, so an offset of 4 is already half its width.
                  d["road"][2]["obstacles"] = {{{"at", 10}, {"hor", 4}}};
                },
                "road[2]: obstacles[0]: hor: puts it off"},
        BadCase{"a feature beyond its piece", [](Json& d) { d["road"][2]["props"][0]["at"] = 400; },
                "road[2]: props at 400"},
        BadCase{"a short first straight", [](Json& d) { d["road"][0]["straight"] = 40; },
                "road[0]: the start grid"},
        BadCase{"a short last straight", [](Json& d) { d["road"][5]["straight"] = 100; },
                "road[5]: the finish needs"},
        BadCase{"a closed road without close", [](Json& d) { d["closed"] = true; },
                "a closed road ends with"},
        BadCase{"a road over itself",
                [](Json& d) {
                  // Three quarters of a circle of radius 60 end heading across the line the road
                  // came in on. The 500 m straight then crosses that line after 60 m.
                  d["road"][4] = {{"turn", 270}, {"radius", 60}};
                  d["road"][5] = {{"straight", 500}};
                },
                "passes within 40 m of itself"},
        BadCase{"an unknown obstacle", [](Json& d) { d["road"][1]["obstacles"][0]["kind"] = "Tree"; },
                "kind: \"Tree\" is not one of"},
        BadCase{"no road", [](Json& d) { d.erase("road"); }, "road: a level needs a road"}),
    [](const ::testing::TestParamInfo<BadCase>& info) {
      // GoogleTest accepts only letters, digits and underscores in these names, so "no road"
      // becomes "noroad". Two cases whose texts differ only in spaces or punctuation would clash.
      std::string n;
      for (const char* c = info.param.what; *c != '\0'; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) n += *c;
      return n;
    });

TEST(LevelBuilderTest, TheSameDescriptionGivesTheSameText) {
  // Two separate parses and builds, so anything carried over from the first or depending on
  // addresses could show as a difference in the text.
  const LevelScene a = Build(Small());
  const LevelScene b = Build(Small());
  ASSERT_FALSE(a.text.empty());
  EXPECT_EQ(a.text, b.text);
  // The text is the document: it reads back to the same values.
  EXPECT_EQ(nlohmann::ordered_json::parse(a.text), a.document);
}

TEST(LevelBuilderTest, PiecesLieOnTheRoadWhereTheyAreWritten) {
  std::vector<std::string> errors;
  std::optional<LevelDescription> d = ParseLevelDescription(Small(), "Levels/LevelT.json", errors);
  ASSERT_TRUE(d) << errors.front();
  const LevelRoad road = LayOutRoad(*d, errors);
  // The message is evaluated only when the check fails, which is when the list has a first error
  // to show.
  ASSERT_TRUE(errors.empty()) << errors.front();
  ASSERT_EQ(road.pieces.size(), d->road.size());
  EXPECT_NEAR(road.pieces[0].start, 0.0f, 1e-3f);
  EXPECT_NEAR(road.pieces[1].start, 200.0f, 0.5f);
  // A quarter of a circle of radius 100 is 100 * pi / 2, about 157.1 m. The tolerance allows for
  // the length being that of a spline.
  EXPECT_NEAR(road.pieces[1].end - road.pieces[1].start, 100.0f * 3.14159265f / 2.0f, 1.0f);
  // Neighbouring pieces share their boundary, so there is neither a gap nor an overlap along the
  // road.
  for (std::size_t i = 1; i < road.pieces.size(); ++i)
    EXPECT_FLOAT_EQ(road.pieces[i].start, road.pieces[i - 1].end);
  EXPECT_NEAR(road.pieces.back().end, road.spline.Length(), 1e-3f);
  // The quarter turn to the right ends heading along +x, 100 m across.
  const engine::SplineSample after = road.spline.EvaluateAtDistance(road.pieces[1].end);
  EXPECT_NEAR(after.position.x, 100.0f, 0.5f);
  EXPECT_NEAR(after.forward.x, 1.0f, 0.01f);
  // The right turn banks with its left edge up.
  const engine::SplineSample apex = road.spline.EvaluateAtDistance(road.pieces[1].At(78.5f));
  // 78.5 m is half of the turn's 157 m, so this is its middle. A right vector pointing below the
  // horizontal means the right edge is the lower one.
  EXPECT_LT(apex.right.y, -0.05f);
}

TEST(LevelBuilderTest, TheSceneHoldsEveryPartOfARace) {
  const LevelScene s = Build(Small());
  const auto& objects = s.document["objects"];
  for (const char* name :
       {"Sun", "Road", "Obstacles", "Props", "ResetTriggers", "LaneTriggers", "GravityTriggers", "Finish",
        "StartGrid", "CameraRig", "ResetQueue", "GameResLoader", "GameManager"})
    EXPECT_NE(Named(objects, name), nullptr) << name;
  EXPECT_EQ(objects.front()["name"], "Sun");
  EXPECT_EQ(objects.back()["name"], "GameManager") << "the manager wakes after everything it refers to";
  // The small level does not ask for the figure; the boss loop test below covers the other case.
  EXPECT_EQ(Named(objects, "BossGirl"), nullptr);

  // The road: its mesh narrows for the narrow piece and has no left wall there.
  const auto* road = Named(objects, "Road");
  const auto* mesh = ComponentOf(*road, "RoadMesh");
  ASSERT_NE(mesh, nullptr);
  bool narrow = false;
  // Looks for the width anywhere in the list, so the test does not depend on how many entries the
  // builder writes around the narrow piece. Comparing floats exactly works because 8 has an exact
  // binary form.
  for (const auto& w : (*mesh)["widths"]) narrow = narrow || w["width"].get<float>() == 8.0f;
  EXPECT_TRUE(narrow);
  // The gap comes from the one piece marked open on the left.
  ASSERT_EQ((*mesh)["wallGaps"].size(), 1u);
  EXPECT_EQ((*mesh)["wallGaps"][0]["side"], "Left");
  EXPECT_EQ(ComponentOf(*road, "RoadSplineReplaceData")->at("data").size(), 1u) << "one stretch per jump";

  // One obstacle, tagged, static.
  const auto& obstacles = (*Named(objects, "Obstacles"))["children"];
  ASSERT_EQ(obstacles.size(), 1u);
  EXPECT_EQ(obstacles[0]["tag"], "Obstacle");
  EXPECT_NE(ComponentOf(obstacles[0], "BoxCollider"), nullptr);
  EXPECT_EQ(ComponentOf(obstacles[0], "Rigidbody"), nullptr);

  // Two crates, frozen, under a release volume that fires once.
  const auto& drops = (*Named(objects, "Props"))["children"];
  // The single props entry gives one volume, and its count of 2 gives the two crates nested below
  // it.
  ASSERT_EQ(drops.size(), 1u);
  EXPECT_EQ(ComponentOf(drops[0], "RoadTrigger_RigbodyFree")->at("isOnce"), true);
  ASSERT_EQ(drops[0]["children"].size(), 2u);
  for (const auto& crate : drops[0]["children"])
    EXPECT_EQ(ComponentOf(crate, "Rigidbody")->at("isKinematic"), true);

  // The jump: gravity off, then on.
  const auto& gravity = (*Named(objects, "GravityTriggers"))["children"];
  ASSERT_EQ(gravity.size(), 2u);
  EXPECT_EQ(ComponentOf(gravity[0], "RoadTrigger_DriveEvent_ChangeGravity")->at("isSimulationGravity"),
            false);
  EXPECT_EQ(ComponentOf(gravity[1], "RoadTrigger_DriveEvent_ChangeGravity")->at("isSimulationGravity"), true);

  // The written lane group and at least the automatic one before the obstacle.
  int groups = 0;
  // Counts group triggers alone, as the same parent may hold lane triggers of other kinds.
  for (const auto& lane : (*Named(objects, "LaneTriggers"))["children"])
    if (ComponentOf(lane, "RoadTrigger_AgentEvent_HorMove_Group") != nullptr) ++groups;
  EXPECT_GE(groups, 2);

  // Six grid slots, the player in the fourth; the finish with a parking slot for each and more.
  const auto* grid = ComponentOf(*Named(objects, "StartGrid"), "BeginQueue");
  EXPECT_EQ((*grid)["PosNodes"].size(), 6u);
  // Counted from zero, so 3 is the fourth slot.
  EXPECT_EQ((*grid)["PlayerIndex"], 3);
  // On an open road the ending position stays short of 1; the closed loop in the next test expects
  // exactly 1.
  EXPECT_LT((*grid)["EndingPos"].get<float>(), 1.0f);
  const auto& finish = *Named(objects, "Finish");
  const auto* over = Named(finish["children"], "DriverOver");
  ASSERT_NE(over, nullptr);
  EXPECT_GE(ComponentOf(*over, "RoadTrigger_DriveEvent_DriverOver")->at("pos").size(), 6u);
  EXPECT_EQ(ComponentOf(finish, "RoadTrigger_EndingEvent")->at("OnTrigger")[0]["method"], "OnEnding");
  // No laps are written, which gives a single round.
  EXPECT_EQ(ComponentOf(*Named(objects, "GameManager"), "GameManager")->at("RoundCount"), 1);
}

TEST(LevelBuilderTest, ABossLoopHasTwoSlotsLapsAndTheFigure) {
  // Starts from the small level for its name and then replaces the whole road, since a closed road
  // has to end with a close piece.
  Json doc = Small();
  doc["closed"] = true;
  doc["laps"] = 3;
  doc["gridSlots"] = 2;
  doc["bossFigure"] = true;
  // Nearly a rectangle: taking the start as the origin heading +z, the seven written pieces end at
  // x 100, z -100 heading -x. The close piece then has just the fourth quarter turn of radius 100
  // left to fill.
  doc["road"] = Json::parse(R"([
      {"straight": 200}, {"turn": 90, "radius": 100}, {"straight": 300}, {"turn": 90, "radius": 100},
      {"straight": 200}, {"turn": 90, "radius": 100}, {"straight": 300}, {"close": true}])");
  const LevelScene s = Build(doc);
  const auto& objects = s.document["objects"];
  ASSERT_NE(Named(objects, "BossGirl"), nullptr);
  EXPECT_EQ((*Named(objects, "BossGirl"))["prefab"], "Level/Props/BossGirl");
  EXPECT_EQ(ComponentOf(*Named(objects, "Road"), "SplineComputer")->at("closed"), true);
  const auto* grid = ComponentOf(*Named(objects, "StartGrid"), "BeginQueue");
  EXPECT_EQ((*grid)["PosNodes"].size(), 2u);
  EXPECT_EQ((*grid)["PlayerIndex"], 1) << "the last slot when there are fewer than four";
  EXPECT_EQ((*grid)["EndingPos"], 1);
  EXPECT_EQ(ComponentOf(*Named(objects, "GameManager"), "GameManager")->at("RoundCount"), 3);
}

TEST(LevelBuilderTest, TheCommittedScenesAreWhatTheirDescriptionsMake) {
  const std::string assets = RIDGELINE_ASSETS_DIR;
  const std::vector<std::string> names = LevelDescriptionNames(assets);
  // Without a minimum, an empty or misplaced folder would let the loop below pass without
  // comparing anything.
  ASSERT_GE(names.size(), 3u);
  for (const std::string& name : names) {
    std::vector<std::string> errors;
    std::optional<LevelScene> s = BuildLevelFromAssets(assets, name, errors);
    ASSERT_TRUE(s) << name << ": " << (errors.empty() ? "" : errors.front());
    // Binary mode keeps line endings as stored, since the comparison is byte for byte. A scene
    // file that is absent reads as empty text and fails that comparison.
    std::ifstream in(assets + "/Scenes/" + name + ".json", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), s->text) << name << " differs from its description: run level_builder";
    // Caps each scene at 307200 bytes, so a description that makes the output balloon is noticed.
    EXPECT_LT(s->text.size(), 300u * 1024u) << name;
  }
}

TEST(LevelBuilderTest, AFileWhoseNameDiffersIsRefused) {
  // The process id in the folder name keeps test runs going on at the same time out of each
  // other's files.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("level_builder_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "Levels");
  {
    // The inner block closes both streams, so their contents are on disk before the builder reads
    // them. This file is valid but names its level LevelT, not LevelX.
    std::ofstream out(dir / "Levels" / "LevelX.json");
    out << Small().dump();
    std::ofstream bad(dir / "Levels" / "LevelY.json");
    // The name matches the file here; the text breaks off inside the road list, so it fails as
    // JSON.
    bad << "{\"name\": \"LevelY\", \"road\": [";
  }
  std::vector<std::string> errors;
  EXPECT_FALSE(BuildLevelFromAssets(dir.string(), "LevelX", errors));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("differs from the file's name"), std::string::npos) << errors[0];
  // The same list is passed again, so it is emptied to let the next count cover LevelY alone.
  errors.clear();
  EXPECT_FALSE(BuildLevelFromAssets(dir.string(), "LevelY", errors));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("LevelY.json"), std::string::npos) << errors[0];
  // Names come from the files, in sorted order, and a description that cannot be built is still
  // listed.
  EXPECT_EQ(LevelDescriptionNames(dir.string()), (std::vector<std::string>{"LevelX", "LevelY"}));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace RidgelineTools
