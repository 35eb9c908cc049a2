/*
 * Reads the campaign, prints and checks its figures, and on request races the chosen levels with
 * the bot and judges the results. LevelsMain runs these stages in order, and a failed check does
 * not stop the later ones: it only lowers the shared result that becomes the exit status. RaceAll
 * runs each race in this process through RaceMain with a built argument list, then reads the trace
 * file back for its figures. The race results point into the vector of levels, so that vector must
 * stay alive and unchanged until Goals has returned.
 */
#include "apps/levels_command.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "apps/campaign_figures.h"
#include "apps/command_line.h"
#include "apps/race_command.h"
#include "apps/scratch_dir.h"
#include "engine/resources/resources.h"
#include "game/levels/level_campaign.h"
#include "game/levels/level_similarity.h"

namespace ridgeline_app {
namespace {

namespace fs = std::filesystem;
using RaceGame::Levels::CampaignLevel;

const char* kUsage =
    "usage: ridgeline levels [options]\n"
    "\n"
    "Prints the figures of every level the level table (Data/Level) names, read from its scene,\n"
    "and fails (exit 1) on a level outside what a level must have, a boss row without a boss loop,\n"
    "obstacles getting sparser along the ordinary or the boss list, or two near-copies.\n"
    "\n"
    "options:\n"
    "  --race           also race every level with the bot and print each race's figures from its\n"
    "                   trace, then whether the campaign's tuning goals are met\n"
    "  --seed S         with --race: the seed of every race (default 1)\n"
    "  --n2 N           with --race: nitro charges in stock (default 3)\n"
    "  --no-steer       with --race: the bot never steers (the goal: it crashes on every level with\n"
    "                   obstacles)\n"
    "  --max-seconds T  with --race: race time before a race gives up (default 600)\n"
    "  --only NAME      with --race: race only this scene (may be given several times)\n"
    "  --keep DIR       with --race: keep the traces in DIR (NAME.jsonl)\n"
    "  --assets DIR     where the content is (default the source tree's assets/)\n"
    "  --help           this text\n";

struct LevelsOptions {
  bool race = false;
  long long seed = 1;
  long long n2 = 3;
  bool steer = true;
  double maxSeconds = 600.0;
  // Scene names to race; when empty, no level is filtered out.
  std::vector<std::string> only;
  // When empty, the traces go to the scratch folder.
  std::string keep;
  bool help = false;
};

// Stops at the first bad argument with `error` set, and `o` may then be partly filled. --help does
// not end the loop, so a bad option after it still gives a usage error.
bool Parse(const std::vector<std::string_view>& args, LevelsOptions& o, std::string& error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view a = args[i];
    std::string_view v;
    // Moves `i` onto the value, so the loop's own step then passes over it. The callers replace
    // the message NextValue leaves with one that says what kind of value is wanted.
    auto value = [&]() { return NextValue(args, i, v, error); };
    double n = 0.0;
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--race") {
      o.race = true;
    } else if (a == "--no-steer") {
      o.steer = false;
    } else if (a == "--seed" || a == "--n2") {
      // Going through a double means "1e3" is accepted as 1000, while 2.5 is refused because
      // cutting it to 2 changes it.
      if (!value() || !ParseDouble(v, n) || n < 0 || n != static_cast<double>(static_cast<long long>(n)))
        return (error = std::string(a) + " takes a whole number from 0"), false;
      (a == "--seed" ? o.seed : o.n2) = static_cast<long long>(n);
    } else if (a == "--max-seconds") {
      if (!value() || !ParseDouble(v, n) || !(n > 0.0))
        return (error = "--max-seconds takes a number of seconds above 0"), false;
      o.maxSeconds = n;
    } else if (a == "--only") {
      if (!value() || v.empty()) return (error = "--only takes a scene name"), false;
      o.only.emplace_back(v);
    } else if (a == "--keep") {
      if (!value() || v.empty()) return (error = "--keep takes a folder"), false;
      o.keep = std::string(v);
    } else if (a == "--assets") {
      if (!value() || v.empty()) return (error = "--assets takes a folder"), false;
      // Takes effect at once rather than through `o`; LevelsMain asks for the assets root only
      // after parsing.
      engine::Resources::SetAssetsRoot(std::string(v));
    } else {
      return (error = "unknown option " + std::string(a) + " (see ridgeline levels --help)"), false;
    }
  }
  return true;
}

// One race whose trace could be read; `level` is borrowed from the campaign vector.
struct Raced {
  const CampaignLevel* level = nullptr;
  int status = 0;
  RaceFigures figures;
};

// Pads the number to three characters so the columns line up: 0.6 gives " 60%" and 1.0 gives
// "100%".
std::string Percent(double share) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%3.0f%%", 100.0 * share);
  return buf;
}

