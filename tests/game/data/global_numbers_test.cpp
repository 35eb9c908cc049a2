// The global numbers: entry kinds, arrays, look-ups by id, and the texts start-up refuses.
#include "game/data/game_data_helper.h"
#include "game/data/table_parser.h"

#include "data_test_support.h"

namespace RaceGame::Data::test {
namespace {

// Eight int entries, then whatever `extra` adds.
std::string GlobalText(const std::string& extra = "") {
  std::string text = "[";
  // Entry i holds the text of 10 * i, so entry 7 reads 70. Eight entries is also the least the
  // parser accepts.
  for (int i = 0; i < 8; ++i)
    text += (i > 0 ? "," : "") + std::string(R"({"Data":")") + std::to_string(10 * i) + R"(","Type":"int"})";
  // The extra text must bring its own leading comma, and its first entry gets index 8.
  return text + extra + "]";
}

// ParseNodes is static and works on text alone; the runtime from DataTest is for the tests that
// add a GameDataHelper component.
class GlobalNumbersTest : public DataTest {};

// Data may be JSON text or a JSON number, the Type decides how it is read, and the original text
// stays available beside the typed value. Bool texts ignore case, and spaces round a number are
// dropped.
TEST_F(GlobalNumbersTest, EntriesAreTypedByTheirType) {
  const auto nodes = GameDataHelper::ParseNodes(GlobalText(
      R"(,{"Data":"2.5","Type":"float"},{"Data":"TRUE","Type":"bool"},{"Data":"false","Type":"bool"},)"
      R"({"Data":"hello, rider","Type":"string"},{"Data":7,"Type":"int"},{"Data":" -3 ","Type":"int"},)"
      R"({"Data":1.25,"Type":"float"})"));
  ASSERT_EQ(nodes.size(), 15u);
  EXPECT_TRUE(nodes[1].isInt);
  EXPECT_EQ(nodes[1].intValue, 10);
  EXPECT_EQ(nodes[1].stringValue, "10");
  EXPECT_TRUE(nodes[8].isFloat);
  EXPECT_FLOAT_EQ(nodes[8].floatValue, 2.5f);
  EXPECT_TRUE(nodes[9].isBool);
  EXPECT_TRUE(nodes[9].boolValue);
  EXPECT_FALSE(nodes[10].boolValue);
  EXPECT_TRUE(nodes[11].isString);
  EXPECT_EQ(nodes[11].stringValue, "hello, rider");
  // A comma in the text does not make an array; only a type ending in brackets does.
  EXPECT_FALSE(nodes[11].isArray);
  EXPECT_EQ(nodes[12].intValue, 7);
  EXPECT_EQ(nodes[13].intValue, -3);
  EXPECT_FLOAT_EQ(nodes[14].floatValue, 1.25f);
}

TEST_F(GlobalNumbersTest, AnArrayTypeSplitsItsTextIntoTypedElements) {
  const auto nodes = GameDataHelper::ParseNodes(GlobalText(
      R"(,{"Data":"1,2,3","Type":"int[]"},{"Data":"a,,b","Type":"string[]"},{"Data":"0.5","Type":"float[][]"})"));
  const GameDataNode& ints = nodes[8];
  EXPECT_TRUE(ints.isArray);
  // The element type is set on the elements, not on the array node, so code must check isArray
  // before it looks for a number.
  EXPECT_FALSE(ints.isInt);
  EXPECT_EQ(ints.stringValue, "1,2,3");
  ASSERT_EQ(ints.Count(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(ints[i].isInt);
    EXPECT_EQ(ints[i].intValue, i + 1);
  }
  // An empty piece between two commas is kept as an empty string, so later elements do not move
  // down.
  EXPECT_EQ(nodes[9].Count(), 3);
  EXPECT_EQ(nodes[9][1].stringValue, "");
  ASSERT_EQ(nodes[10].Count(), 1);  // one level deep whatever the type says
  EXPECT_TRUE(nodes[10][0].isFloat);
  EXPECT_TRUE(nodes[10][0].arrayValue.empty());
  // Indexing past the end throws, whereas GetValue on the helper answers with null.
  EXPECT_THROW((void)nodes[9][3], std::out_of_range);
}

TEST_F(GlobalNumbersTest, GetValueIsNullOutsideTheList) {
  GameDataHelper* helper = runtime->CreateGameObject("Data")->AddComponent<GameDataHelper>();
  // Adding the component is enough to set the shared instance.
  EXPECT_EQ(GameDataHelper::I, helper);
  helper->Parse(GlobalText());
  ASSERT_NE(helper->GetValue(GameDataPkgId::Number_N2_Duration), nullptr);
  // The package ids are positions in the list: this one is entry 7, hence 70. Reordering the
  // table's entries would silently change what each id returns.
  EXPECT_EQ(helper->GetValue(GameDataPkgId::Number_N2_Duration)->intValue, 70);
  EXPECT_EQ(helper->GetValue(1)->intValue, 10);
  // Index 8 is one past the last of the eight entries.
  EXPECT_EQ(helper->GetValue(8), nullptr);
  EXPECT_EQ(helper->GetValue(-1), nullptr);
  // It survives scene changes.
  EXPECT_EQ(helper->gameObject().scene(), runtime->PersistentScene());
}

TEST_F(GlobalNumbersTest, AFailedParseKeepsTheOldEntries) {
  GameDataHelper* helper = runtime->CreateGameObject("Data")->AddComponent<GameDataHelper>();
  helper->Parse(GlobalText());
  // The empty list is refused for having too few entries, and the throw comes before the stored
  // list is replaced.
  EXPECT_THROW(helper->Parse("[]"), TableError);
  EXPECT_EQ(helper->Data.size(), 8u);
}

// The expected row counts from 0 and is -1 when the text as a whole is refused; the member is
// empty when no single member is at fault.
struct BadGlobals {
  const char* what;
  std::string text;
  int row;
  const char* member;
};

// Only the static parser is used here, so this fixture has no runtime or store.
class GlobalNumbersBadText : public ::testing::TestWithParam<BadGlobals> {};

TEST_P(GlobalNumbersBadText, ThrowsNamingTheEntryAndTheMember) {
  const BadGlobals& c = GetParam();
  // The exception is caught by hand because its row and member are checked, not just its type.
  try {
    (void)GameDataHelper::ParseNodes(c.text);
    FAIL() << "accepted: " << c.what;
  } catch (const TableError& e) {
    EXPECT_EQ(e.row(), c.row) << c.what << ": " << e.what();
    EXPECT_EQ(e.member(), c.member) << c.what << ": " << e.what();
  }
}

// Most cases add one bad entry after the eight good ones, so the fault is at row 8. The int limit
// is 2147483647, which 4000000000 exceeds. A JSON true is refused even for type bool, which wants
// the word as text. The last case has one entry only, yet it must report row 0 and "Data": entries
// are read before their number is checked.
INSTANTIATE_TEST_SUITE_P(
    Faults, GlobalNumbersBadText,
    ::testing::Values(
        BadGlobals{"not JSON", "[{", -1, ""},
        BadGlobals{"not an array", R"({"Data":"1","Type":"int"})", -1, ""},
        BadGlobals{"seven entries",
                   R"([{"Data":"1","Type":"int"},{"Data":"1","Type":"int"},{"Data":"1","Type":"int"},
                   {"Data":"1","Type":"int"},{"Data":"1","Type":"int"},{"Data":"1","Type":"int"},{"Data":"1","Type":"int"}])",
                   -1, ""},
        BadGlobals{"an int that is not a number", GlobalText(R"(,{"Data":"ten","Type":"int"})"), 8, "Data"},
        BadGlobals{"an int with a fraction", GlobalText(R"(,{"Data":"1.5","Type":"int"})"), 8, "Data"},
        BadGlobals{"an int out of range", GlobalText(R"(,{"Data":"4000000000","Type":"int"})"), 8, "Data"},
        BadGlobals{"a float that is not a number", GlobalText(R"(,{"Data":"fast","Type":"float"})"), 8,
                   "Data"},
        BadGlobals{"a float that is not finite", GlobalText(R"(,{"Data":"inf","Type":"float"})"), 8, "Data"},
        BadGlobals{"a bool that is neither", GlobalText(R"(,{"Data":"yes","Type":"bool"})"), 8, "Data"},
        BadGlobals{"a bad array element", GlobalText(R"(,{"Data":"1,x","Type":"int[]"})"), 8, "Data"},
        BadGlobals{"an unknown type", GlobalText(R"(,{"Data":"1","Type":"long"})"), 8, "Type"},
        BadGlobals{"no type", GlobalText(R"(,{"Data":"1"})"), 8, "Type"},
        BadGlobals{"a type that is not text", GlobalText(R"(,{"Data":"1","Type":3})"), 8, "Type"},
        BadGlobals{"no data", GlobalText(R"(,{"Type":"int"})"), 8, "Data"},
        BadGlobals{"data that is a bool", GlobalText(R"(,{"Data":true,"Type":"bool"})"), 8, "Data"},
        BadGlobals{"an entry that is not an object", GlobalText(",5"), 8, ""},
        BadGlobals{"a member of another name", GlobalText(R"(,{"Data":"1","Type":"int","Note":"x"})"), 8,
                   "Note"},
        BadGlobals{"a bad first entry", R"([{"Data":"x","Type":"int"}])", 0, "Data"}));

}  // namespace
}  // namespace RaceGame::Data::test
