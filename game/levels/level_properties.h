#pragma once
// The figures that make a level scene a real level: road length, tight curves, height range,
// jumps and their time in the air, widths, obstacle density, reset-point spacing and whether every
// stretch without walls is covered by a reset volume. Read from the scene document itself (no
// physics, no loaded objects), so a build check and a command line table can both use it.
//
// Jumps: each volume that switches simulated gravity off starts one; a motorbike at
// kJumpReferenceSpeed is followed from there (straight while gravity is off, falling at
// kJumpGravity once it is back on) until it meets the road again.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace RaceGame::Levels {

inline constexpr float kTightRadius = 150.0f;        ///< a curve tighter than this counts, metres
inline constexpr float kNarrowWidth = 8.0f;          ///< a drivable width at or below this is narrow
inline constexpr float kJumpReferenceSpeed = 25.0f;  ///< metres per second (56 MPH, well below race pace)
inline constexpr float kJumpGravity = 9.8f;          ///< the motorbikes' simulated gravity
inline constexpr float kLongJumpAirTime = 0.5f;      ///< seconds in the air that make a real jump
inline constexpr int kProfileBins = 100;             ///< parts of the road in the shape profiles

struct LevelProperties {
  std::string scene;        ///< the file's stem
  bool closed = false;      ///< a loop
  int laps = 1;             ///< GameManager RoundCount
  int gridSlots = 0;        ///< BeginQueue slots
  float roadLength = 0.0f;  ///< one lap of the spline, metres
  float raceLength = 0.0f;  ///< start of the road to the finish line, one lap, metres
  int tightCurves = 0;      ///< curves tighter than kTightRadius
  float minRadius = 0.0f;   ///< tightest curve, metres
  float lowest = 0.0f;      ///< lowest point of the road, metres
  float highest = 0.0f;
  std::vector<float> jumpAirTimes;  ///< seconds, per jump in road order
  int longJumps = 0;                ///< jumps with at least kLongJumpAirTime in the air
  float minWidth = 0.0f;            ///< drivable width, metres
  float maxWidth = 0.0f;
  float narrowLength = 0.0f;  ///< metres of road at or below kNarrowWidth
  int obstacles = 0;          ///< tagged "Obstacle", a collider, no rigid body
  float obstaclesPerKm = 0.0f;
  int resetPoints = 0;
  float maxResetGap = 0.0f;  ///< longest road without a reset point, metres
  float openLength = 0.0f;   ///< metres of road without a wall on a side
  float uncoveredOpenLength =
      0.0f;                     ///< of those, metres where a rider leaving the road meets no reset volume
  int resetTriggersOnRoad = 0;  ///< reset volumes a rider on the road would touch (must be 0)
  int resetTriggers = 0;
  int laneTriggers = 0;
  int gravityTriggers = 0;
  int propDrops = 0;  ///< release volumes
  int props = 0;      ///< rigid bodies they release
  /// The road's shape in kProfileBins equal parts of its length: signed turn per metre (radians,
  /// + right) and height relative to the mean (metres), for telling levels apart.
  std::vector<float> curvatureProfile;
  std::vector<float> heightProfile;

  float HeightRange() const { return highest - lowest; }
  bool IsBoss() const { return laps > 1; }
};

/// Figures of a scene document; `file` names it in `error` when the document has no road.
std::optional<LevelProperties> ComputeLevelProperties(const nlohmann::json& scene, const std::string& file,
                                                      std::string& error);
/// Reads a scene file and computes its figures.
std::optional<LevelProperties> ReadLevelProperties(const std::string& path, std::string& error);

/// What makes a level fall short, one message a line ("Level01: 7 curves tighter than 150 m, at
/// least 8"). Ordinary levels: a 3..6 km road, 8 tight curves, 30 m of height, 2 real jumps, widths
/// within 6..16 with narrow stretches, 2..10 obstacles per km, lane triggers and props. Boss levels:
/// a 1.5..3 km loop of several laps on a grid of two. Every level: a reset point at least every
/// 150 m, every open stretch covered, no reset volume on the road.
std::vector<std::string> CheckLevelProperties(const LevelProperties& p);

// Telling two levels apart by these profiles: game/levels/level_similarity.h.

/// `v` with `decimals` digits after the point, as the level tables print their figures.
std::string Fixed(float v, int decimals);

/// The figures of several levels as a text table, one level a row, with a header.
std::string LevelPropertiesTable(const std::vector<LevelProperties>& levels);

}  // namespace RaceGame::Levels
