#pragma once
// The start-up run: the framework root headless on the virtual clock, a scene from assets/Scenes,
// and every bus post and log line printed as it happens with its game time.
#include <cstdint>
#include <ostream>
#include <string>

namespace ridgeline_app {

struct DemoOptions {
  std::string scene = "Startup";
  double seconds = 5.0;
  std::uint64_t seed = 1;
  /// Where the player's progress is kept; empty: RIDGELINE_DATA_DIR, else $XDG_DATA_HOME/ridgeline.
  std::string dataDir;
};

/// Runs the scene for `seconds` of game time; 0 on success, 1 when the scene does not load.
int RunDemo(const DemoOptions& options, std::ostream& out);

}  // namespace ridgeline_app
