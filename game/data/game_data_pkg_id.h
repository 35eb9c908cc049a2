#pragma once
// GameDataPkgId: the place of each global number in "Data/GlobalData". The game reads all of them as
// ints.

namespace RaceGame::Data {

enum class GameDataPkgId : int {
  Number_RemoveError_Consumption = 0,  ///< available to number widgets
  Number_Level_Get = 1,                ///< money reward of an ordinary level (first place)
  Number_LevelResult_AdReward = 2,     ///< advertisement reward multiplier on the boss win screen
  Number_Boss_Level_Get = 3,           ///< money reward of a boss level
  Number_Paint_Add = 4,                ///< paint points per ordinary win (100 completes a paint)
  Number_AdReward_Money = 5,           ///< money granted by a rewarded advertisement
  Number_AdReward_N2 = 6,              ///< nitro charges granted by a rewarded advertisement
  Number_N2_Duration = 7,              ///< seconds of nitro per charge
};

/// How many global numbers the game reads: "Data/GlobalData" must hold at least this many.
inline constexpr int kGameDataPkgIdCount = 8;

}  // namespace RaceGame::Data
