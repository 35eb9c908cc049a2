/*
 * Holds a vertex array with its vertex and index buffers for each mesh id. Get uploads when needed
 * and stamps the entry with the frame, Sweep frees entries whose stamp is too old, and the
 * destructor frees the rest. The GL context must be current for all of these, destruction
 * included.
 */
#include "engine/render/detail/gl_mesh_cache.h"

#include <cstddef>

#include "engine/render/mesh.h"

namespace engine::detail {

GlMeshCache::GlMeshCache() {
  meshes_.reserve(256);
}

GlMeshCache::~GlMeshCache() {
  for (auto& [id, gpu] : meshes_) Free(gpu);
}

const GpuMesh& GlMeshCache::Get(const Mesh& mesh, std::int64_t frame) {
  // An unknown id gets a blank entry here, and its zero vao forces the first upload.
  GpuMesh& gpu = meshes_[mesh.id()];
  if (gpu.vao == 0 || gpu.version != mesh.version()) Upload(mesh, gpu);
  gpu.lastUsedFrame = frame;
  return gpu;
}

void GlMeshCache::Sweep(std::int64_t frame, std::int64_t frames) {
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    // With frames = 10, a copy last used in frame 90 survives frame 100 and goes in frame 101.
    if (frame - it->second.lastUsedFrame > frames) {
      Free(it->second);
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
}

void GlMeshCache::Upload(const Mesh& mesh, GpuMesh& gpu) {
  if (gpu.vao == 0) {
    glGenVertexArrays(1, &gpu.vao);
    glGenBuffers(1, &gpu.vertexBuffer);
    glGenBuffers(1, &gpu.indexBuffer);
  }
  // Bound first because the vertex array records the index buffer binding and the attribute
  // pointers set below.
  glBindVertexArray(gpu.vao);
  glBindBuffer(GL_ARRAY_BUFFER, gpu.vertexBuffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices().size() * sizeof(MeshVertex)),
               mesh.vertices().data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indexBuffer);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(mesh.indices().size() * sizeof(std::uint32_t)), mesh.indices().data(),
               GL_STATIC_DRAW);
  const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
  // Locations 0, 1 and 2 must match the layout locations in the mesh vertex shaders.
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(MeshVertex, uv)));
  // Unbinding keeps a later index buffer binding from changing this mesh's vertex array.
  glBindVertexArray(0);
  gpu.indexCount = static_cast<GLsizei>(mesh.indices().size());
  gpu.version = mesh.version();
}

void GlMeshCache::Free(GpuMesh& gpu) {
  if (gpu.vao != 0) glDeleteVertexArrays(1, &gpu.vao);
  if (gpu.vertexBuffer != 0) glDeleteBuffers(1, &gpu.vertexBuffer);
  if (gpu.indexBuffer != 0) glDeleteBuffers(1, &gpu.indexBuffer);
  // Clearing the handles makes a second Free do nothing.
  gpu = GpuMesh{};
}

}  // namespace engine::detail
