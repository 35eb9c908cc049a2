#pragma once
// The figures of one whole race read back from its trace (`ridgeline race --trace`, one JSON line
// per physics step): where the player finished, how close the rivals stayed, how often the
// player's place changed and how often the player fell. `ridgeline levels --race` measures the
// campaign with them; assets/Levels/README.md keeps the figures.
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace ridgeline_app {

/// A rival this close along the road (metres, either side) is with the player.
constexpr double kRivalNearDistance = 50.0;
/// A place must be held this long (race seconds) to count as a change, so two riders side by side
/// swapping on every step count once.
constexpr double kPlaceHoldSeconds = 0.5;

struct RaceFigures {
  bool finished = false;  ///< the player crossed the finish on the last lap
  int place = 0;          ///< the player's place at the finish (0: not finished)
  int riders = 0;
  double finishTime = 0.0;       ///< race seconds at the finish, else at the end of the trace
  int steps = 0;                 ///< racing steps measured: from the start to the player's finish
  double rivalNearShare = 0.0;   ///< share of those steps with at least one rival within kRivalNearDistance
  double rivalsNearShare = 0.0;  ///< mean share of the rivals within it, over those steps
  int placeChanges = 0;          ///< changes of the player's place held at least kPlaceHoldSeconds
  /// Changes of place anywhere in the field, each held at least kPlaceHoldSeconds; two riders
  /// swapping places count once.
  int fieldPlaceChanges = 0;
  int crashes = 0;       ///< times the player stopped riding before the finish
  bool gameWin = false;  ///< "GameWin" is in the trace
  /// A boss race is won only in first place; an ordinary race's result is the place.
  bool Won() const { return finished && place == 1; }
};

/// Reads a trace; empty with `error` ("line 12: not JSON") when it is not one.
std::optional<RaceFigures> ReadRaceFigures(std::istream& trace, std::string& error);

}  // namespace ridgeline_app
