#pragma once
// Mesh: triangles to draw, as plain data kept on the CPU (positions, normals, texture coordinates,
// indices) with the box around them. The GL renderer uploads a mesh once and again only when its
// version changes. Triangles are wound like the road and collision meshes: cross(b - a, c - a)
// points out of the solid.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/math_types.h"
#include "engine/render/bounds.h"

namespace engine {

/// One vertex as the GPU reads it (32 bytes, tightly packed).
struct MeshVertex {
  Vector3 position{0.0f};
  Vector3 normal{0.0f, 1.0f, 0.0f};  ///< unit length
  Vector2 uv{0.0f};
};
static_assert(sizeof(MeshVertex) == 32, "vertices are uploaded as they are");

class Mesh {
 public:
  Mesh();
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;

  /// Unique for the process; the renderer's cache key.
  std::uint64_t id() const { return id_; }
  /// Bumped by every change, so uploads can tell the data changed.
  std::uint64_t version() const { return version_; }

  const std::vector<MeshVertex>& vertices() const { return vertices_; }
  /// Three per triangle.
  const std::vector<std::uint32_t>& indices() const { return indices_; }
  int triangleCount() const { return static_cast<int>(indices_.size() / 3); }
  bool empty() const { return indices_.empty(); }
  /// Box around the vertices (zero size when empty).
  const Bounds& bounds() const { return bounds_; }

  /// Replaces the data (indices past the vertices are dropped with their triangle).
  void SetData(std::vector<MeshVertex> vertices, std::vector<std::uint32_t> indices);
  /// Hands out the buffers for filling in place (capacity kept); call Commit() after.
  std::vector<MeshVertex>& EditVertices() { return vertices_; }
  std::vector<std::uint32_t>& EditIndices() { return indices_; }
  /// Checks the indices, recomputes the bounds and bumps the version.
  void Commit();

 private:
  std::uint64_t id_ = 0;
  std::uint64_t version_ = 0;
  std::vector<MeshVertex> vertices_;
  std::vector<std::uint32_t> indices_;
  Bounds bounds_;
};

using MeshHandle = std::shared_ptr<const Mesh>;

}  // namespace engine
