/*
 * Moves boxes by a matrix, passes them through scene fields and tests them against a view volume.
 * FrustumPlanesOf makes planes with unit normals, and TestPlanesAABB needs that unit length to
 * compare a signed distance with a box's reach.
 */
#include "engine/render/bounds.h"

#include <cmath>

#include "engine/scene/fields.h"

namespace engine {

Bounds Bounds::Transformed(const Matrix4x4& m) const {
  // Centre moves with the matrix; the extents grow by the absolute value of its linear part.
  const Vector3 c = Vector3(m * Vector4(center, 1.0f));
  Vector3 e(0.0f);
  for (int row = 0; row < 3; ++row) {
    // glm indexes the column first. A quarter turn about Z takes extents (1, 2, 3) to (2, 1, 3).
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
  // abs keeps extents at or above zero: a read size of -4 gives 2.
  if (f.IsReading()) extents = glm::abs(size) * 0.5f;
}

bool TestPlanesAABB(const FrustumPlanes& planes, const Bounds& b) {
  for (const Plane& p : planes) {
    // r is the box's reach from its centre along the normal.
    const float r = b.extents.x * std::fabs(p.normal.x) + b.extents.y * std::fabs(p.normal.y) +
                    b.extents.z * std::fabs(p.normal.z);
    if (p.SignedDistance(b.center) < -r) return false;
  }
  return true;
}

FrustumPlanes FrustumPlanesOf(const Matrix4x4& m) {
  // Rows of the combined matrix give the planes (Gribb and Hartmann's method).
  const auto row = [&m](int r) { return Vector4(m[0][r], m[1][r], m[2][r], m[3][r]); };
  const Vector4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  const Vector4 raw[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
  FrustumPlanes planes{};
  for (int i = 0; i < 6; ++i) {
    const Vector3 n(raw[i]);
    const float len = glm::length(n);
    planes[static_cast<std::size_t>(i)].normal = len > 0.0f ? n / len : n;
    // Normal and distance are divided by the same length, so the plane itself does not move.
    planes[static_cast<std::size_t>(i)].distance = len > 0.0f ? raw[i].w / len : raw[i].w;
  }
  return planes;
}

}  // namespace engine
