// The value helpers of GameHelper: short numbers with units, saved child arrays, the camera's field
// of view on narrow screens and the selected paint's material.
#include "game/data/game_helper.h"
#include "engine/input/screen.h"
#include "game/data/game_define.h"
#include "game/data/store_tools.h"

#include "data_test_support.h"

namespace RaceGame::Data::test {
namespace {

// Feeds GameHelper fixed values, saved texts, screen sizes and a small paint table, and compares
// the results exactly. The screen resolution is state shared by the whole process, so the
// tear-down resets it before the base class releases the rest; otherwise one test's size would
// reach the next.
class GameHelperTest : public DataTest {
 protected:
  void TearDown() override {
    engine::Screen::ResetResolution();
    DataTest::TearDown();
  }
};

TEST_F(GameHelperTest, NumberFormatByFlagShortensWithUnits) {
  struct Case {
    float value;
    const char* text;
  };
  // The unit is chosen before rounding, so 999999 becomes 999.999 thousands and then "1000K", not
  // "1M". Halves round away from zero (2.5 million gives "3M"), and a negative value is not
  // shortened.
  const Case cases[] = {
      {0.0f, "0"},        {999.0f, "999"},     {999.4f, "999"},      {1000.0f, "1K"},  {1500.0f, "2K"},
      {2500000.0f, "3M"}, {1.0e9f, "1B"},      {2.0e12f, "2T"},      {2.0e15f, "2Qa"}, {2.0e18f, "2Qi"},
      {2.0e21f, "2Sx"},   {-1500.0f, "-1500"}, {999999.0f, "1000K"},
  };
  for (const Case& c : cases) EXPECT_EQ(GameHelper::NumberFormatByFlag(c.value), c.text) << c.value;
}

TEST_F(GameHelperTest, AValuePastTheLastUnitStaysInTheLastUnit) {
  EXPECT_EQ(GameHelper::NumberFormatByFlag(1.0e24f), "1000Sx");
  EXPECT_EQ(GameHelper::NumberFormatByFlag(3.0e27f), "3000000Sx");
  const std::vector<std::string> none;
  EXPECT_EQ(GameHelper::NumberFormat(1500.0f, none, 1000, "0"), "1500");
}

TEST_F(GameHelperTest, NumberFormatWithDecimals) {
  const std::vector<std::string> units(GameHelper::NumberConvert_EN.begin(),
                                       GameHelper::NumberConvert_EN.end());
  // The default format shows at most two decimals and drops trailing zeros; "0.00" further down
  // keeps them.
  EXPECT_EQ(GameHelper::NumberFormat(1500.0f, units, 1000), "1.5K");
  EXPECT_EQ(GameHelper::NumberFormat(1234.0f, units, 1000), "1.23K");
  EXPECT_EQ(GameHelper::NumberFormat(1000.0f, units, 1000), "1K");
  EXPECT_EQ(GameHelper::NumberFormat(12.5f, units, 1000, "0.00"), "12.50");
  EXPECT_EQ(GameHelper::NumberFormat(0.25f, units, 1000, "0.#"), "0.3");
}

TEST_F(GameHelperTest, CreateChildDataTakesThePaddedSavedArrayOrZeros) {
  std::vector<int> data{9, 9};
  GameHelper::CreateChildData(data, "Child", 3);
  EXPECT_EQ(data, (std::vector<int>{0, 0, 0}));
  engine::Prefs::SetString("Child", "4,5");
  GameHelper::CreateChildData(data, "Child", 3);
  EXPECT_EQ(data, (std::vector<int>{4, 5, 0}));
  engine::Prefs::SetString("Child", "1,2,3,4");
  GameHelper::CreateChildData(data, "Child", 3);
  // The count is a minimum: a longer saved array is not cut.
  EXPECT_EQ(data, (std::vector<int>{1, 2, 3, 4}));
  engine::Prefs::SetString("Child", "1,?");
  GameHelper::CreateChildData(data, "Child", 2);
  // One unreadable element discards the whole saved text, so the good 1 is lost too.
  EXPECT_EQ(data, (std::vector<int>{0, 0}));
}

TEST_F(GameHelperTest, ANarrowerScreenWidensTheView) {
  struct Case {
    int width;
    int height;
    float expected;
  };
  // The reference shape is 1080 by 1920. At 1080 by 2400 the angle grows by 2400 / 1920, so 60
  // becomes 75; the wider 1440 by 1920 keeps 60.
  const Case cases[] = {{1080, 1920, 60.0f}, {1080, 2400, 75.0f}, {1440, 1920, 60.0f}, {720, 1280, 60.0f}};
  for (const Case& c : cases) {
    engine::Screen::SetResolution(c.width, c.height);
    EXPECT_FLOAT_EQ(GameHelper::CalcCamerafieldOfView(60.0f), c.expected) << c.width << "x" << c.height;
  }
}

TEST_F(GameHelperTest, MotoColorIsTheSelectedPaintsMaterial) {
  Load<PaintData<>>(PaintText(4));
  GameDefine::PlayerPaintId = 2;
  EXPECT_EQ(GameHelper::GetMotoColor(), "Material/Paint/P2");
  EXPECT_EQ(GameHelper::GetMotoColor(1), "Material/Paint/P1");
  // Four paints are loaded, so 5 wraps to 1; the unset selection -1 gives an empty text instead of
  // wrapping.
  EXPECT_EQ(GameHelper::GetMotoColor(5), "Material/Paint/P1");  // ids wrap round
  GameDefine::PlayerPaintId = -1;
  EXPECT_EQ(GameHelper::GetMotoColor(), "");
}

}  // namespace
}  // namespace RaceGame::Data::test
