#pragma once
// Axis-aligned boxes and planes: renderer bounds and the camera's view volume.
#include <array>

#include "engine/core/math_types.h"

namespace engine {

class Fields;

/// An axis-aligned box given by its centre and half-size (extents >= 0).
struct Bounds {
  Vector3 center{0.0f};
  Vector3 extents{0.0f};

  constexpr Bounds() = default;
  /// From centre and full size.
  Bounds(const Vector3& c, const Vector3& size) : center(c), extents(size * 0.5f) {}

  Vector3 size() const { return extents * 2.0f; }
  Vector3 min() const { return center - extents; }
  Vector3 max() const { return center + extents; }
  void SetMinMax(const Vector3& lo, const Vector3& hi) {
    center = (lo + hi) * 0.5f;
    extents = (hi - lo) * 0.5f;
  }
  /// Grows to hold `p`.
  void Encapsulate(const Vector3& p) { SetMinMax(glm::min(min(), p), glm::max(max(), p)); }
  bool Contains(const Vector3& p) const {
    const Vector3 d = glm::abs(p - center);
    return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
  }
  bool Intersects(const Bounds& o) const {
    const Vector3 d = glm::abs(o.center - center);
    const Vector3 r = extents + o.extents;
    return d.x <= r.x && d.y <= r.y && d.z <= r.z;
  }
  /// The world box holding this box moved by `m` (the eight corners transformed).
  Bounds Transformed(const Matrix4x4& m) const;

  /// Scene form: "center" and "size" (the full size, as authors think of a box).
  void Fields(engine::Fields& f);

  bool operator==(const Bounds&) const = default;
};

/// The plane of points p with dot(normal, p) + distance = 0; normal has unit length.
struct Plane {
  Vector3 normal{0.0f, 1.0f, 0.0f};
  float distance = 0.0f;
  float SignedDistance(const Vector3& p) const { return glm::dot(normal, p) + distance; }
};

/// The six planes of a view volume (left, right, bottom, top, near, far), normals inward.
using FrustumPlanes = std::array<Plane, 6>;

/// True when some part of `b` may lie inside the volume (the usual conservative test: a box
/// wholly outside one plane is out).
bool TestPlanesAABB(const FrustumPlanes& planes, const Bounds& b);
/// The six planes of a view-projection matrix, normals pointing inwards.
FrustumPlanes FrustumPlanesOf(const Matrix4x4& viewProjection);

}  // namespace engine
