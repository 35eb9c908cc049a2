#include "engine/physics/mesh_collider.h"

#include "engine/physics/triangle_mesh.h"
#include "engine/scene/fields.h"

namespace engine {

void MeshCollider::Fields(engine::Fields& f) {
  // The mesh itself comes from code (the road builder); scenes author the trigger flag.
  VisitColliderFields(f, false);
}

void MeshCollider::SetSharedMesh(std::shared_ptr<const TriangleMesh> mesh) {
  mesh_ = std::move(mesh);
  ShapeChanged();
}

ColliderShape MeshCollider::Shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Mesh;
  s.mesh = mesh_.get();
  return s;
}

}  // namespace engine
