/*
 * Generates triangle meshes on the CPU: a box, a cylinder and a sphere that fit the unit cube, and
 * a mesh extracted from road data. The three solids go through Builder, which collects vertices
 * and indices, turns triangles to face a given outward direction and moves the buffers into a new
 * Mesh. Each solid is built on first request and shared afterwards. FromRoad instead refills the
 * caller's Mesh in passes: it picks triangles, computes face normals, indexes the faces around
 * each vertex, then splits vertices where the smoothed normals differ.
 */
#include "engine/render/mesh_primitives.h"

#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/mathf.h"
#include "engine/spline/road_mesh_builder.h"

namespace engine {

namespace {

struct Builder {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;

  std::uint32_t Add(const Vector3& p, const Vector3& n, const Vector2& uv) {
    vertices.push_back({p, n, uv});
    return static_cast<std::uint32_t>(vertices.size() - 1);
  }
  // Winds the triangle so its face points along `outward`, whatever order the corners came in.
  void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c, const Vector3& outward) {
    const Vector3 pa = vertices[a].position;
    const Vector3 face = glm::cross(vertices[b].position - pa, vertices[c].position - pa);
    // Swapping two corners reverses the cross product, so a face pointing against `outward` is
    // turned round. A zero-area triangle gives 0 and keeps its order.
    if (glm::dot(face, outward) < 0.0f) std::swap(b, c);
    indices.insert(indices.end(), {a, b, c});
  }
  MeshHandle Finish() {
    auto mesh = std::make_shared<Mesh>();
    // Both buffers are moved from here, so Finish is the last call on a Builder.
    mesh->SetData(std::move(vertices), std::move(indices));
    return mesh;
  }
};

MeshHandle MakeBox() {
  Builder b;
  const Vector3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  // Faces share no vertices, so each corner keeps the flat normal of its own face: 6 x 4 = 24
  // vertices and 36 indices.
  for (const Vector3& n : normals) {
    // Two axes across the face (Triangle winds each face outward whichever way they turn).
    const Vector3 uu = std::fabs(n.y) > 0.5f ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
    // For n = (1, 0, 0), uu is (0, 1, 0) and v is (0, 0, 1), so the corners lie at x = 0.5 with y
    // and z at +-0.5. The y faces take z as uu because a uu parallel to n would make this cross
    // product zero.
    const Vector3 v = glm::cross(n, uu);
    const Vector3 c = n * 0.5f;
    const Vector3 du = uu * 0.5f;
    const Vector3 dv = v * 0.5f;
    const std::uint32_t i0 = b.Add(c - du - dv, n, {0, 0});
    const std::uint32_t i1 = b.Add(c + du - dv, n, {1, 0});
    const std::uint32_t i2 = b.Add(c + du + dv, n, {1, 1});
    const std::uint32_t i3 = b.Add(c - du + dv, n, {0, 1});
    b.Triangle(i0, i1, i2, n);
    b.Triangle(i0, i2, i3, n);
  }
  return b.Finish();
}

MeshHandle MakeCylinder() {
  constexpr int kSides = 24;
  Builder b;
  for (int i = 0; i < kSides; ++i) {
    const float a0 = Mathf::PI * 2.0f * static_cast<float>(i) / kSides;
    const float a1 = Mathf::PI * 2.0f * static_cast<float>(i + 1) / kSides;
    const Vector3 n0(std::cos(a0), 0, std::sin(a0));
    const Vector3 n1(std::cos(a1), 0, std::sin(a1));
    const float u0 = static_cast<float>(i) / kSides;
    const float u1 = static_cast<float>(i + 1) / kSides;
    // Each side has its own four vertices, and the last one ends at u = 1 instead of returning to
    // 0, so the texture does not run backwards at the seam.
    const std::uint32_t b0 = b.Add(n0 * 0.5f + Vector3(0, -0.5f, 0), n0, {u0, 0});
    const std::uint32_t b1 = b.Add(n1 * 0.5f + Vector3(0, -0.5f, 0), n1, {u1, 0});
    const std::uint32_t t0 = b.Add(n0 * 0.5f + Vector3(0, 0.5f, 0), n0, {u0, 1});
    const std::uint32_t t1 = b.Add(n1 * 0.5f + Vector3(0, 0.5f, 0), n1, {u1, 1});
    // The mean of the two edge normals points out through the middle of the side; Triangle uses
    // only the sign of its dot product, so its length does not matter.
    const Vector3 out = (n0 + n1) * 0.5f;
    b.Triangle(b0, b1, t1, out);
    b.Triangle(b0, t1, t0, out);
  }
  for (float y : {0.5f, -0.5f}) {
    const Vector3 n(0, y > 0 ? 1.0f : -1.0f, 0);
    // The caps get vertices of their own with a vertical normal, which keeps the rim a hard edge.
    // Their uv shifts x and z from -0.5..0.5 to 0..1.
    const std::uint32_t centre = b.Add({0, y, 0}, n, {0.5f, 0.5f});
    for (int i = 0; i < kSides; ++i) {
      const float a0 = Mathf::PI * 2.0f * static_cast<float>(i) / kSides;
      const float a1 = Mathf::PI * 2.0f * static_cast<float>(i + 1) / kSides;
      const Vector3 p0(std::cos(a0) * 0.5f, y, std::sin(a0) * 0.5f);
      const Vector3 p1(std::cos(a1) * 0.5f, y, std::sin(a1) * 0.5f);
      const std::uint32_t i0 = b.Add(p0, n, {p0.x + 0.5f, p0.z + 0.5f});
      const std::uint32_t i1 = b.Add(p1, n, {p1.x + 0.5f, p1.z + 0.5f});
      b.Triangle(centre, i0, i1, n);
    }
  }
  return b.Finish();
}

MeshHandle MakeSphere() {
  constexpr int kSegments = 24;
  constexpr int kRings = 16;
  Builder b;
  // Both loops include their end value, giving 17 x 25 = 425 vertices. The last column repeats the
  // positions of the first with u = 1 so the texture closes cleanly.
  for (int r = 0; r <= kRings; ++r) {
    // r = 0 is the bottom pole (-PI / 2), r = 8 the equator and r = 16 the top pole.
    const float lat = Mathf::PI * (static_cast<float>(r) / kRings - 0.5f);
    for (int s = 0; s <= kSegments; ++s) {
      const float lon = Mathf::PI * 2.0f * static_cast<float>(s) / kSegments;
      const Vector3 n(std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon));
      b.Add(n * 0.5f, n, {static_cast<float>(s) / kSegments, static_cast<float>(r) / kRings});
    }
  }
  // Must match the order of the Add calls above: a ring holds kSegments + 1 vertices, so at(1, 0)
  // is 25.
  const auto at = [](int r, int s) { return static_cast<std::uint32_t>(r * (kSegments + 1) + s); };
  for (int r = 0; r < kRings; ++r) {
    for (int s = 0; s < kSegments; ++s) {
      const std::uint32_t a = at(r, s), c = at(r + 1, s + 1);
      const Vector3 out = b.vertices[a].normal + b.vertices[c].normal;
      // The rings at the poles collapse to a point: one triangle of the quad has no area there.
      if (r > 0) b.Triangle(a, at(r, s + 1), c, out);
      if (r + 1 < kRings) b.Triangle(a, c, at(r + 1, s), out);
    }
  }
  return b.Finish();
}

}  // namespace

