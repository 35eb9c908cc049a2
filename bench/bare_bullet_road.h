#pragma once
// The road of the bare-Bullet baselines: the same triangles the engine's race gets, as one static
// BVH triangle mesh, built straight on Bullet with no engine layer in between. The caller keeps the
// vertices and indices alive as long as the road and removes it before the world goes.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/math_types.h"

namespace bench {

struct BareBulletRoad {
  btTriangleIndexVertexArray array;
  std::unique_ptr<btBvhTriangleMeshShape> shape;
  btCollisionObject object;

  /// Builds the mesh over `vertices`/`indices` (not copied) and adds it to `world` as static.
  void AddTo(btDiscreteDynamicsWorld& world, const std::vector<engine::Vector3>& vertices,
             const std::vector<std::uint32_t>& indices) {
    btIndexedMesh part;
    part.m_numTriangles = static_cast<int>(indices.size() / 3);
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(indices.data());
    part.m_triangleIndexStride = 3 * static_cast<int>(sizeof(std::uint32_t));
    part.m_numVertices = static_cast<int>(vertices.size());
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(vertices.data());
    part.m_vertexStride = static_cast<int>(sizeof(engine::Vector3));
    array.addIndexedMesh(part, PHY_INTEGER);
    shape = std::make_unique<btBvhTriangleMeshShape>(&array, true, true);
    object.setCollisionShape(shape.get());
    object.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    world.addCollisionObject(&object);
  }
};

}  // namespace bench
