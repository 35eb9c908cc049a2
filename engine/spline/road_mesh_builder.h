#pragma once
// RoadMeshBuilder: the road's geometry along a spline, as plain data (vertices, triangles and the
// kind of surface each triangle is), for the road's colliders and for drawing.
//
// Across the road, from left to right: a low wall, a shoulder, the drivable strip, a shoulder, a
// low wall. The strip and shoulders lie in the road's plane (the spline sample's right and
// forward); walls stand on the shoulders' outer edges along the sample's up. Rows of vertices are
// laid at even arc-length steps (Spline::SamplesBySpacing), with extra rows exactly where a width
// stretch or a wall gap begins or ends. A width change between two rows tapers over the step before
// the row where it applies.
//
// Triangles are wound so that cross(b - a, c - a) points out of the solid: up for the strip,
// shoulders and wall tops, toward the road for a wall's inner face and away from it for the outer.
// At 2 m steps a road has 18 triangles per step: 18,000 for 2 km.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/math_types.h"
#include "engine/scene/fields.h"
#include "engine/spline/spline.h"

namespace engine {

/// What a triangle of the road is.
enum class RoadSurfaceKind : std::uint8_t {
  Road = 0,      ///< the drivable strip
  Shoulder = 1,  ///< beside the strip, still in the road's plane
  Wall = 2,      ///< the low walls (inner face, top, outer face)
};

/// A bit per kind, for choosing triangles.
constexpr std::uint32_t RoadKindBit(RoadSurfaceKind kind) {
  return 1u << static_cast<std::uint32_t>(kind);
}

/// Which side of the road, seen along the direction of travel.
enum class RoadSide : int { Both = 0, Left = 1, Right = 2 };

/// Drivable width over one stretch of road, distances in metres from the start.
struct RoadWidthStretch {
  float from = 0.0f;    ///< start distance, included
  float to = 0.0f;      ///< end distance, excluded
  float width = 12.0f;  ///< full width of the drivable strip, metres

  void Fields(engine::Fields& f);
};

/// A stretch with no wall on one or both sides, so a rider can leave the road there.
struct RoadWallGap {
  float from = 0.0f;  ///< start distance, metres
  float to = 0.0f;    ///< end distance, metres (a gap with to <= from is empty)
  RoadSide side = RoadSide::Both;

  void Fields(engine::Fields& f);
};

/// How a road's mesh is laid out.
struct RoadMeshSettings {
  float spacing = 2.0f;                  ///< longest step between rows of vertices, metres
  float width = 12.0f;                   ///< drivable width where no stretch says otherwise, metres
  std::vector<RoadWidthStretch> widths;  ///< searched in order; the first holding a distance wins
  float shoulderWidth = 1.5f;            ///< each side, metres (0: none)
  float wallHeight = 0.8f;               ///< metres above the road plane (0: no walls)
  float wallThickness = 0.4f;            ///< metres (0: a wall is just its inner face)
  std::vector<RoadWallGap> wallGaps;
  /// Length of road each collider piece covers, metres (0: one piece for the whole road). Short
  /// pieces let the physics skip the road far from a body or a ray; the road is cut into pieces
  /// of equal length as near this as whole pieces allow.
  float pieceLength = 40.0f;

  /// First problem, e.g. "widths[2].width: must be a finite length of at least 0"; empty when sound.
  /// The builder copes with what is reported (defaults for bad lengths, bad stretches skipped).
  std::string Check() const;
  /// Drivable width at a distance from the start: the first stretch holding it, else `width`.
  float WidthAt(float distance) const;
  /// True when the wall on the given side (Left or Right) stands at `distance`.
  bool WallAt(float distance, RoadSide side) const;
};

/// A built road mesh. Capacity is kept when rebuilt.
struct RoadMeshData {
  std::vector<Vector3> vertices;               ///< world positions
  std::vector<std::uint32_t> indices;          ///< three per triangle
  std::vector<RoadSurfaceKind> triangleKinds;  ///< one per triangle
  std::vector<float> rowDistances;             ///< distance of each row of vertices, metres
  int verticesPerRow = 0;

  int triangleCount() const { return static_cast<int>(triangleKinds.size()); }
  /// Triangles of one kind.
  int CountOf(RoadSurfaceKind kind) const;
  void Clear();
  /// The triangles whose kind is in `kindMask` (RoadKindBit ORed), with only the vertices they use,
  /// re-indexed; `transform` maps each world vertex (e.g. into a collider object's local space).
  void Extract(std::uint32_t kindMask, std::vector<Vector3>& outVertices,
               std::vector<std::uint32_t>& outIndices,
               const std::function<Vector3(const Vector3&)>& transform = {}) const;
  /// As above, over triangles [firstTriangle, endTriangle) only, and of those only the ones on
  /// `side` (Left or Right: that wall's triangles; Both: every side). `remap` is scratch space, one
  /// entry per vertex, all ~0u before the call and left so after it (so a road cut into many
  /// pieces is extracted in time proportional to its size).
  void Extract(std::uint32_t kindMask, int firstTriangle, int endTriangle, RoadSide side,
               std::vector<Vector3>& outVertices, std::vector<std::uint32_t>& outIndices,
               std::vector<std::uint32_t>& remap,
               const std::function<Vector3(const Vector3&)>& transform = {}) const;
  /// Which wall a triangle belongs to (Left or Right), or Both for the strip and shoulders.
  RoadSide SideOf(int triangle) const;
  /// The step between rows a triangle lies in (triangles come in the order of their steps).
  int StepOf(int triangle) const {
    return verticesPerRow > 0 ? static_cast<int>(indices[static_cast<size_t>(triangle) * 3] /
                                                 static_cast<std::uint32_t>(verticesPerRow))
                              : 0;
  }
  /// Where the road's collider pieces begin: `out` gets the first triangle of each piece and, last,
  /// the triangle count (so piece p is [out[p], out[p + 1])). Pieces hold whole steps, neighbours
  /// share the row of vertices between them. Empty for an empty mesh.
  void PieceStarts(float pieceLength, std::vector<int>& out) const;
};

class RoadMeshBuilder {
 public:
  /// Drivable width at a distance (metres); a result that is negative or not finite falls back to
  /// the settings' width.
  using WidthFunction = std::function<float(float distance)>;

  /// Lays the road along `spline` into `out` (cleared first). A road without length gives an empty
  /// mesh. `width` overrides the settings' widths when given.
  static void Build(const Spline& spline, const RoadMeshSettings& settings, RoadMeshData& out,
                    const WidthFunction& width = {});
};

template <>
struct EnumInfo<RoadSide> {
  static EnumNames Names();
};

}  // namespace engine
