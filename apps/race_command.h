#pragma once
// `ridgeline race`: one race of one level, headless on the virtual clock, with the player's
// motorbike ridden by the bot through the screen. Prints a progress line every 10 s of race time
// and the finishing order at the end; can write the race's figures as JSON lines.
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "apps/race_session.h"
#include "engine/app/window_options.h"

namespace ridgeline_app {

/// Exit statuses of the command.
constexpr int kRaceExitFinished = 0;  ///< the player finished
constexpr int kRaceExitError = 1;     ///< bad options or a level that cannot be raced
constexpr int kRaceExitTimeOut = 3;   ///< the race time ran out first

struct RaceOptions {
  RaceSessionSettings session;
  bool bot = true;            ///< false: the player's motorbike waits at the start
  bool steer = true;          ///< false: the bot holds the throttle but never steers
  double maxSeconds = 600.0;  ///< race time before the run gives up
  std::string trace;          ///< JSON-lines file of the race's figures; empty: none
  bool window = false;        ///< race in the game's window with the player's finger (see race_window.h)
  engine::WindowOptions windowOptions;  ///< --fullscreen, --size WxH
  bool windowBot = false;               ///< with --window: the bot rides instead of the player
  std::string screenshot;               ///< with --window: a PNG of the last frame
  bool timings = false;                 ///< print start-up time, race speed and peak memory at the end
  bool help = false;
};

/// The command's options text.
const char* RaceUsage();
/// Reads the arguments after "race"; false with `error` set on a bad one.
bool ParseRaceOptions(const std::vector<std::string_view>& args, RaceOptions& options, std::string& error);
/// Runs the race; progress and results go to `out`, errors to `err`. Returns an exit status above.
int RunRace(const RaceOptions& options, std::ostream& out, std::ostream& err);
/// Parses and runs: what `ridgeline race ...` does.
int RaceMain(const std::vector<std::string_view>& args, std::ostream& out, std::ostream& err);

}  // namespace ridgeline_app
