#pragma once
// GameHelper: the operations on the player's state (GameDefine) — loading and saving it, money and
// nitro, the level to play next, the motorbike parameters that follow from the tables and the
// upgrade levels — and the level reports the game sends to analytics.
#include <array>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/async_operation.h"
#include "game/data/game_collect.h"
#include "game/data/table_rows.h"

namespace RaceGame::Data {

class DataProgress;

class GameHelper {
 public:
  /// Units of NumberFormatByFlag: "", "K", "M", "B", "T", "Qa", "Qi", "Sx".
  static const std::array<std::string, 8> NumberConvert_EN;

  // --- The player's state -------------------------------------------------------------------------
  /// Loads GameDefine from the store (each key defaults to the field's present value), then the
  /// settings. Once, at start-up.
  static void InitData();
  /// Music, sound and vibration switches from the store (each on when not saved).
  static void ReadGameSetting();
  /// Saves the music, sound and vibration switches.
  static void SaveGameSetting();
  /// Saves the level counters, the money and the three selected ids.
  static void SavePlayerData();
  /// Saves the selected motorbike, rider and paint.
  static void SavePlayerId();
  /// Adds `_number` nitro charges (negative takes away; no bounds); saves when `_isSave`.
  static void UpdateN2(int _number, bool _isSave = true);
  /// Uses one nitro charge: false, changing nothing, when there is none.
  static bool UseN2(bool _isSave = true);
  /// Pays `_count`: false, changing nothing, when the money is short.
  static bool UseMoney(int _count, bool isSave = false);
  /// Adds `_count` (negative takes away).
  static void AddMoney(int _count, bool isSave = false);
  /// Records the race being entered (after level_is_boss is set).
  static void CheckLevelProgress();
  /// "Level_Boss" in a boss race, else "Level".
  static std::string GetLevelKey();
  /// The level number reports use: level_boss_progress in a boss race, else level_progress.
  static int GetLevel();
  /// "L_" and the number with at least four digits ("L_0007").
  static std::string LevelFormat(int _level);
  /// The level to play next: the next boss level while the boss progress is active, else the next
  /// ordinary level (both wrap round). nullptr, logged, before the tables are loaded.
  static const LevelDataNode* GetLevelData();
  /// Adds the next level's scene beside the loaded ones; `callback` gets the finished operation.
  /// nullptr (logged) when there is no level to load.
  static engine::AsyncOperationPtr LoadLevelAsync(std::function<void(engine::AsyncOperation&)> callback);
  /// The boss progress kept with the tables, or nullptr.
  static std::shared_ptr<DataProgress> GetBossProgress();
  /// Material path of paint `_id` (a negative id means the selected paint); "" when there is none.
  static std::string GetMotoColor(int _id = -1);
  /// `_floatValue` divided by `number` while it is at least `number`, formatted with `_format`
  /// ("0", "0.##": digits '0' always shown, '#' when not zero; rounded half away from zero) and
  /// followed by the unit reached. A value past the last unit stays in the last unit.
  static std::string NumberFormat(float _floatValue, std::span<const std::string> arr, int number,
                                  std::string_view _format = "0.##");
  /// NumberFormat(_number, NumberConvert_EN, 1000, "0"): 1500 -> "2K".
  static std::string NumberFormatByFlag(float _number);
  /// `data` = the array saved under `_key`, or `len` zeros when there is none; a shorter one is
  /// padded with zeros to `len`.
  static void CreateChildData(std::vector<int>& data, std::string_view _key, int len);
  /// The larger of `Default` and `Default` * (reference aspect / screen aspect): a screen narrower
  /// than 1080:1920 widens the view.
  static float CalcCamerafieldOfView(float Default);

  // --- Motorbike parameters -----------------------------------------------------------------------
  /// data[0] .. data[1] at t = _level / _level_Max, t clamped to 0..1.
  static float CalcMotoParams(const std::array<float, 2>& data, int _level, int _level_Max = 5);
  /// The same on two ints, truncated towards zero (upgrade prices).
  static int CalcMotoParams(const std::array<int, 2>& data, int _level, int _level_Max = 5);
  /// Handling of the drive model: 0.45 .. 0.05.
  static float CalcHandleInGame(int _level, int _level_Max = 5);
  /// Acceleration of the drive model: 4000 .. 5000.
  static float CalcAccelerationInGame(int _level, int _level_Max = 5);
  /// Parameter `_id` of motorbike `_motoId` at its upgrade levels: 0 handling, 1 top speed (display
  /// units), 2 acceleration; 0 for any other id.
  static float GetMotoParams(int _id, int _motoId);
  /// Fill of a repair-shop bar: `_value` / 16 (handling), / 400 (top speed), / 150 (acceleration),
  /// clamped to 0..1; 0 for any other id.
  static float CalcMotoParamsInInterval(int _id, float _value);
  /// The motorbikes offered next: the first two locked ones.
  static std::vector<int> GetNewCarId();

  // --- Level reports ------------------------------------------------------------------------------
  static void OnLevelBegin();
  static void OnLevelComplete();
  static void OnLevelFail();
  /// "Level_Enter".
  static void OnCustomLevelEnter();
  /// "Level_Start", and "Level_Once_Enter" the first time this level is started (remembered in
  /// "LevelOnceBegin" / "LevelBossOnceBegin").
  static void OnCustomLevelBegin();
  /// "Level_Fail".
  static void OnCustomLevelFail();
  /// "Level_Victory".
  static void OnCustomLevelSuccess();
  /// "Level_Pass_D<day>" up to day 15 after the first launch.
  static void OnCustomLevelPassByDay();
  static void OnCustomEvent(std::string_view _event, std::string_view _flag, std::string_view _params);
  /// The event with the level key and the formatted level.
  static void OnCustomLevelEvent(std::string_view _event);
  /// The event with "<key>_<level, four digits>" and `_flag`.
  static void OnCustomLevelEvent_Params(std::string_view _event, std::string_view _flag);
  /// "Level_Time_<screen>" with the time spent on it (whole seconds rounded up to 5 when
  /// `isIntMode`, else one decimal).
  static void OnCustomLevelEvent_Params_UI_Time(GameCollectUI uI_flag, bool isIntMode);
};

}  // namespace RaceGame::Data
