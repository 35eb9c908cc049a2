// Screen times and per-screen counters for the reports.
#include "game/data/game_collect.h"
#include "engine/core/time.h"
#include "game/data/game_define.h"

#include "data_test_support.h"

namespace RaceGame::Data::test {
namespace {

// Checks how a screen's stamp, set by UIChange, is turned into time texts and how per-screen
// counters are kept in cache groups. Each timing test sets the real clock, enters a screen, moves
// the clock on and reads the elapsed time. The clock is set by hand, so no test waits. The fixture
// makes its collector after the base set-up, which supplies the root and the cache manager.
class GameCollectTest : public DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    collect = GameCollect::CreateInstance();
  }
  /// Real time since start-up as the reports read it.
  static void SetRealTime(double seconds) { engine::Time::State().realtimeSinceStartup = seconds; }
  GameCollect* collect = nullptr;
};

TEST_F(GameCollectTest, OneInstancePerRoot) {
  EXPECT_EQ(GameCollect::CreateInstance(), collect);
  EXPECT_EQ(GameCollect::I, collect);
}

TEST_F(GameCollectTest, WholeSecondTimesRoundUpToFiveAndStopAtThirty) {
  struct Case {
    double seconds;
    const char* text;
  };
  const Case cases[] = {{0.0, "0"},   {1.0, "5"},   {4.9, "5"},  {5.0, "5"},
                        {12.0, "15"}, {26.2, "30"}, {47.0, "30"}};
  for (const Case& c : cases) {
    // Reading a time uses up its stamp, so each case enters the screen anew; 12 seconds gives
    // "15", and 47 is capped at "30".
    SetRealTime(100.0);
    collect->UIChange(GameCollectUI::Ready);
    SetRealTime(100.0 + c.seconds);
    EXPECT_EQ(collect->GetTimeIntFormat(GameCollectUI::Ready), c.text) << c.seconds << " s";
  }
}

TEST_F(GameCollectTest, AStampIsUsedUpByItsFirstRead) {
  SetRealTime(10.0);
  collect->UIChange(GameCollectUI::Upgrade, true);
  EXPECT_EQ(collect->ui_flag, GameCollectUI::Upgrade);
  SetRealTime(17.0);
  EXPECT_EQ(collect->GetTimeIntFormat(GameCollectUI::Upgrade), "10");
  // With the stamp gone, the whole-second text falls back to "0", while the raw read gives -1.
  EXPECT_EQ(collect->GetTimeIntFormat(GameCollectUI::Upgrade), "0");
  EXPECT_EQ(collect->GetTimeStamp(GameCollectUI::Upgrade), -1.0f);
}

TEST_F(GameCollectTest, OneDecimalTimes) {
  SetRealTime(2.0);
  collect->UIChange(GameCollectUI::Loading);
  SetRealTime(5.25);
  // The elapsed 3.25 is exact in binary, so this is a true tie; rounding half to even would give
  // "3.2".
  EXPECT_EQ(collect->GetTimeFloatFormat(GameCollectUI::Loading), "3.3");  // half away from zero
  EXPECT_EQ(collect->GetTimeFloatFormat(GameCollectUI::Loading), "-1.0");
}

TEST_F(GameCollectTest, TimeInTheBackgroundDoesNotCount) {
  runtime->Tick();  // the root hears application events once it has started
  SetRealTime(10.0);
  collect->UIChange(GameCollectUI::Garage);
  SetRealTime(12.0);
  runtime->SendApplicationPause(true);
  SetRealTime(40.0);
  runtime->SendApplicationPause(false);
  SetRealTime(43.0);
  // 33 seconds passed since entry, less the 28 spent paused: 2 before the pause and 3 after it.
  EXPECT_FLOAT_EQ(collect->GetTimeStamp(GameCollectUI::Garage), 5.0f);
  // A screen entered after the background stretch keeps all of its time.
  collect->UIChange(GameCollectUI::Setting);
  SetRealTime(45.0);
  EXPECT_FLOAT_EQ(collect->GetTimeStamp(GameCollectUI::Setting), 2.0f);
}

TEST_F(GameCollectTest, GoingToTheBackgroundIsReportedWithTheScreen) {
  GameDefine::level_progress = 12;
  collect->UIChange(GameCollectUI::Ready);
  // Calling the root directly needs no earlier tick, unlike an event sent through the runtime.
  root->OnApplicationPause(true);
  EXPECT_TRUE(Logged({"Level_BackGround", "Level_0012", "Ready"}));
}

TEST_F(GameCollectTest, CountersLiveInTheScreensGroup) {
  collect->UICacheAddInt(GameCollectUI::Ready, "Setting", 1);
  collect->UICacheAddInt(GameCollectUI::Ready, "Setting", 1);
  collect->UICacheSetInt(GameCollectUI::Ready, "Garage", 4);
  CacheGroup* group = CacheManager::instance->GetGroup("Ready");
  ASSERT_NE(group, nullptr);
  EXPECT_FALSE(group->isDump);
  // The counter's key is the screen name, an underscore and the counter name, inside a group named
  // after the screen.
  EXPECT_EQ(group->GetInt("Ready_Setting", 0), 2);
  EXPECT_EQ(collect->UICacheGetInt(GameCollectUI::Ready, "Garage", 0), 4);
  EXPECT_EQ(collect->UICacheGetInt(GameCollectUI::Upgrade, "Garage", 7), 7);  // no such group
  collect->UIClearCache(GameCollectUI::Ready);
  EXPECT_EQ(collect->UICacheGetInt(GameCollectUI::Ready, "Setting", 0), 0);
  collect->UIClearCache(GameCollectUI::Result);  // no group: nothing happens
}

TEST_F(GameCollectTest, ScreenNames) {
  EXPECT_EQ(GameCollectUIName(GameCollectUI::None), "None");
  EXPECT_EQ(GameCollectUIName(GameCollectUI::PropUnlock), "PropUnlock");
  EXPECT_EQ(GameCollectUIName(GameCollectUI::Setting), "Setting");
}

}  // namespace
}  // namespace RaceGame::Data::test
