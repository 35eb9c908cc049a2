#pragma once
// MeshCollider: a triangle mesh given from code (the road builder feeds it). Triangle meshes are
// static geometry: under a Rigidbody they follow their object but never join the body's shape, so
// they push nothing. Contacts slide smoothly over the inner edges between triangles.
#include <memory>

#include "engine/physics/collider.h"

namespace engine {

class TriangleMesh;

class MeshCollider final : public Collider {
 public:
  void Fields(engine::Fields& f);
  /// The mesh; shared, kept alive by every collider that uses it. nullptr collides with nothing.
  const std::shared_ptr<const TriangleMesh>& sharedMesh() const { return mesh_; }
  void SetSharedMesh(std::shared_ptr<const TriangleMesh> mesh);
  ColliderShape Shape() const override;

 private:
  std::shared_ptr<const TriangleMesh> mesh_;
};

}  // namespace engine
