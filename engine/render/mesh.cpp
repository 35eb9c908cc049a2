/*
 * Takes in mesh data and makes it ready to draw: SetData moves the buffers in, then Commit filters
 * the triangles, refits the bounds and bumps the version.
 */
#include "engine/render/mesh.h"

#include <atomic>

namespace engine {

namespace {
std::atomic<std::uint64_t> nextMeshId{1};
}  // namespace

Mesh::Mesh() : id_(nextMeshId.fetch_add(1)) {}

void Mesh::SetData(std::vector<MeshVertex> vertices, std::vector<std::uint32_t> indices) {
  vertices_ = std::move(vertices);
  indices_ = std::move(indices);
  Commit();
}

void Mesh::Commit() {
  // A triangle with an index past the vertices would read outside the buffer on the GPU.
  const std::size_t n = vertices_.size();
  std::size_t kept = 0;
  // Kept triangles move down in place, and kept never passes t, so nothing unread is overwritten.
  // With 3 vertices, indices 0 1 9 0 1 2 become 0 1 2; one or two leftover indices are cut off
  // too.
  for (std::size_t t = 0; t + 2 < indices_.size(); t += 3) {
    if (indices_[t] >= n || indices_[t + 1] >= n || indices_[t + 2] >= n) continue;
    indices_[kept] = indices_[t];
    indices_[kept + 1] = indices_[t + 1];
    indices_[kept + 2] = indices_[t + 2];
    kept += 3;
  }
  indices_.resize(kept);
  if (vertices_.empty()) {
    bounds_ = Bounds();
  } else {
    Vector3 lo = vertices_.front().position;
    Vector3 hi = lo;
    for (const MeshVertex& v : vertices_) {
      lo = glm::min(lo, v.position);
      hi = glm::max(hi, v.position);
    }
    bounds_.SetMinMax(lo, hi);
  }
  ++version_;
}

}  // namespace engine
