// level_builder: makes the level scenes (assets/Scenes/<Name>.json) from their descriptions
// (assets/Levels/<Name>.json; the format is in assets/Levels/README.md).
//   level_builder <assets folder> [Name ...]          write the scenes (every description by default)
//   level_builder --check <assets folder> [Name ...]  exit 1, naming each scene, when a committed
//                                                     scene differs from what its description makes
// Either way it prints each level's figures as a table and fails on a level that falls short of
// what a level must have, or on two levels that are near-copies (game/levels/level_properties.h,
// level_similarity.h).
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/levels/level_properties.h"
#include "game/levels/level_similarity.h"
#include "tools/level_scene.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const bool check = !args.empty() && args.front() == "--check";
  if (check) args.erase(args.begin());
  if (args.empty()) {
    std::fprintf(stderr, "usage: level_builder [--check] <assets folder> [Name ...]\n");
    return 2;
  }
  const std::string root = args.front();
  std::vector<std::string> names(args.begin() + 1, args.end());
  if (names.empty()) names = RidgelineTools::LevelDescriptionNames(root);
  if (names.empty()) {
    std::fprintf(stderr, "%s/Levels: no level descriptions\n", root.c_str());
    return 1;
  }
  int bad = 0;
  std::vector<RaceGame::Levels::LevelProperties> table;
  for (const std::string& name : names) {
    std::vector<std::string> errors;
    std::optional<RidgelineTools::LevelScene> scene =
        RidgelineTools::BuildLevelFromAssets(root, name, errors);
    if (!scene) {
      for (const std::string& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
      ++bad;
      continue;
    }
    const std::string file = root + "/Scenes/" + name + ".json";
    std::string error;
    std::optional<RaceGame::Levels::LevelProperties> figures =
        RaceGame::Levels::ComputeLevelProperties(nlohmann::json::parse(scene->text), file, error);
    if (!figures) {
      std::fprintf(stderr, "%s\n", error.c_str());
      ++bad;
    } else {
      table.push_back(*figures);
      for (const std::string& e : RaceGame::Levels::CheckLevelProperties(*figures)) {
        std::fprintf(stderr, "%s\n", e.c_str());
        ++bad;
      }
    }
    if (check) {
      std::ifstream in(file, std::ios::binary);
      const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (text != scene->text) {
        std::fprintf(stderr, "%s: differs from its description assets/Levels/%s.json: run level_builder\n",
                     file.c_str(), name.c_str());
        ++bad;
      }
      continue;
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << scene->text;
    if (!out) {
      std::fprintf(stderr, "%s: cannot write\n", file.c_str());
      ++bad;
    }
  }
  for (const RaceGame::Levels::NearCopy& pair : RaceGame::Levels::FindNearCopyPairs(table)) {
    std::fprintf(stderr, "%s\n", RaceGame::Levels::DescribeNearCopy(table, pair).c_str());
    ++bad;
  }
  std::printf("%s", RaceGame::Levels::LevelPropertiesTable(table).c_str());
  return bad == 0 ? 0 : 1;
}
