// The committed campaign: every row of the level table has its own description and a generated
// scene with a level's figures, boss rows race boss loops, obstacles get denser through each list
// and no two levels are near-copies. The same check `ridgeline levels` prints.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "game/levels/level_campaign.h"
#include "game/levels/level_similarity.h"

namespace RaceGame::Levels {
namespace {

namespace fs = std::filesystem;

// Reading errors are reported as non-fatal failures, so the caller still gets the levels that
// could be read and can check those too.
std::vector<CampaignLevel> Committed() {
  std::vector<std::string> errors;
  std::vector<CampaignLevel> levels = ReadCampaign(RIDGELINE_ASSETS_DIR, errors);
  for (const std::string& e : errors) ADD_FAILURE() << e;
  return levels;
}

TEST(CampaignTest, EveryLevelOfTheTableIsWithinItsFiguresAndNoTwoAreAlike) {
  const std::vector<CampaignLevel> levels = Committed();
  // Fatal, because comparing a shorter table would only add noise to the reading errors.
  ASSERT_EQ(levels.size(), 31u);
  for (const std::string& problem : CheckCampaign(levels)) ADD_FAILURE() << problem;
  // Table order matters here, as the density check compares neighbours. The numbers have gaps, and
  // the four boss rows come last, at indices 27 to 30.
  const std::vector<std::string> expected = {
      "Level01", "Level02", "Level03", "Level04",     "Level05",     "Level06",     "Level07",    "Level08",
      "Level09", "Level11", "Level12", "Level13",     "Level15",     "Level16",     "Level17",    "Level19",
      "Level20", "Level21", "Level22", "Level23",     "Level24",     "Level26",     "Level27",    "Level28",
      "Level29", "Level31", "Level33", "Level_Boss1", "Level_Boss2", "Level_Boss3", "Level_Boss4"};
  std::vector<std::string> scenes;
  for (const CampaignLevel& l : levels) scenes.push_back(l.scene);
  EXPECT_EQ(scenes, expected);
}

TEST(CampaignTest, ObstaclesRiseFromAboutTwoToAboutTenPerKmAndEachRoadIsItsOwn) {
  const std::vector<CampaignLevel> levels = Committed();
  std::vector<float> ordinary;
  std::set<long> lengths;
  for (const CampaignLevel& l : levels) {
    ASSERT_TRUE(l.hasFigures) << l.scene;
    // Kept in table order, so the front is Level01 and the back is Level33.
    if (!l.isBoss) ordinary.push_back(l.figures.obstaclesPerKm);
    // The cast cuts the length to a whole number, so two roads that differ only in the fraction
    // count as equal and make the set smaller than the table.
    lengths.insert(static_cast<long>(l.figures.roadLength));
    if (l.isBoss) {
      EXPECT_EQ(l.figures.laps, 3) << l.scene;
      EXPECT_EQ(l.figures.gridSlots, 2) << l.scene;
    }
  }
  // 27 ordinary levels and 4 boss levels make up the 31 rows.
  ASSERT_EQ(ordinary.size(), 27u);
  EXPECT_LT(ordinary.front(), 3.0f);
  EXPECT_GT(ordinary.back(), 9.0f);
  EXPECT_EQ(lengths.size(), levels.size()) << "every level has a road of its own length";
}

TEST(CampaignTest, TheCheckNamesALevelThatBreaksTheCampaign) {
  std::vector<CampaignLevel> levels = Committed();
  // Guards the fixed indices below, the highest of which is 28.
  ASSERT_GE(levels.size(), 31u);
  // A late level with the first level's road: a near-copy, and sparser than the one before it.
  levels[26].figures = levels[0].figures;
  // Copying the figures also copied the scene name. It is put back so that the problems are
  // reported under Level33 rather than Level01.
  levels[26].figures.scene = levels[26].scene;
  // A boss row whose scene is an ordinary road.
  levels[28].figures = levels[1].figures;
  levels[28].figures.scene = levels[28].scene;
  levels[3].hasDescription = false;
  const std::vector<std::string> problems = CheckCampaign(levels);
  // Looks for a fragment in any of the problems, so their order and the rest of their wording do
  // not matter.
  auto has = [&](const std::string& text) {
    return std::any_of(problems.begin(), problems.end(),
                       [&](const std::string& p) { return p.find(text) != std::string::npos; });
  };
  EXPECT_TRUE(has("Level01 and Level33 are near-copies")) << testing::PrintToString(problems);
  // The density is the one copied from Level01, and Level31 is the row just before Level33 in the
  // table.
  EXPECT_TRUE(has("Level33: 2.31 obstacles per km after Level31")) << testing::PrintToString(problems);
  EXPECT_TRUE(has("Level_Boss2: row 28 is a boss row but the scene has 1 lap"))
      << testing::PrintToString(problems);
  EXPECT_TRUE(has("Level04: no level description")) << testing::PrintToString(problems);
}

TEST(CampaignTest, ATableThatCannotBeReadIsReportedWithItsFileAndRow) {
  std::string templ = (fs::temp_directory_path() / "ridgeline-campaign-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so the string must be writable and is read as the
  // path only afterwards.
  ASSERT_NE(mkdtemp(templ.data()), nullptr);
  const fs::path dir(templ);
  fs::create_directories(dir / "Data");
  std::vector<std::string> errors;
  // The Data folder exists but is still empty, so the table itself is what cannot be read.
  EXPECT_TRUE(ReadCampaign(dir.string(), errors).empty());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Level.json: cannot read"), std::string::npos) << errors[0];
  // The temporary stream closes at the end of this statement, so the file is complete before it is
  // read. Row 0 names a scene that has no file, and row 1 has no scene name.
  std::ofstream(dir / "Data" / "Level.json") << R"([{"Scene": "Nowhere", "IsBoss": 0}, {"IsBoss": 1}])";
  errors.clear();
  const std::vector<CampaignLevel> levels = ReadCampaign(dir.string(), errors);
  // Row 0 is kept without figures and row 1 is left out, yet both add an error.
  ASSERT_EQ(levels.size(), 1u);
  EXPECT_FALSE(levels[0].hasFigures);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("row 0 (Nowhere)"), std::string::npos) << errors[0];
  EXPECT_NE(errors[1].find("row 1: Scene"), std::string::npos) << errors[1];
  EXPECT_FALSE(CheckCampaign(levels).empty());
  // With an error code, a failed cleanup does not throw and cannot fail the test.
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
}  // namespace RaceGame::Levels
