#pragma once
// The road of a level description laid out as control points: each piece is walked like a pen
// (straights, arcs of a radius, jumps, smooth links), with its height profile and bank, and the
// result is built into the same spline the scene will build, so every distance the builder
// writes is a distance on the road the game drives.
#include <string>
#include <vector>

#include "engine/spline/spline.h"
#include "tools/level_description.h"

namespace RidgelineTools {

/// Where one piece of the description lies on the built road.
struct RoadPieceSpan {
  float start = 0.0f;  ///< metres along the spline
  float end = 0.0f;
  float authored = 0.0f;  ///< the piece's own length as walked, metres
  /// A distance inside the piece (metres from its start, as authored) as a distance on the road.
  float At(float offset) const {
    return authored > 0.0f ? start + (end - start) * (offset / authored) : start;
  }
};

/// The laid-out road.
struct LevelRoad {
  std::vector<engine::SplinePoint> points;  ///< rounded as written to the scene
  bool closed = false;
  engine::Spline spline;
  std::vector<RoadPieceSpan> pieces;  ///< one per description piece
};

/// Lays out the road. A link piece that would fold back on itself is reported in `errors`.
LevelRoad LayOutRoad(const LevelDescription& d, std::vector<std::string>& errors);

/// Positions and rolls as the scene writes them (the spline is built from these).
float RoundPosition(float v);
float RoundRoll(float v);

}  // namespace RidgelineTools
