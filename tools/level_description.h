#pragma once
// A level as its author writes it (assets/Levels/<Name>.json): the road as a chain of pieces, each
// with what lies on it, and a few level-wide settings. The level builder turns it into the level
// scene (assets/Scenes/<Name>.json). assets/Levels/README.md documents the format for authors.
//
// Distances inside a piece are metres from the piece's start, so editing one piece never moves
// what the others carry.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace RidgelineTools {

/// Sides of the road, as the road mesh names them.
enum class LevelSide { Both, Left, Right };

/// One static obstacle on a piece.
struct LevelObstacle {
  float at = 0.0f;            ///< metres from the piece's start
  float hor = 0.0f;           ///< sideways offset of its centre from the centre line, metres (+ is right)
  std::string kind = "Cone";  ///< "Cone", "Barrier" or "Rock"
};

/// A row of obstacles alternating from side to side.
struct LevelSlalom {
  float from = 0.0f;    ///< first obstacle, metres from the piece's start
  float to = 0.0f;      ///< no obstacle beyond this
  float every = 40.0f;  ///< metres between obstacles
  float hor = 2.5f;     ///< |sideways offset|; the first is on the left
  std::string kind = "Cone";
};

/// Crates hanging over the road that fall when the first rider comes near.
struct LevelProps {
  float at = 0.0f;     ///< where they hang, metres from the piece's start
  float hor = 0.0f;    ///< centre of the group, sideways
  int count = 3;       ///< crates, 1..8
  float lead = 35.0f;  ///< the release volume lies this far before them, metres
};

/// A lane change for the rivals; without `group` one target with its random spread.
struct LevelLane {
  float at = 0.0f;
  float hor = 0.0f;    ///< target lane
  float range = 2.0f;  ///< spread of the target, metres
  /// Candidate lanes {centre, full width}; one is chosen at random.
  std::vector<std::pair<float, float>> group;
};

/// How a piece's height and bank change along it; every piece kind may carry them.
struct LevelPiece {
  enum class Kind { Straight, Turn, Jump, To, Close };
  Kind kind = Kind::Straight;
  float length = 0.0f;        ///< straight: its length; jump: computed (ramp + drop + land)
  float angle = 0.0f;         ///< turn: degrees, + turns right
  float radius = 0.0f;        ///< turn: metres
  float rise = 0.0f;          ///< height gained over the piece (smooth), metres; may be negative
  std::optional<float> bank;  ///< turn: bank at the apex, degrees; default from the radius
  // jump
  float ramp = 30.0f;  ///< kicker length, metres
  float kick = 1.5f;   ///< kicker height, metres
  float drop = 10.0f;  ///< height lost after the lip, metres
  float dropLength = 60.0f;
  float land = 140.0f;  ///< straight, level run-out after the drop, metres
  float hang = 8.0f;    ///< metres after the lip over which the flight is held straight
  // to: a smooth link to a point and heading
  float toPosition[3] = {0.0f, 0.0f, 0.0f};
  float toHeading = 0.0f;  ///< degrees, 0 = +z, 90 = +x

  std::optional<float> width;     ///< drivable width over the piece, metres; default the level's
  std::optional<LevelSide> open;  ///< sides without a wall over the piece
  std::vector<LevelObstacle> obstacles;
  std::vector<LevelSlalom> slaloms;
  std::vector<LevelProps> props;
  std::vector<LevelLane> lanes;
  std::string label;  ///< for messages ("road[4] (bridge)")
};

/// A whole level description.
struct LevelDescription {
  std::string name;         ///< the scene's name, e.g. "Level01"
  std::string file;         ///< where it was read from, for messages
  int laps = 1;             ///< GameManager.RoundCount
  int gridSlots = 6;        ///< start-grid slots: riders in the race
  int playerIndex = 3;      ///< the player's slot
  bool closed = false;      ///< a loop (boss levels)
  bool bossFigure = false;  ///< the boss figure stands at the start
  float startPosition[3] = {0.0f, 0.0f, 0.0f};
  float startHeading = 0.0f;  ///< degrees
  float width = 12.0f;        ///< default drivable width, metres
  float spacing = 10.0f;      ///< longest step between control points, metres
  float resetEvery = 100.0f;  ///< reset point spacing, metres
  float lanesEvery = 250.0f;  ///< automatic rival lane changes, metres (0: none)
  float runout = 160.0f;      ///< open road: road past the finish line, metres
  int seed = 1;               ///< varies the automatic lane targets
  std::vector<LevelPiece> road;
};

/// Reads a description. Problems are appended to `errors` as "<file>: road[3]: radius: must be
/// above 20" and the result is empty when there was any.
std::optional<LevelDescription> ParseLevelDescription(const nlohmann::json& doc, const std::string& file,
                                                      std::vector<std::string>& errors);
/// Reads and parses a file; a missing file or bad JSON is one error.
std::optional<LevelDescription> ReadLevelDescription(const std::string& path,
                                                     std::vector<std::string>& errors);

}  // namespace RidgelineTools
