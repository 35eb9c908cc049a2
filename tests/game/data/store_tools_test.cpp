// The store encodings: bools as 1/0, int arrays as comma-joined decimals, and stored values that do
// not read back.
#include "game/data/store_tools.h"

#include "data_test_support.h"

namespace RaceGame::Data::test {
namespace {

// Checks the store encodings from both sides: values written through StoreTools are compared with
// what engine::Prefs holds, and raw values put into engine::Prefs are read back through
// StoreTools. The stored form is therefore fixed by these tests, and changing it would affect data
// already saved. Arrays that cannot be read come back as std::nullopt, and ParseIntArray can also
// report the piece that failed.
class StoreToolsTest : public DataTest {};

TEST_F(StoreToolsTest, BoolIsTrueOnlyForAStoredOne) {
  struct Case {
    int stored;
    bool expected;
  };
  for (const Case c : {Case{1, true}, Case{0, false}, Case{2, false}, Case{-1, false}}) {
    engine::Prefs::SetInt("ShakeSetting", c.stored);
    // The default passed is true, so the false for 0, 2 and -1 comes from the stored number. The
    // default counts only for an absent key.
    EXPECT_EQ(StoreTools::GetBool("ShakeSetting", true), c.expected) << "stored " << c.stored;
  }
  EXPECT_TRUE(StoreTools::GetBool("Absent", true));
  EXPECT_FALSE(StoreTools::GetBool("Absent", false));
  StoreTools::SetBool("MusicSetting", false);
  // The fallback 9 differs from both encodings, so reading 0 proves that false was written and not
  // just left out.
  EXPECT_EQ(engine::Prefs::GetInt("MusicSetting", 9), 0);
  StoreTools::SetBool("MusicSetting", true);
  EXPECT_EQ(engine::Prefs::GetInt("MusicSetting", 9), 1);
}

TEST_F(StoreToolsTest, IntArraysAreWrittenAsCommaJoinedDecimals) {
  const std::vector<int> levels{1, 0, 0};
  StoreTools::SetIntArray("Moto_0", levels);
  EXPECT_EQ(engine::Prefs::GetString("Moto_0"), "1,0,0");
  // The smallest int is spelt as a subtraction because 2147483648 does not fit an int before the
  // minus is applied.
  const std::vector<int> mixed{-3, 2147483647, -2147483647 - 1};
  StoreTools::SetIntArray("Mixed", mixed);
  EXPECT_EQ(engine::Prefs::GetString("Mixed"), "-3,2147483647,-2147483648");
  EXPECT_EQ(StoreTools::GetIntArray("Mixed"), mixed);
}

TEST_F(StoreToolsTest, IntArraysReadBack) {
  struct Case {
    const char* text;
    std::optional<std::vector<int>> expected;
  };
  // Blanks and a single plus sign are accepted, but one bad piece makes the whole array absent;
  // the good pieces beside it are not kept.
  const Case cases[] = {
      {"1,0,0", std::vector<int>{1, 0, 0}},
      {"7", std::vector<int>{7}},
      {",5,", std::vector<int>{0, 5, 0}},  // an empty piece reads as 0
      {" 2 , +3", std::vector<int>{2, 3}},
      {"", std::nullopt},  // the empty text is no array
      {"1,x,0", std::nullopt},
      {"1.5", std::nullopt},
      {"99999999999", std::nullopt},
      {"+-1", std::nullopt},
  };
  for (const Case& c : cases) {
    engine::Prefs::SetString("Key", c.text);
    EXPECT_EQ(StoreTools::GetIntArray("Key"), c.expected) << '"' << c.text << '"';
  }
  EXPECT_EQ(StoreTools::GetIntArray("NeverWritten"), std::nullopt);
}

TEST_F(StoreToolsTest, AnArrayThatDoesNotReadBackIsAbsentWithAWarningAndTheOtherKeysStay) {
  engine::Prefs::SetString("Moto_2", "1,x,0");
  StoreTools::SetInt("Money", 250);
  EXPECT_EQ(StoreTools::GetIntArray("Moto_2"), std::nullopt);
  EXPECT_TRUE(Logged({"Warning", "Moto_2", "\"x\""}));
  EXPECT_EQ(StoreTools::GetInt("Money", 0), 250);
  EXPECT_EQ(engine::Prefs::GetString("Moto_2"), "1,x,0");  // reading never rewrites the key
}

TEST_F(StoreToolsTest, ParseReportsTheBadPiece) {
  IntArrayProblem problem;
  EXPECT_EQ(StoreTools::ParseIntArray("4,5,six,7", &problem), std::nullopt);
  // Pieces are counted from 0, so in "4,5,six,7" the bad one is number 2.
  EXPECT_EQ(problem.piece, 2);
  EXPECT_EQ(problem.text, "six");
  // ParseIntArray turns the empty text into an empty array, while GetIntArray gives no array for
  // an empty stored value, so the two are not interchangeable.
  EXPECT_EQ(StoreTools::ParseIntArray(""), std::vector<int>{});
}

TEST_F(StoreToolsTest, PlainValuesDeleteAndClean) {
  StoreTools::SetInt("Level", 4);
  StoreTools::SetFloat("Volume", 0.25f);
  StoreTools::SetString("Name", "rider");
  EXPECT_EQ(StoreTools::GetInt("Level", 0), 4);
  EXPECT_EQ(StoreTools::GetFloat("Volume", 0.0f), 0.25f);
  EXPECT_EQ(StoreTools::GetString("Name", ""), "rider");
  EXPECT_EQ(StoreTools::GetInt("Absent", -1), -1);
  StoreTools::Delete("Level");
  EXPECT_EQ(StoreTools::GetInt("Level", -1), -1);
  StoreTools::Clean();
  EXPECT_EQ(StoreTools::GetString("Name", "gone"), "gone");
  EXPECT_FALSE(engine::Prefs::HasKey("Volume"));
}

}  // namespace
}  // namespace RaceGame::Data::test
