// The level reports of GameHelper. Each builds the event the analytics service receives from the
// player's state; until the game has its analytics service the reports go to the game's log.
#include <string>

#include "game/data/date_helper.h"
#include "game/data/game_define.h"
#include "game/data/game_helper.h"
#include "game/data/store_tools.h"
#include "game/framework/tarn_debug.h"

namespace RaceGame::Data {

using TarnFramework::Core::TarnDebug;

namespace {

// The views are copied into strings first because std::string has no operator+ that takes a
// string_view.
void SendEvent(std::string_view event, std::string_view flag, std::string_view params) {
  TarnDebug::Info("Analytics OnEvent " + std::string(event) + " " + std::string(flag) + " " +
                  std::string(params));
}

void SendProgression(std::string_view kind, const std::string& levelName) {
  TarnDebug::Info("Analytics " + std::string(kind) + " " + levelName);
}

// "<key>_<level>": the level name progression reports carry ("Level_L_0003").
std::string LevelName() {
  return GameHelper::GetLevelKey() + "_" + GameHelper::LevelFormat(GameHelper::GetLevel());
}

// "<key>_<level, four digits>" ("Level_0012").
std::string LevelFlag() {
  // Dropping two characters relies on LevelFormat starting with "L_"; if that prefix changes
  // length, the flags come out wrong.
  const std::string formatted = GameHelper::LevelFormat(GameHelper::GetLevel());  // "L_0012"
  return GameHelper::GetLevelKey() + "_" + formatted.substr(2);
}

}  // namespace

void GameHelper::OnLevelBegin() {
  SendProgression("OnLevelBegin", LevelName());
}

void GameHelper::OnLevelComplete() {
  SendProgression("OnLevelComplete", LevelName());
}

void GameHelper::OnLevelFail() {
  // The suffix becomes part of the level name, so level 12 of an ordinary race is logged as
  // "Level_L_0012 Fail".
  SendProgression("OnLevelFail", LevelName() + " Fail");
}

void GameHelper::OnCustomLevelEnter() {
  OnCustomLevelEvent("Level_Enter");
}

// Sends the start report on every call and the first-entry report only when the level is above the
// highest one already recorded. Boss and ordinary races keep separate marks, so level_is_boss has
// to be set before this runs.
void GameHelper::OnCustomLevelBegin() {
  OnCustomLevelEvent("Level_Start");
  if (GameDefine::level_is_boss) {
    // With the mark at 3 and boss_level 4 the event goes out and the mark becomes 4; a restart of
    // boss level 4 then finds 4 < 4 false and sends nothing.
    if (GameDefine::level_boss_once_begin < GameDefine::boss_level) {
      OnCustomLevelEvent("Level_Once_Enter");
      GameDefine::level_boss_once_begin = GameDefine::boss_level;
      StoreTools::SetInt("LevelBossOnceBegin", GameDefine::level_boss_once_begin);
    }
  } else if (GameDefine::level_once_begin < GameDefine::level) {
    OnCustomLevelEvent("Level_Once_Enter");
    GameDefine::level_once_begin = GameDefine::level;
    // Storing the mark carries it over to the next run; kept in memory alone, the same level would
    // count as a first entry again after a restart.
    StoreTools::SetInt("LevelOnceBegin", GameDefine::level_once_begin);
  }
}

void GameHelper::OnCustomLevelFail() {
  OnCustomLevelEvent("Level_Fail");
}

void GameHelper::OnCustomLevelSuccess() {
  OnCustomLevelEvent("Level_Victory");
}

void GameHelper::OnCustomLevelPassByDay() {
  // Without the date helper there is no day number to put in the event name, so nothing is sent.
  if (DateHelper::I == nullptr) return;
  const int day = DateHelper::I->GetDayNumber();
  if (day <= 15) OnCustomLevelEvent("Level_Pass_D" + std::to_string(day));
}

void GameHelper::OnCustomEvent(std::string_view _event, std::string_view _flag, std::string_view _params) {
  SendEvent(_event, _flag, _params);
}

void GameHelper::OnCustomLevelEvent(std::string_view _event) {
  // The strings built here are temporaries that live until SendEvent returns, so passing them as
  // views is sound as long as SendEvent keeps none of them.
  SendEvent(_event, GetLevelKey(), LevelFormat(GetLevel()));
}

void GameHelper::OnCustomLevelEvent_Params(std::string_view _event, std::string_view _flag) {
  SendEvent(_event, LevelFlag(), _flag);
}

void GameHelper::OnCustomLevelEvent_Params_UI_Time(GameCollectUI uI_flag, bool isIntMode) {
  if (GameCollect::I == nullptr) return;
  // The text is held in a local because the next call takes it as a view.
  const std::string time =
      isIntMode ? GameCollect::I->GetTimeIntFormat(uI_flag) : GameCollect::I->GetTimeFloatFormat(uI_flag);
  OnCustomLevelEvent_Params("Level_Time_" + GameCollectUIName(uI_flag), time);
}

}  // namespace RaceGame::Data
