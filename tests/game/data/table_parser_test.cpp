// Reading table texts into rows: every member kind, and every kind of bad text with the row and
// member it is reported at.
#include "game/data/table_parser.h"
#include "game/data/table_rows.h"

#include <gtest/gtest.h>

namespace RaceGame::Data::test {
namespace {

// Feeds JSON texts to ParseTableRows and checks either the typed rows or the TableError thrown in
// their place. Good texts cover strings, numbers, fixed pairs and int lists, and members left out
// keep their defaults. Bad texts run as parameters through one shared check, which compares the
// error's row and member and then looks for both in its message.
TEST(TableParserTest, ReadsEveryMemberKind) {
  const auto rows = ParseTableRows<MotoDataNode>(R"([
    {"Name":"Moto01","UIRes":"Show/Moto01","Res":"Level/Moto/Moto01","Effect":"Effect/N","Icon":"Texture/M",
     "MaxSpeed":[120,150.5],"Acceleration":[40,70],"Drive":[6,9],"Money":[100,350],"BuyMoney":0},
    {"Name":"Moto02","BuyMoney":2000.0}
  ])");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].Name, "Moto01");
  EXPECT_EQ(rows[0].Res, "Level/Moto/Moto01");
  EXPECT_EQ(rows[0].MaxSpeed, (std::array<float, 2>{120.0f, 150.5f}));
  EXPECT_EQ(rows[0].Money, (std::array<int, 2>{100, 350}));
  EXPECT_EQ(rows[1].BuyMoney, 2000);  // a whole number written with a fraction part
  EXPECT_EQ(rows[1].MaxSpeed, (std::array<float, 2>{0.0f, 0.0f}));  // left out: the default

  const auto levels =
      ParseTableRows<LevelDataNode>(R"([{"Scene":"Level01","IsBoss":0,"RoleId":[],"MotoId":[0,1,-2]}])");
  ASSERT_EQ(levels.size(), 1u);
  EXPECT_EQ(levels[0].MotoId, (std::vector<int>{0, 1, -2}));
  EXPECT_TRUE(levels[0].RoleId.empty());
  EXPECT_TRUE(ParseTableRows<RoleDataNode>("[]").empty());
}

struct BadText {
  const char* what;
  const char* text;
  // Counted from 0, or -1 when the fault cannot be tied to one row.
  int row;
  // Empty when the fault is the row itself or the whole text. It must not be null, because the
  // test dereferences it.
  const char* member;
};

class TableParserBadText : public ::testing::TestWithParam<BadText> {};

TEST_P(TableParserBadText, ThrowsNamingTheRowAndTheMember) {
  const BadText& c = GetParam();
  try {
    (void)ParseTableRows<MotoDataNode>(c.text);
    // Reached only when nothing was thrown. An exception of another type passes the catch below
    // and also fails the test.
    FAIL() << "accepted: " << c.what;
  } catch (const TableError& e) {
    EXPECT_EQ(e.row(), c.row) << e.what();
    EXPECT_EQ(e.member(), c.member) << e.what();
    if (c.row >= 0) {
      EXPECT_NE(std::string(e.what()).find("row " + std::to_string(c.row)), std::string::npos);
    }
    // The quotes are part of the search, so a longer member name that merely contains this one
    // does not match.
    if (*c.member != '\0') {
      EXPECT_NE(std::string(e.what()).find(std::string("\"") + c.member + "\""), std::string::npos);
    }
  }
}

// The row depends on how far reading gets. 2e2222 already fails as JSON, so the row is -1.
// 3000000000 is a readable number that exceeds the int limit of 2147483647, so row 0 and BuyMoney
// are named. 1e300 likewise fits a double but not a float, whose limit is about 3.4e38.
INSTANTIATE_TEST_SUITE_P(
    Faults, TableParserBadText,
    ::testing::Values(BadText{"not JSON", "[{\"Name\":", -1, ""},
                      BadText{"a number too large to read", "[{\"BuyMoney\":2e2222}]", -1, ""},
                      BadText{"an object", R"({"Name":"Moto01"})", -1, ""}, BadText{"a number", "42", -1, ""},
                      BadText{"a row that is not an object", R"([{}, 3])", 1, ""},
                      BadText{"a string where a number belongs", R"([{"BuyMoney":"100"}])", 0, "BuyMoney"},
                      BadText{"a fraction for an int", R"([{}, {"BuyMoney":1.5}])", 1, "BuyMoney"},
                      BadText{"an int too large", R"([{"BuyMoney":3000000000}])", 0, "BuyMoney"},
                      BadText{"a number for a string", R"([{"Name":5}])", 0, "Name"},
                      BadText{"a pair of three", R"([{"MaxSpeed":[1,2,3]}])", 0, "MaxSpeed"},
                      BadText{"a pair of one", R"([{"Money":[1]}])", 0, "Money"},
                      BadText{"text inside a pair", R"([{"Drive":[1,"2"]}])", 0, "Drive"},
                      BadText{"a pair that is a number", R"([{"Acceleration":4}])", 0, "Acceleration"},
                      BadText{"a float beyond the float range", R"([{"MaxSpeed":[1,1e300]}])", 0, "MaxSpeed"},
                      BadText{"a misspelt member", R"([{"MaxSpeeed":[1,2]}])", 0, "MaxSpeeed"}));

TEST(TableParserTest, IntArraysRefuseOtherElements) {
  try {
    (void)ParseTableRows<LevelDataNode>(R"([{"Scene":"A","MotoId":[0,"1"]}])");
    FAIL();
  } catch (const TableError& e) {
    EXPECT_EQ(e.row(), 0);
    EXPECT_EQ(e.member(), "MotoId");
    // List elements count from 0 as well: in [0,"1"] the string is element 1, and the message has
    // to say so beyond naming the row and member.
    EXPECT_NE(std::string(e.what()).find("element 1"), std::string::npos);
  }
  // A bare number is not taken as a list of one element.
  EXPECT_THROW((void)ParseTableRows<LevelDataNode>(R"([{"RoleId":7}])"), TableError);
}

}  // namespace
}  // namespace RaceGame::Data::test
