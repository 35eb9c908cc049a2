#pragma once
// TriangleMesh: collision geometry given from code (a road, a ramp), shared by the mesh colliders
// that use it. Its bounding-volume tree is built once, when the mesh is made.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math_types.h"

namespace engine {

namespace detail {
struct MeshShapeData;
}

class TriangleMesh {
 public:
  /// Makes a mesh from vertices and indices (three per triangle, counter-clockwise seen from the
  /// solid side's outside). A mesh whose index count is not a multiple of 3, whose index points
  /// past the vertices or whose vertex is not finite is refused with an error naming `name` and
  /// the bad element, and comes back empty (no triangles, collides with nothing).
  static std::shared_ptr<const TriangleMesh> Create(std::vector<Vector3> vertices,
                                                    std::vector<std::uint32_t> indices,
                                                    std::string name = "mesh");
  ~TriangleMesh();
  TriangleMesh(const TriangleMesh&) = delete;
  TriangleMesh& operator=(const TriangleMesh&) = delete;

  const std::string& name() const { return name_; }
  const std::vector<Vector3>& vertices() const { return vertices_; }
  const std::vector<std::uint32_t>& indices() const { return indices_; }
  int triangleCount() const { return static_cast<int>(indices_.size() / 3); }
  bool empty() const { return indices_.empty(); }
  /// Lower and upper corners of the vertices' box (zero for an empty mesh).
  Vector3 boundsMin() const { return boundsMin_; }
  Vector3 boundsMax() const { return boundsMax_; }

  /// Bullet's shape data (tree and edge table); engine internal.
  detail::MeshShapeData* shapeData() const { return shape_.get(); }

 private:
  TriangleMesh() = default;

  std::string name_;
  std::vector<Vector3> vertices_;
  std::vector<std::uint32_t> indices_;
  Vector3 boundsMin_{0.0f};
  Vector3 boundsMax_{0.0f};
  std::unique_ptr<detail::MeshShapeData> shape_;
};

}  // namespace engine
