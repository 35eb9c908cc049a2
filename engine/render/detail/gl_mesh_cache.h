#pragma once
// GPU copies of meshes, by mesh id: uploaded on first use and again when the mesh's version
// changes; a copy unused for a while is freed (its mesh may be gone). Engine internal.
#include <epoxy/gl.h>

#include <cstdint>
#include <unordered_map>

namespace engine {
class Mesh;
}

namespace engine::detail {

struct GpuMesh {
  GLuint vao = 0;
  GLuint vertexBuffer = 0;
  GLuint indexBuffer = 0;
  GLsizei indexCount = 0;
  std::uint64_t version = 0;
  std::int64_t lastUsedFrame = 0;
};

class GlMeshCache {
 public:
  GlMeshCache();
  ~GlMeshCache();
  GlMeshCache(const GlMeshCache&) = delete;
  GlMeshCache& operator=(const GlMeshCache&) = delete;

  /// The mesh's GPU copy, up to date. Valid until the next Get or Sweep.
  const GpuMesh& Get(const Mesh& mesh, std::int64_t frame);
  /// Frees copies unused for `frames` frames.
  void Sweep(std::int64_t frame, std::int64_t frames);
  std::size_t size() const { return meshes_.size(); }

 private:
  static void Upload(const Mesh& mesh, GpuMesh& gpu);
  static void Free(GpuMesh& gpu);
  std::unordered_map<std::uint64_t, GpuMesh> meshes_;
};

}  // namespace engine::detail
