#pragma once
// `ridgeline levels`: the campaign's levels as the level table names them, with the figures of
// each level scene in a table, and the checks a level and the campaign must pass (a level's
// figures, boss rows on boss loops, obstacles denser along each list, no near-copies). With
// --race it also races every level with the bot and prints each race's figures read from its
// trace, then whether the campaign's tuning goals are met.
#include <ostream>
#include <string_view>
#include <vector>

namespace ridgeline_app {

/// Exit statuses: 0 every check (and, with --race, every goal) passed; 1 something fell short;
/// 2 bad options.
constexpr int kLevelsExitOk = 0;
constexpr int kLevelsExitFailed = 1;
constexpr int kLevelsExitUsage = 2;

/// What `ridgeline levels ...` does with the arguments after "levels".
int LevelsMain(const std::vector<std::string_view>& args, std::ostream& out, std::ostream& err);

}  // namespace ridgeline_app