/// Races the levels; returns false when a race could not run at all.
bool RaceAll(const std::vector<CampaignLevel>& levels, const LevelsOptions& o, std::vector<Raced>& raced,
             std::ostream& out, std::ostream& err) {
  ScratchDir scratch("ridgeline-levels");  // the traces and the player's data of the races
  if (scratch.path().empty()) {
    err << "ridgeline levels: cannot make a temporary folder\n";
    return false;
  }
  // --keep moves only the traces; the player's data of each race stays under the scratch folder.
  const fs::path traces = o.keep.empty() ? scratch.path() : fs::path(o.keep);
  std::error_code ec;
  // The error_code form reports a failure through `ec` instead of throwing, and a folder that
  // already exists is no error.
  fs::create_directories(traces, ec);
  char line[200];
  // The column widths here match those of the row format further down, so change the two together.
  std::snprintf(line, sizeof line, "%-12s %-5s %6s %5s %9s %9s %7s %6s %7s\n", "level", "place", "time s",
                "laps", "rival<50m", "rivals<50", "changes", "player", "crashes");
  out << "\nraces with the bot (seed " << o.seed << ", " << o.n2 << " nitro"
      << (o.steer ? "" : ", no steering") << "):\n"
      << line;
  bool ok = true;
  for (const CampaignLevel& l : levels) {
    if (!o.only.empty() && std::find(o.only.begin(), o.only.end(), l.scene) == o.only.end()) continue;
    const fs::path trace = traces / (l.scene + ".jsonl");
    // Each level has a data folder of its own, so races of different scenes do not share the
    // player's progress.
    const fs::path data = scratch.path() / ("data-" + l.scene);
    // These strings need names because `args` holds only views of them; temporaries would be gone
    // before RaceMain reads the arguments.
    const std::string row = std::to_string(l.row), seed = std::to_string(o.seed), n2 = std::to_string(o.n2),
                      limit = std::to_string(o.maxSeconds), traceText = trace.string(),
                      dataText = data.string();
    std::vector<std::string_view> args = {"--level", row,       "--seed",        seed,
                                          "--n2",    n2,        "--max-seconds", limit,
                                          "--trace", traceText, "--data-dir",    dataText};
    if (!o.steer) args.push_back("--no-steer");
    // The race's normal output is collected and dropped, and its error text is shown only when the
    // race could not run.
    std::ostringstream quiet, problems;
    Raced r;
    r.level = &l;
    r.status = RaceMain(args, quiet, problems);
    // Only this status counts as a race that did not run. Any other goes on to the trace, so a
    // race that ended badly still gets a row. The remaining levels are raced either way, and `ok`
    // remembers the failure.
    if (r.status == kRaceExitError) {
      err << "ridgeline levels: " << l.scene << ": the race did not run: " << problems.str();
      ok = false;
      continue;
    }
    std::ifstream in(trace, std::ios::binary);
    std::string error;
    std::optional<RaceFigures> f = ReadRaceFigures(in, error);
    if (!f) {
      err << "ridgeline levels: " << traceText << ": " << error << '\n';
      ok = false;
      continue;
    }
    r.figures = *f;
    // A finish in second place among eight riders prints as "2/8", and an unfinished race as "-".
    const std::string place = f->finished ? std::to_string(f->place) + "/" + std::to_string(f->riders) : "-";
    // A level without figures of its own is shown with 1 lap.
    std::snprintf(line, sizeof line, "%-12s %-5s %6.1f %5d %9s %9s %7d %6d %7d\n", l.scene.c_str(),
                  place.c_str(), f->finishTime, l.hasFigures ? l.figures.laps : 1,
                  Percent(f->rivalNearShare).c_str(), Percent(f->rivalsNearShare).c_str(),
                  f->fieldPlaceChanges, f->placeChanges, f->crashes);
    out << line;
    // Races that failed above never get here, so the goals are counted over the readable races
    // alone and the failures reach the caller through the return value.
    raced.push_back(r);
  }
  return ok;
}

