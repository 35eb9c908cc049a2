#include "engine/physics/triangle_mesh.h"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>

#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/physics/detail/bullet_state.h"
#include "engine/physics/detail/grid_mesh_shape.h"

namespace engine {

namespace detail {
// Defined with the rest of the module's Bullet plumbing.
void CheckBulletBuild();
}  // namespace detail

namespace {

bool Finite(const Vector3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Why a mesh cannot be used, or "" when it can.
std::string Problem(const std::vector<Vector3>& vertices, const std::vector<std::uint32_t>& indices) {
  if (indices.size() % 3 != 0)
    return "index count " + std::to_string(indices.size()) + " is not a multiple of 3";
  for (std::size_t i = 0; i < vertices.size(); ++i)
    if (!Finite(vertices[i])) return "vertex " + std::to_string(i) + " is not finite";
  for (std::size_t i = 0; i < indices.size(); ++i)
    if (indices[i] >= vertices.size())
      return "index " + std::to_string(i) + " (" + std::to_string(indices[i]) + ") is past the " +
             std::to_string(vertices.size()) + " vertices";
  // Bullet's tree keys triangles by 21 bits.
  if (indices.size() / 3 >= (1u << 21)) return "more than 2097151 triangles";
  return "";
}

}  // namespace

TriangleMesh::~TriangleMesh() = default;

std::shared_ptr<const TriangleMesh> TriangleMesh::Create(std::vector<Vector3> vertices,
                                                         std::vector<std::uint32_t> indices,
                                                         std::string name) {
  detail::CheckBulletBuild();
  auto mesh = std::shared_ptr<TriangleMesh>(new TriangleMesh());
  mesh->name_ = std::move(name);
  const std::string problem = Problem(vertices, indices);
  if (!problem.empty()) {
    Log::Error("Triangle mesh '" + mesh->name_ + "': " + problem + "; the mesh is left empty");
    return mesh;
  }
  mesh->vertices_ = std::move(vertices);
  mesh->indices_ = std::move(indices);
  if (mesh->indices_.empty()) return mesh;

  Vector3 lo = mesh->vertices_[mesh->indices_[0]];
  Vector3 hi = lo;
  for (std::uint32_t i : mesh->indices_) {
    lo = glm::min(lo, mesh->vertices_[i]);
    hi = glm::max(hi, mesh->vertices_[i]);
  }
  mesh->boundsMin_ = lo;
  mesh->boundsMax_ = hi;

  // The arrays stay where they are: Bullet reads them in place for the life of the mesh.
  auto data = std::make_unique<detail::MeshShapeData>();
  btIndexedMesh part;
  part.m_numTriangles = static_cast<int>(mesh->indices_.size() / 3);
  part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(mesh->indices_.data());
  part.m_triangleIndexStride = 3 * static_cast<int>(sizeof(std::uint32_t));
  part.m_numVertices = static_cast<int>(mesh->vertices_.size());
  part.m_vertexBase = reinterpret_cast<const unsigned char*>(mesh->vertices_.data());
  part.m_vertexStride = static_cast<int>(sizeof(Vector3));
  part.m_indexType = PHY_INTEGER;
  part.m_vertexType = PHY_FLOAT;
  data->array = std::make_unique<btTriangleIndexVertexArray>();
  data->array->addIndexedMesh(part, PHY_INTEGER);
  // Built once here; every collider using the mesh shares this tree and its grid (see MakeMeshShape).
  // The edge table below already asks the grid for each triangle's neighbours.
  data->shape = std::make_unique<detail::GridMeshShape>(data->array.get());
  // The colliders' own shapes take these bounds as they are instead of walking every triangle again.
  data->array->setPremadeAabb(data->shape->getLocalAabbMin(), data->shape->getLocalAabbMax());
  data->edges = std::make_unique<btTriangleInfoMap>();
  btGenerateInternalEdgeInfo(data->shape.get(), data->edges.get());
  mesh->shape_ = std::move(data);
  return mesh;
}

namespace detail {

std::unique_ptr<btCollisionShape> MakeMeshShape(const MeshShapeData& mesh, const btVector3& scale) {
  if (scale != btVector3(1.0f, 1.0f, 1.0f))
    return std::make_unique<btScaledBvhTriangleMeshShape>(mesh.shape.get(), scale);
  // Over the mesh's tree and grid: the shape owns neither, nor the edge table.
  auto shape = std::make_unique<GridMeshShape>(mesh.array.get(), static_cast<GridMeshShape&>(*mesh.shape));
  shape->setTriangleInfoMap(mesh.edges.get());
  return shape;
}

}  // namespace detail

}  // namespace engine
