#pragma once
// The generated meshes everything is drawn with: a unit box, cylinder and sphere (each fitting the
// unit cube around the origin, so an object's scale is its size), and the road strip swept along
// its spline (from the road mesh's data).
#include <cstdint>

#include "engine/core/math_types.h"
#include "engine/render/mesh.h"

namespace engine {

struct RoadMeshData;

class MeshPrimitives {
 public:
  /// 1 x 1 x 1 box centred on the origin; 24 vertices, flat faces. Shared, built once.
  static const MeshHandle& Box();
  /// Upright cylinder of diameter 1 and height 1 centred on the origin (24 sides, flat caps).
  static const MeshHandle& Cylinder();
  /// Sphere of diameter 1 centred on the origin (24 x 16 segments, smooth).
  static const MeshHandle& Sphere();

  /// Builds `out` from the road triangles whose kind is in `kindMask` (RoadKindBit ORed), moved by
  /// `worldToLocal` (road data is in world space; the drawing object's inverse pose makes it
  /// local). Normals are smoothed across edges bending less than 50 degrees, so the strip curves
  /// smoothly while wall edges stay sharp. uv: x across, -1 at the strip's left edge and 1 at
  /// its right (beyond on shoulders and walls), y metres along the road.
  static void FromRoad(const RoadMeshData& road, std::uint32_t kindMask, const Matrix4x4& worldToLocal,
                       Mesh& out);
};

}  // namespace engine
