/*
 * Reads the campaign table with the figures of each level's scene, then checks the levels one by
 * one and against each other. ReadCampaign builds the list and reports what it cannot read, and
 * CheckCampaign takes that list and returns its complaints as text. The flags hasDescription and
 * hasFigures carry the result of the file lookups from the first to the second, so the checks open
 * no campaign files themselves. An empty result from CheckCampaign means that no rule was broken.
 */
#include "game/levels/level_campaign.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "game/levels/level_similarity.h"

namespace RaceGame::Levels {
namespace {

/// Each level of one list must have at least the density of the one before (within the tolerance).
void CheckRising(const std::vector<const CampaignLevel*>& list, const char* which,
                 std::vector<std::string>& out) {
  // Only neighbours are compared, so a list of none or one passes, and small drops within the
  // tolerance can add up along the list.
  for (std::size_t i = 1; i < list.size(); ++i) {
    const LevelProperties& a = list[i - 1]->figures;
    const LevelProperties& b = list[i]->figures;
    if (b.obstaclesPerKm + kDensityTolerance < a.obstaclesPerKm)
      out.push_back(b.scene + ": " + Fixed(b.obstaclesPerKm, 2) + " obstacles per km after " + a.scene +
                    "'s " + Fixed(a.obstaclesPerKm, 2) + ": obstacles must get denser through the " + which);
  }
}

}  // namespace

std::vector<CampaignLevel> ReadCampaign(const std::string& assetsRoot, std::vector<std::string>& errors) {
  namespace fs = std::filesystem;
  std::vector<CampaignLevel> out;
  const fs::path root(assetsRoot);
  const std::string tableFile = (root / "Data" / "Level.json").string();
  std::ifstream in(tableFile, std::ios::binary);
  if (!in) {
    errors.push_back(tableFile + ": cannot read");
    return out;
  }
  std::stringstream text;
  text << in.rdbuf();
  // The false turns exceptions off: broken JSON comes back as a discarded value, which the next
  // test catches.
  const nlohmann::json table = nlohmann::json::parse(text.str(), nullptr, false);
  if (table.is_discarded() || !table.is_array()) {
    errors.push_back(tableFile + ": not a JSON array of rows");
    return out;
  }
  for (std::size_t i = 0; i < table.size(); ++i) {
    const nlohmann::json& row = table[i];
    const std::string where = tableFile + ": row " + std::to_string(i);
    auto scene = row.is_object() ? row.find("Scene") : row.end();
    // The order of these tests matters: scene may be read only once the row is known to be an
    // object that has the key.
    if (!row.is_object() || scene == row.end() || !scene->is_string() || scene->get<std::string>().empty()) {
      errors.push_back(where + ": Scene: a scene name is needed");
      // A skipped row leaves a gap, so level.row and the position in the result can differ: if row
      // 1 of 3 is bad, the second entry has row 2.
      continue;
    }
    CampaignLevel level;
    level.row = static_cast<int>(i);
    level.scene = scene->get<std::string>();
    auto boss = row.find("IsBoss");
    // Only the integer 1 marks a boss; a missing key, true or 2 gives an ordinary level.
    level.isBoss = boss != row.end() && boss->is_number_integer() && boss->get<int>() == 1;
    level.hasDescription = fs::exists(root / "Levels" / (level.scene + ".json"));
    std::string error;
    if (std::optional<LevelProperties> p =
            ReadLevelProperties((root / "Scenes" / (level.scene + ".json")).string(), error)) {
      level.figures = std::move(*p);
      level.hasFigures = true;
    } else {
      // The level is still added, with hasFigures false, so that CheckCampaign can report it by
      // name.
      errors.push_back(where + " (" + level.scene + "): " + error);
    }
    out.push_back(std::move(level));
  }
  return out;
}

std::vector<std::string> CheckCampaign(const std::vector<CampaignLevel>& levels) {
  std::vector<std::string> out;
  // These point into levels, which must stay unchanged until the rising checks are done.
  std::vector<const CampaignLevel*> ordinary, bosses;
  std::vector<LevelProperties> figures;
  for (const CampaignLevel& l : levels) {
    if (!l.hasDescription) out.push_back(l.scene + ": no level description Levels/" + l.scene + ".json");
    if (!l.hasFigures) {
      out.push_back(l.scene + ": the scene could not be read");
      continue;
    }
    if (l.isBoss != l.figures.IsBoss())
      out.push_back(l.scene + ": row " + std::to_string(l.row) +
                    (l.isBoss ? " is a boss row" : " is an ordinary row") + " but the scene has " +
                    std::to_string(l.figures.laps) + (l.figures.laps == 1 ? " lap" : " laps"));
    for (const std::string& e : CheckLevelProperties(l.figures)) out.push_back(e);
    (l.isBoss ? bosses : ordinary).push_back(&l);
    // Near copies are sought among ordinary and boss levels together. The pairs refer to this
    // list, which leaves out unread levels, so DescribeNearCopy must get the same list.
    figures.push_back(l.figures);
  }
  // Each kind is checked on its own: with ordinary 4, boss 9 and ordinary 5 obstacles per km, the
  // 5 is compared with the 4 and passes.
  CheckRising(ordinary, "ordinary levels", out);
  CheckRising(bosses, "boss levels", out);
  for (const NearCopy& pair : FindNearCopyPairs(figures)) out.push_back(DescribeNearCopy(figures, pair));
  return out;
}

// Levels without figures are left out, so a position in the result need not match the one in
// levels.
std::vector<LevelProperties> CampaignFigures(const std::vector<CampaignLevel>& levels) {
  std::vector<LevelProperties> out;
  for (const CampaignLevel& l : levels)
    if (l.hasFigures) out.push_back(l.figures);
  return out;
}

}  // namespace RaceGame::Levels
