#include "engine/render/bounds.h"

#include <cmath>

#include "engine/scene/fields.h"

namespace engine {

Bounds Bounds::Transformed(const Matrix4x4& m) const {
  // Centre moves with the matrix; the extents grow by the absolute value of its linear part.
  const Vector3 c = Vector3(m * Vector4(center, 1.0f));
  Vector3 e(0.0f);
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) e[row] += std::fabs(m[col][row]) * extents[col];
  }
  Bounds b;
  b.center = c;
  b.extents = e;
  return b;
}

void Bounds::Fields(engine::Fields& f) {
  f.Field("center", center);
  Vector3 size = extents * 2.0f;
  f.Field("size", size);
  if (f.IsReading()) extents = glm::abs(size) * 0.5f;
}

bool TestPlanesAABB(const FrustumPlanes& planes, const Bounds& b) {
  for (const Plane& p : planes) {
    const float r = b.extents.x * std::fabs(p.normal.x) + b.extents.y * std::fabs(p.normal.y) +
                    b.extents.z * std::fabs(p.normal.z);
    if (p.SignedDistance(b.center) < -r) return false;
  }
  return true;
}

}  // namespace engine