/// The campaign's tuning goals over the races; prints each with its figure, false when one fails.
bool Goals(const std::vector<Raced>& raced, bool steer, std::ostream& out) {
  bool all = true;
  // Prints the goal whether or not it is met and folds it into `all`, so one failure does not hide
  // the goals after it.
  auto goal = [&](bool met, const std::string& what) {
    out << (met ? "  met      " : "  NOT MET  ") << what << '\n';
    all = all && met;
  };
  out << "\ngoals:\n";
  // Without steering a crash is what is wanted, so this single goal replaces all the others.
  if (!steer) {
    int missed = 0;
    std::string which;
    // Levels without figures or without obstacles are passed over, as nothing there is expected to
    // make the bot crash.
    for (const Raced& r : raced)
      if (r.level->hasFigures && r.level->figures.obstacles > 0 && r.figures.crashes == 0) {
        ++missed;
        which += " " + r.level->scene;
      }
    goal(missed == 0, "without steering the bot crashes on every level with obstacles" +
                          (missed == 0 ? std::string() : " (not on" + which + ")"));
    return all;
  }
  std::vector<const Raced*> ordinary, bosses;
  // Splitting keeps the order of the races, which is the order of the campaign; the first and last
  // thirds below depend on that.
  for (const Raced& r : raced) (r.level->isBoss ? bosses : ordinary).push_back(&r);
  int finished = 0, close = 0, changing = 0;
  for (const Raced& r : raced) {
    finished += r.figures.finished ? 1 : 0;
    // Both limits are inclusive: a rival near on 600 of 1000 steps gives 0.6 and counts, as do
    // exactly three changes of place.
    close += r.figures.rivalNearShare >= 0.6 ? 1 : 0;
    changing += r.figures.fieldPlaceChanges >= 3 ? 1 : 0;
  }
  const std::string of = " of " + std::to_string(raced.size()) + " races)";
  goal(finished == static_cast<int>(raced.size()),
       "the bot finishes every race (" + std::to_string(finished) + of);
  goal(close == static_cast<int>(raced.size()),
       "a rival within 50 m of the player for at least 60 % of each race (" + std::to_string(close) + of);
  goal(changing == static_cast<int>(raced.size()),
       "places change at least three times in each race (" + std::to_string(changing) + of);
  // Whole division: 10 ordinary races give 3, so indexes 0 to 2 are early and 7 to 9 late, with
  // the middle four in neither. Fewer than three races give 0, and the comparison is then left
  // out.
  const std::size_t third = ordinary.size() / 3;
  int early = 0, late = 0, belowFirst = 0, bossLost = 0;
  for (std::size_t i = 0; i < ordinary.size(); ++i) {
    if (i < third && ordinary[i]->figures.Won()) ++early;
    if (i >= ordinary.size() - third && ordinary[i]->figures.Won()) ++late;
    // Won needs a finish as well as first place, so an unfinished race counts as below first here
    // and as lost for a boss.
    if (!ordinary[i]->figures.Won()) ++belowFirst;
  }
  for (const Raced* b : bosses) bossLost += b->figures.Won() ? 0 : 1;
  if (third > 0)
    goal(early > late, "the bot wins more of the first " + std::to_string(third) + " ordinary levels (" +
                           std::to_string(early) + ") than of the last " + std::to_string(third) + " (" +
                           std::to_string(late) + ")");
  // This goal and the boss goal want at least one loss, which an empty list could never supply, so
  // each is skipped when its list is empty.
  if (!ordinary.empty())
    goal(belowFirst > 0,
         "the bot finishes below first on at least one ordinary level (" + std::to_string(belowFirst) + ")");
  if (!bosses.empty())
    goal(bossLost > 0, "the bot loses at least one boss race (" + std::to_string(bossLost) + " of " +
                           std::to_string(bosses.size()) + ")");
  return all;
}

}  // namespace

int LevelsMain(const std::vector<std::string_view>& args, std::ostream& out, std::ostream& err) {
  LevelsOptions o;
  std::string error;
  if (!Parse(args, o, error)) {
    err << "ridgeline levels: " << error << '\n';
    return kLevelsExitUsage;
  }
  // Help is answered before any level is read, so it works without the content.
  if (o.help) {
    out << kUsage;
    return kLevelsExitOk;
  }
  std::vector<std::string> errors;
  const std::vector<CampaignLevel> levels =
      RaceGame::Levels::ReadCampaign(engine::Resources::AssetsRoot().string(), errors);
  // Reading errors are reported but do not end the command; the levels that were read still get
  // their table and checks.
  for (const std::string& e : errors) err << "ridgeline levels: " << e << '\n';
  const std::vector<RaceGame::Levels::LevelProperties> figures = RaceGame::Levels::CampaignFigures(levels);
  out << RaceGame::Levels::LevelPropertiesTable(figures);
  const std::vector<std::string> problems = RaceGame::Levels::CheckCampaign(levels);
  for (const std::string& p : problems) err << "ridgeline levels: " << p << '\n';
  const RaceGame::Levels::NearCopy closest = RaceGame::Levels::ClosestPair(figures);
  // The pair's indexes are used only when there are at least two levels to compare.
  if (figures.size() >= 2) {
    char buf[160];
    std::snprintf(buf, sizeof buf,
                  "the two most alike: %s and %s (shape difference %.2f, near-copies below %.2f)\n",
                  figures[closest.first].scene.c_str(), figures[closest.second].scene.c_str(),
                  static_cast<double>(closest.match.Difference()),
                  static_cast<double>(RaceGame::Levels::kNearCopyShape));
    out << buf;
  }
  // An empty campaign fails even though it has raised no problem.
  bool ok = errors.empty() && problems.empty() && !levels.empty();
  out << "ridgeline levels: " << levels.size() << " levels, "
      << (ok ? "every one within its figures" : "some fall short (see above)") << '\n';
  if (o.race) {
    std::vector<Raced> raced;
    // The call stands left of && so that the races run even when a check has already failed; the
    // other way round, a false `ok` would skip them. The same holds for Goals.
    ok = RaceAll(levels, o, raced, out, err) && ok;
    ok = Goals(raced, o.steer, out) && ok;
  }
  return ok ? kLevelsExitOk : kLevelsExitFailed;
}

}  // namespace ridgeline_app
