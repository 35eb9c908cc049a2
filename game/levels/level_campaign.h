#pragma once
// The campaign as a whole: every level the level table (Data/Level) names, with the figures of its
// scene, and what the campaign must have beyond each level's own figures: a description and a
// scene for every row, boss rows on boss loops, obstacles getting denser through the ordinary list
// and through the boss list, and no two levels alike. `ridgeline levels` prints it and the test
// suite fails on it.
#include <string>
#include <vector>

#include "game/levels/level_properties.h"

namespace RaceGame::Levels {

/// One row of the level table with its scene's figures.
struct CampaignLevel {
  int row = 0;                  ///< row of Data/Level, from 0
  std::string scene;            ///< the row's Scene
  bool isBoss = false;          ///< the row's IsBoss is 1
  bool hasDescription = false;  ///< Levels/<scene>.json exists
  bool hasFigures = false;      ///< the scene was read; `figures` is valid
  LevelProperties figures;
};

/// Obstacles per km may fall by at most this much from one level of a list to the next (a level's
/// count is whole obstacles on its own length).
inline constexpr float kDensityTolerance = 0.05f;

/// Reads Data/Level.json under `assetsRoot` and each row's scene (Scenes/<Scene>.json). Problems
/// reading the table or a scene go to `errors`, each naming the file (and the row).
std::vector<CampaignLevel> ReadCampaign(const std::string& assetsRoot, std::vector<std::string>& errors);

/// What makes the campaign fall short, one message a line: a level outside its figures, a boss row
/// whose scene is not a boss loop (or the other way), a level without a description, obstacles
/// getting sparser along a list, two near-copies.
std::vector<std::string> CheckCampaign(const std::vector<CampaignLevel>& levels);

/// The figures of the levels that were read, as LevelPropertiesTable prints them.
std::vector<LevelProperties> CampaignFigures(const std::vector<CampaignLevel>& levels);

}  // namespace RaceGame::Levels
