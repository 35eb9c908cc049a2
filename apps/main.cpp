// ridgeline: the game's one program.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "apps/command_line.h"
#include "apps/demo_command.h"
#include "apps/levels_command.h"
#include "apps/race_command.h"
#include "engine/resources/resources.h"

namespace {

const char* kUsage =
    "usage: ridgeline [options]\n"
    "       ridgeline race [options]   one race with the bot (see ridgeline race --help)\n"
    "       ridgeline levels [options] every level's figures and checks (see ridgeline levels --help)\n"
    "\n"
    "Starts the game's framework root headless on the virtual clock, loads a scene from\n"
    "assets/Scenes/ and prints, as they happen, what its components post on the event bus and\n"
    "write to the log, each line with its game time.\n"
    "\n"
    "options:\n"
    "  --scene NAME     the scene to load (default Startup; try Heartbeat)\n"
    "  --seconds T      how long to run, in seconds of game time (default 5)\n"
    "  --seed S         seed of the run's random source (default 1)\n"
    "  --data-dir DIR   where the player's progress is kept (default $RIDGELINE_DATA_DIR,\n"
    "                   else $XDG_DATA_HOME/ridgeline, else ~/.local/share/ridgeline)\n"
    "  --assets DIR     where the content is (default the source tree's assets/;\n"
    "                   also RIDGELINE_ASSETS)\n"
    "  --help           this text\n";

}  // namespace

// Hands over to a subcommand when the first argument names one, and otherwise reads the options of
// the demo run. Bad options return 2, and after a good parse the exit status is RunDemo's.
int main(int argc, char** argv) {
  ridgeline_app::DemoOptions options;
  // Leaves out the program name. The views point into argv, which lasts as long as the program.
  std::vector<std::string_view> args(argv + 1, argv + argc);
  // The subcommand counts only as the first argument: in "ridgeline --seed 2 race" the last word
  // is refused as an unknown option.
  if (!args.empty() && args[0] == "race")
    return ridgeline_app::RaceMain(std::vector<std::string_view>(args.begin() + 1, args.end()), std::cout,
                                   std::cerr);
  if (!args.empty() && args[0] == "levels")
    return ridgeline_app::LevelsMain(std::vector<std::string_view>(args.begin() + 1, args.end()), std::cout,
                                     std::cerr);
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view a = args[i];
    // Prints its own message when the option is last, so callers that need only the text just
    // return 2.
    auto value = [&](std::string_view& out) {
      if (i + 1 >= args.size()) {
        std::fprintf(stderr, "ridgeline: %.*s needs a value\n", static_cast<int>(a.size()), a.data());
        return false;
      }
      // Advancing the captured `i` makes the loop step over the value, so a value is never read as
      // an option.
      out = args[++i];
      return true;
    };
    std::string_view v;
    // Answers at once, so arguments after --help are not looked at, while a bad one before it has
    // already ended the program.
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a == "--scene") {
      if (!value(v)) return 2;
      options.scene = std::string(v);
    } else if (a == "--seconds") {
      double s = 0;
      // Zero is accepted and only negative times are refused; ParseDouble has already turned away
      // infinities and text with anything left over.
      if (!value(v) || !ridgeline_app::ParseDouble(v, s) || s < 0) {
        std::fprintf(stderr, "ridgeline: --seconds takes a number of seconds\n");
        return 2;
      }
      options.seconds = s;
    } else if (a == "--seed") {
      double s = 0;
      if (!value(v) || !ridgeline_app::ParseDouble(v, s) || s < 0) {
        std::fprintf(stderr, "ridgeline: --seed takes a whole number\n");
        return 2;
      }
      options.seed = static_cast<std::uint64_t>(s);
    } else if (a == "--data-dir") {
      if (!value(v)) return 2;
      options.dataDir = std::string(v);
    } else if (a == "--assets") {
      if (!value(v)) return 2;
      // Sets the root straight away instead of storing it in `options`, which is early enough
      // because the scene is loaded only in RunDemo.
      engine::Resources::SetAssetsRoot(std::string(v));
    } else {
      std::fprintf(stderr, "ridgeline: unknown option %.*s (see --help)\n", static_cast<int>(a.size()),
                   a.data());
      return 2;
    }
  }
  // Reached only when every argument was understood, so no scene is loaded on a bad command line.
  return ridgeline_app::RunDemo(options, std::cout);
}