const MeshHandle& MeshPrimitives::Box() {
  // Initialised on the first call only; C++ guarantees this happens once even when several threads
  // arrive together.
  static const MeshHandle mesh = MakeBox();
  return mesh;
}

const MeshHandle& MeshPrimitives::Cylinder() {
  static const MeshHandle mesh = MakeCylinder();
  return mesh;
}

const MeshHandle& MeshPrimitives::Sphere() {
  static const MeshHandle mesh = MakeSphere();
  return mesh;
}

void MeshPrimitives::FromRoad(const RoadMeshData& road, std::uint32_t kindMask, const Matrix4x4& worldToLocal,
                              Mesh& out) {
  std::vector<MeshVertex>& vertices = out.EditVertices();
  std::vector<std::uint32_t>& indices = out.EditIndices();
  // Clearing keeps the vectors' capacity, so rebuilding into the same mesh can reuse its memory.
  vertices.clear();
  indices.clear();
  const std::size_t n = road.vertices.size();
  // The smaller count wins, so neither a missing kind nor an incomplete last triple is read: 10
  // indices and 4 kinds give 3 triangles.
  const std::size_t triangles = std::min(road.triangleKinds.size(), road.indices.size() / 3);

  // Triangles taken, their face normals (area-weighted and unit), and which touch each vertex.
  std::vector<std::uint32_t> taken;
  taken.reserve(triangles);
  for (std::size_t t = 0; t < triangles; ++t) {
    if ((kindMask & RoadKindBit(road.triangleKinds[t])) == 0) continue;
    const std::uint32_t* tri = &road.indices[t * 3];
    // Triangles with an index past the vertex array are dropped here; the later passes rely on
    // this and index without checks.
    if (tri[0] >= n || tri[1] >= n || tri[2] >= n) continue;
    taken.push_back(static_cast<std::uint32_t>(t));
  }
  std::vector<Vector3> local(n);
  for (std::size_t i = 0; i < n; ++i) local[i] = Vector3(worldToLocal * Vector4(road.vertices[i], 1.0f));
  // A mirroring matrix turns the winding over; keep faces pointing out of the solid.
  const bool mirrored = glm::determinant(Matrix4x4(Vector4(worldToLocal[0]), Vector4(worldToLocal[1]),
                                                   Vector4(worldToLocal[2]), Vector4(0, 0, 0, 1))) < 0.0f;
  std::vector<Vector3> faceArea(taken.size());
  std::vector<Vector3> faceUnit(taken.size());
  // Becomes a table of where each vertex's faces start in `touching`. Counts go one slot late,
  // then a running sum turns them into starts: counts 2, 0, 3 become 0, 2, 2, 5, so vertex 2 owns
  // touching[2] to touching[4].
  std::vector<std::uint32_t> firstOf(n + 1, 0);
  for (std::size_t k = 0; k < taken.size(); ++k) {
    const std::uint32_t* tri = &road.indices[taken[k] * 3];
    Vector3 f = glm::cross(local[tri[1]] - local[tri[0]], local[tri[2]] - local[tri[0]]);
    if (mirrored) f = -f;
    // The cross product is twice the triangle's area long, so larger faces weigh more when these
    // are summed.
    faceArea[k] = f;
    const float len = glm::length(f);
    // A zero-area face gets a zero unit normal; its dot product with any face is 0, below
    // kSmoothCos, so it never joins the smoothing.
    faceUnit[k] = len > 0.0f ? f / len : Vector3(0.0f);
    for (int c = 0; c < 3; ++c) ++firstOf[tri[c] + 1];
  }
  for (std::size_t i = 0; i < n; ++i) firstOf[i + 1] += firstOf[i];
  std::vector<std::uint32_t> touching(firstOf[n]);
  // A moving copy of the starts: it advances as slots are written while firstOf stays intact for
  // the lookups below.
  std::vector<std::uint32_t> fill(firstOf.begin(), firstOf.end() - 1);
  for (std::size_t k = 0; k < taken.size(); ++k) {
    const std::uint32_t* tri = &road.indices[taken[k] * 3];
    for (int c = 0; c < 3; ++c) touching[fill[tri[c]]++] = static_cast<std::uint32_t>(k);
  }

  // Across and along the road, for texture coordinates.
  const int perRow = road.verticesPerRow;
  // With 8 vertices per row, vertex 19 is in row 2 with base 16, and vertices 17 and 18 are the
  // strip's edges. World positions are used, so uv does not depend on worldToLocal.
  const auto uvOf = [&](std::uint32_t v) {
    if (perRow < 3) return Vector2(0.0f);
    const std::size_t row = v / static_cast<std::size_t>(perRow);
    const std::size_t base = row * static_cast<std::size_t>(perRow);
    const float along = row < road.rowDistances.size() ? road.rowDistances[row] : 0.0f;
    if (base + 2 >= n) return Vector2(0.0f, along);
    const Vector3 left = road.vertices[base + 1];
    const Vector3 right = road.vertices[base + 2];
    // For edges at x = 0 and x = 8 the middle is 4, so a vertex at x = 10 gets 2 * 6 / 8 = 1.5.
    const Vector3 axis = right - left;
    const float len = glm::length(axis);
    // -1 and 1 at the strip's edges, beyond them on the shoulders and walls.
    const float across =
        len > 0.0f ? 2.0f * glm::dot(road.vertices[v] - (left + right) * 0.5f, axis / len) / len : 0.0f;
    return Vector2(across, along);
  };

  constexpr float kSmoothCos = 0.6427876f;  // cos 50 degrees
  constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
  // Output vertices made for each road vertex, chained: one per distinct smoothed normal.
  std::vector<std::uint32_t> headOf(n, kNone);
  // Runs parallel to `vertices`, so both must grow together: nextOut[o] is the next output vertex
  // of the same road vertex, and kNone ends the chain.
  std::vector<std::uint32_t> nextOut;
  vertices.reserve(n + n / 2);
  nextOut.reserve(n + n / 2);
  indices.reserve(taken.size() * 3);
  for (std::size_t k = 0; k < taken.size(); ++k) {
    const std::uint32_t* tri = &road.indices[taken[k] * 3];
    std::uint32_t corner[3] = {tri[0], tri[1], tri[2]};
    // The face normals were negated for a mirroring matrix, so the corner order is reversed to
    // agree with them.
    if (mirrored) std::swap(corner[1], corner[2]);
    // `v` refers into `corner`: it enters as a road vertex index and leaves as an output vertex
    // index.
    for (std::uint32_t& v : corner) {
      Vector3 sum(0.0f);
      for (std::uint32_t i = firstOf[v]; i < firstOf[v + 1]; ++i) {
        const std::uint32_t j = touching[i];
        // Compared with face k, not with the running sum, so the two sides of a 90 degree edge
        // gather different normals while faces 30 degrees apart blend.
        if (glm::dot(faceUnit[j], faceUnit[k]) >= kSmoothCos) sum += faceArea[j];
      }
      const float len = glm::length(sum);
      // A zero-area triangle gathers nothing and has no unit normal either, so its corners take
      // axis::Up.
      const Vector3 normal =
          len > 0.0f ? sum / len : (glm::length(faceUnit[k]) > 0.0f ? faceUnit[k] : axis::Up);
      std::uint32_t found = kNone;
      for (std::uint32_t o = headOf[v]; o != kNone; o = nextOut[o]) {
        // Normals within about 0.8 degrees share one output vertex; this absorbs rounding between
        // faces that gathered the same neighbours.
        if (glm::dot(vertices[o].normal, normal) > 0.9999f) {
          found = o;
          break;
        }
      }
      if (found == kNone) {
        found = static_cast<std::uint32_t>(vertices.size());
        vertices.push_back({local[v], normal, uvOf(v)});
        nextOut.push_back(headOf[v]);
        headOf[v] = found;
      }
      v = found;
    }
    indices.insert(indices.end(), {corner[0], corner[1], corner[2]});
  }
  out.Commit();
}

}  // namespace engine
