// The player's state: start-up load, saving, money and nitro, entering races, first starts, the
// settings and the first-launch day count.
#include "game/data/game_define.h"
#include "game/data/game_helper.h"
#include "game/data/store_tools.h"
#include "game/data/vibration_controller.h"

#include "data_test_support.h"

namespace RaceGame::Data::test {
namespace {

using TarnFramework::Core::VibrationController;

// Follows the player's state between the static GameDefine fields, which the game works on, and
// the preferences, which outlive a run. GameHelper moves values between the two: InitData loads,
// the save calls write, and the money, nitro and level calls change fields and save in some cases.
// The tests therefore check both sides, often with a default that could not be a saved value. A
// new root puts the fields back to their initial values, so tests do not inherit each other's
// state.
class GameStateTest : public DataTest {};

TEST_F(GameStateTest, FirstLaunchStartsFromNothingAndRemembersTheDay) {
  DateHelper::CreateInstance();
  GameHelper::InitData();
  EXPECT_EQ(GameDefine::level, 0);
  EXPECT_EQ(GameDefine::boss_level, 0);
  EXPECT_EQ(GameDefine::money, 0);
  EXPECT_EQ(GameDefine::PlayerN2, 0);
  EXPECT_EQ(GameDefine::PlayerMotoId, 0);
  EXPECT_EQ(GameDefine::PlayerRoleId, 0);
  EXPECT_EQ(GameDefine::PlayerPaintId, 0);
  // Level 0 is a real level, so "none entered yet" has to be -1; with 0 here, entering the first
  // level would look already recorded.
  EXPECT_EQ(GameDefine::level_progress, -1);
  EXPECT_EQ(GameDefine::level_boss_progress, -1);
  EXPECT_EQ(GameDefine::level_once_begin, -1);
  EXPECT_EQ(GameDefine::level_boss_once_begin, -1);
  EXPECT_TRUE(GameDefine::isMusicOn);
  EXPECT_TRUE(GameDefine::isSoundOn);
  EXPECT_EQ(engine::Prefs::GetInt("First_Login", 0), static_cast<int>(now));
  EXPECT_EQ(DateHelper::I->first_login_time, static_cast<int>(now));
}

TEST_F(GameStateTest, InitDataReadsEverySavedKey) {
  struct Key {
    const char* key;
    int value;
    int* field;
  };
  // These key texts are the format of existing saves. A renamed key would be read as missing, and
  // the player would lose that value.
  const Key keys[] = {
      {"Boss_Level", 2, &GameDefine::boss_level},
      {"Level", 9, &GameDefine::level},
      {"Money", 1234, &GameDefine::money},
      {"LevelOnceBegin", 8, &GameDefine::level_once_begin},
      {"LevelBossOnceBegin", 1, &GameDefine::level_boss_once_begin},
      {"Level_Progress", 9, &GameDefine::level_progress},
      {"Level_Boss_Progress", 2, &GameDefine::level_boss_progress},
      {"PlayerN2", 3, &GameDefine::PlayerN2},
      {"PlayerMotoId", 4, &GameDefine::PlayerMotoId},
      {"PlayerRoleId", 5, &GameDefine::PlayerRoleId},
      {"PlayerPaintId", 6, &GameDefine::PlayerPaintId},
  };
  for (const Key& k : keys) engine::Prefs::SetInt(k.key, k.value);
  // The two switches are saved with opposite values so that a mix-up between them shows.
  engine::Prefs::SetInt("MusicSetting", 0);
  engine::Prefs::SetInt("SoundSetting", 1);
  GameHelper::InitData();
  for (const Key& k : keys) EXPECT_EQ(*k.field, k.value) << k.key;
  EXPECT_FALSE(GameDefine::isMusicOn);
  EXPECT_TRUE(GameDefine::isSoundOn);
}

TEST_F(GameStateTest, SavePlayerDataWritesTheCountersMoneyAndIds) {
  GameDefine::boss_level = 1;
  GameDefine::level = 7;
  GameDefine::money = 480;
  GameDefine::PlayerMotoId = 2;
  GameDefine::PlayerRoleId = 3;
  GameDefine::PlayerPaintId = 4;
  GameDefine::PlayerN2 = 5;  // not part of the player data
  GameHelper::SavePlayerData();
  EXPECT_EQ(engine::Prefs::GetInt("Boss_Level", -1), 1);
  EXPECT_EQ(engine::Prefs::GetInt("Level", -1), 7);
  EXPECT_EQ(engine::Prefs::GetInt("Money", -1), 480);
  EXPECT_EQ(engine::Prefs::GetInt("PlayerMotoId", -1), 2);
  EXPECT_EQ(engine::Prefs::GetInt("PlayerRoleId", -1), 3);
  EXPECT_EQ(engine::Prefs::GetInt("PlayerPaintId", -1), 4);
  // Nitro is saved by its own calls, UpdateN2 and UseN2, so a plain player save leaves its key
  // alone.
  EXPECT_FALSE(engine::Prefs::HasKey("PlayerN2"));

  // Both fields change in memory, but the id save may write only the id; the stored level stays at
  // 7.
  GameDefine::PlayerMotoId = 6;
  GameDefine::level = 8;
  GameHelper::SavePlayerId();
  EXPECT_EQ(engine::Prefs::GetInt("PlayerMotoId", -1), 6);
  EXPECT_EQ(engine::Prefs::GetInt("Level", -1), 7);  // ids only
}

TEST_F(GameStateTest, UseMoneyRefusesWhenShortAndSavesOnlyWhenAsked) {
  GameDefine::money = 99;
  // A refused purchase changes neither the balance nor the store, even when saving was asked for.
  EXPECT_FALSE(GameHelper::UseMoney(100, true));
  EXPECT_EQ(GameDefine::money, 99);
  EXPECT_FALSE(engine::Prefs::HasKey("Money"));

  // A balance equal to the price is enough, and without the save flag the new balance stays in
  // memory only.
  GameDefine::money = 100;
  EXPECT_TRUE(GameHelper::UseMoney(100));
  EXPECT_EQ(GameDefine::money, 0);
  EXPECT_FALSE(engine::Prefs::HasKey("Money"));

  GameDefine::money = 100;
  EXPECT_TRUE(GameHelper::UseMoney(30, true));
  EXPECT_EQ(engine::Prefs::GetInt("Money", -1), 70);
}

TEST_F(GameStateTest, AddMoneyAndNitroNeverRefuse) {
  GameHelper::AddMoney(50);
  // Unlike UseMoney, AddMoney takes a negative amount below zero: 50 - 80 leaves -30, and that is
  // what is saved.
  GameHelper::AddMoney(-80, true);
  EXPECT_EQ(GameDefine::money, -30);
  EXPECT_EQ(engine::Prefs::GetInt("Money", 0), -30);

  GameHelper::UpdateN2(2);
  EXPECT_EQ(engine::Prefs::GetInt("PlayerN2", -1), 2);
  // UpdateN2 saves unless told not to, so the field goes to 2 - 5 = -3 while the store keeps 2.
  GameHelper::UpdateN2(-5, false);
  EXPECT_EQ(GameDefine::PlayerN2, -3);
  EXPECT_EQ(engine::Prefs::GetInt("PlayerN2", -1), 2);
}

TEST_F(GameStateTest, BalancesStopAtTheEndOfTheIntRangeInsteadOfWrapping) {
  GameDefine::money = 2147483000;
  // The sum would be 2147484000, which is 353 past the largest int; plain int addition would
  // overflow, which is undefined in C++.
  GameHelper::AddMoney(1000);
  EXPECT_EQ(GameDefine::money, 2147483647);
  GameDefine::PlayerN2 = -2147483647;
  GameHelper::UpdateN2(-10, false);
  // The smallest int is written as a subtraction because 2147483648 does not fit an int literal
  // before the minus is applied.
  EXPECT_EQ(GameDefine::PlayerN2, -2147483647 - 1);
}

TEST_F(GameStateTest, UseN2TakesOneChargeWhileThereIsOne) {
  GameDefine::PlayerN2 = 1;
  EXPECT_TRUE(GameHelper::UseN2());
  EXPECT_EQ(GameDefine::PlayerN2, 0);
  EXPECT_EQ(engine::Prefs::GetInt("PlayerN2", -1), 0);
  EXPECT_FALSE(GameHelper::UseN2());
  EXPECT_EQ(GameDefine::PlayerN2, 0);
  GameDefine::PlayerN2 = -2;
  // A balance already below zero is refused as well and left as it is, not raised to zero.
  EXPECT_FALSE(GameHelper::UseN2(false));
  EXPECT_EQ(GameDefine::PlayerN2, -2);
}

TEST_F(GameStateTest, EnteringARaceRecordsItOnce) {
  GameDefine::level = 3;
  GameHelper::CheckLevelProgress();
  EXPECT_EQ(GameDefine::level_progress, 3);
  EXPECT_EQ(engine::Prefs::GetInt("Level_Progress", -1), 3);
  // Deleting the key makes a repeated write visible: if the second call saved again, the key would
  // be back.
  engine::Prefs::DeleteKey("Level_Progress");
  GameHelper::CheckLevelProgress();  // same level: nothing to write
  EXPECT_FALSE(engine::Prefs::HasKey("Level_Progress"));
  EXPECT_FALSE(engine::Prefs::HasKey("Level_Boss_Progress"));

  // Boss races have their own counter and key, so entering one must leave the normal level's
  // progress at 3.
  GameDefine::level_is_boss = true;
  GameDefine::boss_level = 1;
  GameHelper::CheckLevelProgress();
  EXPECT_EQ(GameDefine::level_boss_progress, 1);
  EXPECT_EQ(engine::Prefs::GetInt("Level_Boss_Progress", -1), 1);
  EXPECT_EQ(GameDefine::level_progress, 3);
}

TEST_F(GameStateTest, LevelKeyAndNumberFollowTheRaceKind) {
  GameDefine::level_progress = 12;
  GameDefine::level_boss_progress = 2;
  EXPECT_EQ(GameHelper::GetLevelKey(), "Level");
  // The number comes from the recorded progress, not from GameDefine::level, which is still 0
  // here.
  EXPECT_EQ(GameHelper::GetLevel(), 12);
  GameDefine::level_is_boss = true;
  EXPECT_EQ(GameHelper::GetLevelKey(), "Level_Boss");
  EXPECT_EQ(GameHelper::GetLevel(), 2);
}

TEST_F(GameStateTest, LevelFormatPadsToFourDigits) {
  // The padding counts digits only, so -3 gives "-0003", and a number longer than four digits is
  // not cut.
  const std::pair<int, const char*> cases[] = {
      {7, "L_0007"}, {0, "L_0000"}, {12, "L_0012"}, {12345, "L_12345"}, {-3, "L_-0003"}};
  for (const auto& [level, text] : cases) EXPECT_EQ(GameHelper::LevelFormat(level), text) << level;
}

TEST_F(GameStateTest, FirstStartOfALevelIsReportedOnce) {
  GameDefine::level = 4;
  GameDefine::level_progress = 4;
  GameHelper::OnCustomLevelBegin();
  EXPECT_TRUE(Logged({"Level_Start", "Level", "L_0004"}));
  EXPECT_TRUE(Logged({"Level_Once_Enter", "L_0004"}));
  EXPECT_EQ(GameDefine::level_once_begin, 4);
  EXPECT_EQ(engine::Prefs::GetInt("LevelOnceBegin", -1), 4);
  // Clearing the log leaves only the second call's lines, so the missing once-only report cannot
  // be hidden by the first call's.
  log.Clear();
  GameHelper::OnCustomLevelBegin();
  EXPECT_TRUE(Logged({"Level_Start"}));
  EXPECT_FALSE(Logged({"Level_Once_Enter"}));

  GameDefine::level_is_boss = true;
  // Boss race 0 still counts as a first start because the remembered value begins at -1.
  GameDefine::boss_level = 0;
  GameDefine::level_boss_progress = 0;
  GameHelper::OnCustomLevelBegin();
  EXPECT_TRUE(Logged({"Level_Once_Enter", "Level_Boss", "L_0000"}));
  EXPECT_EQ(engine::Prefs::GetInt("LevelBossOnceBegin", -9), 0);
}

TEST_F(GameStateTest, DayReportStopsAfterDayFifteen) {
  DateHelper::CreateInstance();
  // The first launch is stored before the clock moves, so this is day 15, the last one reported;
  // one more day gives 16 and silence.
  now += 15 * 86400;
  GameHelper::OnCustomLevelPassByDay();
  EXPECT_TRUE(Logged({"Level_Pass_D15"}));
  log.Clear();
  now += 86400;
  GameHelper::OnCustomLevelPassByDay();
  EXPECT_FALSE(Logged({"Level_Pass_D"}));
}

TEST_F(GameStateTest, DayNumberCountsWholeDaysSinceTheFirstLaunch) {
  DateHelper::CreateInstance();
  EXPECT_EQ(DateHelper::I->GetDayNumber(), 0);
  // The clock starts 80000 seconds into a UTC day, so this step crosses midnight and the count is
  // still 0. Days are full spans of 86400 seconds since the first launch, not calendar dates.
  now += 86399;
  EXPECT_EQ(DateHelper::I->GetDayNumber(), 0);
  now += 1;
  EXPECT_EQ(DateHelper::I->GetDayNumber(), 1);
  // A later launch keeps the first day.
  const int first = DateHelper::I->first_login_time;
  // A second helper stands for a later start. The clock is now a day ahead, so overwriting the
  // saved first launch would change the value.
  DateHelper later;
  later.Init();
  EXPECT_EQ(later.first_login_time, first);
}

TEST_F(GameStateTest, SettingsSwitchMusicSoundAndVibration) {
  auto* vibration = runtime->CreateGameObject("Vibration")->AddComponent<VibrationController>();
  GameHelper::ReadGameSetting();
  EXPECT_TRUE(vibration->vibrate);

  GameDefine::isMusicOn = false;
  vibration->vibrate = false;
  GameHelper::SaveGameSetting();
  EXPECT_EQ(engine::Prefs::GetInt("MusicSetting", -1), 0);
  EXPECT_EQ(engine::Prefs::GetInt("SoundSetting", -1), 1);
  EXPECT_EQ(engine::Prefs::GetInt("ShakeSetting", -1), 0);

  // Memory is set against the saved values, so a read that did nothing would fail the checks
  // below.
  GameDefine::isMusicOn = true;
  vibration->vibrate = true;
  GameHelper::ReadGameSetting();
  EXPECT_FALSE(GameDefine::isMusicOn);
  EXPECT_FALSE(vibration->vibrate);
}

TEST_F(GameStateTest, WithoutAVibrationControllerTheSavedSwitchIsKept) {
  engine::Prefs::SetInt("ShakeSetting", 0);
  GameHelper::ReadGameSetting();
  // With no controller there is no vibration state to save, and writing a default would turn the
  // player's saved "off" back on.
  GameHelper::SaveGameSetting();
  EXPECT_EQ(engine::Prefs::GetInt("ShakeSetting", -1), 0);
}

TEST_F(GameStateTest, AFreshRootStartsFromTheInitialState) {
  GameDefine::level = 5;
  GameDefine::money = 900;
  GameDefine::level_is_boss = true;
  GameDefine::UpgradeMax = 7;
  // The fields are static and outlive the runtime; it is the new root that resets them. The old
  // root pointer is dead after this line, so it must be set again.
  runtime.reset();
  runtime = TarnFramework::Core::test::MakeRuntime();
  root = TarnFramework::Core::test::AddRoot(*runtime);
  EXPECT_EQ(GameDefine::level, 0);
  EXPECT_EQ(GameDefine::money, 0);
  EXPECT_FALSE(GameDefine::level_is_boss);
  EXPECT_EQ(GameDefine::UpgradeMax, 5);
}

}  // namespace
}  // namespace RaceGame::Data::test
