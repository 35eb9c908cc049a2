#pragma once
// Internal to engine/physics: a flat grid over a mesh's quantized tree, answering the tree's box and
// ray queries without walking it.
//
// Bullet's stackless walk visits every node whose box meets the query on the way to the triangles
// it reports, and a wheel's ray or a motorbike part's box on a road piece meets few triangles but
// many nodes. The grid lists, per cell of a few metres across the ground (x and z), the tree's
// leaves whose quantized box reaches into the cell, each with its place in the walk. A query
// takes the cells under its box and applies the walk's own leaf tests to their leaves: a leaf's
// quantized box against the quantized query box and, for a ray, Bullet's ray-box test against the
// leaf's box. An inner node's box holds its children's, so a leaf that passes those tests is
// reached by the walk and one that fails is not: the grid reports the same triangles, read the
// same way, in the walk's order, and the contacts and hits that come of them are the same.
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace engine::detail {

class MeshGrid {
 public:
  /// Most triangles one query hands on; a query meeting more is left to Bullet's walk.
  static constexpr int kMaxReported = 256;

  /// Lays the grid over `shape`'s tree, cells about `cellMetres` across. Leaves the grid unready
  /// (every query is then Bullet's) unless the tree is quantized and over one part of float
  /// vertices and 32-bit indices, as the engine's meshes are. The tree is taken to be walked
  /// stacklessly, Bullet's default, which the engine never changes.
  void Build(btBvhTriangleMeshShape& shape, float cellMetres);
  bool ready() const { return bvh_ != nullptr; }
  /// Whether the grid was laid over `bvh`.
  bool Over(const btQuantizedBvh* bvh) const { return bvh_ != nullptr && bvh_ == bvh; }

  /// What btBvhTriangleMeshShape::processAllTriangles reports for this box: the same triangles in
  /// the same order with the same vertex values. False, having reported nothing, when the box
  /// meets more than kMaxReported triangles.
  bool ProcessBox(btTriangleCallback& callback, const btVector3& aabbMin, const btVector3& aabbMax) const;
  /// Whether any leaf's quantized box meets this box's: false means a box query of this box, or
  /// of any box inside it, reports no triangle.
  bool AnyWithin(const btVector3& aabbMin, const btVector3& aabbMax) const;
  /// What btBvhTriangleMeshShape::performRaycast reports for this ray (mesh frame); false as above.
  bool ProcessRay(btTriangleCallback& callback, const btVector3& from, const btVector3& to) const;
  /// ProcessRay's triangles without reporting them: their places (for Triangle), in report order,
  /// into `places` (kMaxReported of room); how many, or -1 when the walk must answer.
  int GatherRay(const btVector3& from, const btVector3& to, std::uint32_t* places) const;
  /// Whether the mesh is at unit scale (its triangles are then its coordinates as they are).
  bool UnitScale() const { return mesh_->getScaling() == btVector3(1, 1, 1); }
  /// The triangle at a place GatherRay gave, read as Report hands it on (`unit`: UnitScale()).
  void Triangle(std::uint32_t place, bool unit, btVector3* triangle, int& part, int& index) const {
    const btQuantizedBvhNode& leaf = nodes_[place];
    part = leaf.getPartId();
    index = leaf.getTriangleIndex();
    const auto* corners = reinterpret_cast<const unsigned int*>(indexBase_ + index * indexStride_);
    if (unit) {
      for (int j = 2; j >= 0; --j) {
        const auto* v =
            reinterpret_cast<const float*>(vertexBase_ + static_cast<int>(corners[j]) * vertexStride_);
        triangle[j] = btVector3(v[0], v[1], v[2]);
      }
    } else {
      const btVector3& scaling = mesh_->getScaling();
      for (int j = 2; j >= 0; --j) {
        const auto* v =
            reinterpret_cast<const float*>(vertexBase_ + static_cast<int>(corners[j]) * vertexStride_);
        triangle[j] = btVector3(v[0] * scaling.getX(), v[1] * scaling.getY(), v[2] * scaling.getZ());
      }
    }
  }

  /// One triangle as the per-triangle ray test reads it: its corners as Triangle reads them and
  /// the plane the test works out from them, by the test's own operations.
  struct RayTriangle {
    btVector3 vertex[3];
    btVector3 normal;            // (v1 - v0) x (v2 - v0), unnormalized
    btScalar dist = 0;           // v0 . normal
    btScalar edgeTolerance = 0;  // |normal|^2 * -0.0001: how far outside an edge a hit may lie
    int part = 0;
    int index = 0;
    /// From a triangle's corners: the test's operations in its order, so the same values.
    void Set(const btVector3* triangle, int partId, int triangleIndex) {
      vertex[0] = triangle[0];
      vertex[1] = triangle[1];
      vertex[2] = triangle[2];
      const btVector3 v10 = triangle[1] - triangle[0];
      const btVector3 v20 = triangle[2] - triangle[0];
      normal = v10.cross(v20);
      dist = triangle[0].dot(normal);
      edgeTolerance = normal.length2();
      edgeTolerance *= btScalar(-0.0001);
      part = partId;
      index = triangleIndex;
    }
  };
  /// A leaf as a ray query reads it, made once when the grid is laid: its box in metres (the
  /// tree's unQuantize of its quantized box) and its triangle.
  struct RayRecord {
    btVector3 bounds[2];
    RayTriangle triangle;
  };
  /// The leaves' ray records in walk order, or nullptr while the mesh's scale is not the one they
  /// were made at (the triangles are then read afresh: Triangle).
  const RayRecord* RayRecords() const {
    return !rayRecords_.empty() && mesh_->getScaling() == recordScaling_ ? rayRecords_.data() : nullptr;
  }
  /// A ray as the walk sets it up for Bullet's ray-box test: its direction's inverse, the signs
  /// of that, and its length along the direction.
  struct Ray {
    btVector3 inverse;
    unsigned int sign[3];
    btScalar lambdaMax;
  };
  /// The walk's set-up of the ray from `from` to `to`, step for step.
  static void SetUpRay(const btVector3& from, const btVector3& to, Ray& ray);
  /// GatherRay's leaves as places in RayRecords(), in report order (-1 as GatherRay), for the ray
  /// `ray` is the set-up of.
  int GatherRayRecords(const btVector3& from, const btVector3& to, const Ray& ray,
                       std::uint32_t* records) const;

  /// Cells across x and z, and the leaf entries they hold (a leaf in every cell it reaches).
  /// A cell's corner (metres, mesh frame) on x and z: cells (0, 0) and (1, 1).
  btVector3 CellCorner(int x, int z) const;
  int cellsX() const { return cellsX_; }
  int cellsZ() const { return cellsZ_; }
  std::size_t entries() const { return cellLeaves_.size(); }

 private:
  // The cells under a quantized box, clamped to the grid (empty when x0 > x1 or z0 > z1).
  struct Cells {
    int x0, z0, x1, z1;
  };
  Cells CellsUnder(const unsigned short* lo, const unsigned short* hi) const {
    return {lo[0] >> shiftX_, lo[2] >> shiftZ_, std::min(hi[0] >> shiftX_, cellsX_ - 1),
            std::min(hi[2] >> shiftZ_, cellsZ_ - 1)};
  }
  // Bullet's quantized overlap test, axis by axis, leaving at the first that parts them.
  static bool Meets(const unsigned short* lo, const unsigned short* hi, const btQuantizedBvhNode& leaf) {
    return !(lo[0] > leaf.m_quantizedAabbMax[0] || hi[0] < leaf.m_quantizedAabbMin[0] ||
             lo[2] > leaf.m_quantizedAabbMax[2] || hi[2] < leaf.m_quantizedAabbMin[2] ||
             lo[1] > leaf.m_quantizedAabbMax[1] || hi[1] < leaf.m_quantizedAabbMin[1]);
  }
  // A leaf in several of a query's cells (x0..x, z0..z) is taken in the first of them only.
  bool FirstCellOf(const btQuantizedBvhNode& leaf, int x0, int z0, int x, int z) const {
    return std::max(leaf.m_quantizedAabbMin[0] >> shiftX_, x0) == x &&
           std::max(leaf.m_quantizedAabbMin[2] >> shiftZ_, z0) == z;
  }
  // Back into walk order after a walk of several cells; few entries, mostly in order already.
  static void IntoWalkOrder(std::uint32_t* places, int count) {
    for (int i = 1; i < count; ++i) {
      const std::uint32_t v = places[i];
      int j = i;
      for (; j > 0 && places[j - 1] > v; --j) places[j] = places[j - 1];
      places[j] = v;
    }
  }
  // The leaves whose quantized box meets the query's and which `accept(leaf, value)` keeps, in walk
  // order, each given as its cell entry's value in `values` (cellLeaves_: node array places;
  // cellRecords_: ray records); -1 when more than kMaxReported.
  template <class Accept>
  int Gather(const unsigned short* lo, const unsigned short* hi, const std::uint32_t* values,
             std::uint32_t* out, const Accept& accept) const;
  // The walk's query box of a ray (a box cast with no extent), quantized.
  void RayBox(const btVector3& from, const btVector3& to, unsigned short* lo, unsigned short* hi) const;
  void Report(btTriangleCallback& callback, const std::uint32_t* places, int count) const;
  template <bool kScaled>
  void ReportScaled(btTriangleCallback& callback, const std::uint32_t* places, int count,
                    const btVector3& scaling) const;

  const btQuantizedBvh* bvh_ = nullptr;
  const btStridingMeshInterface* mesh_ = nullptr;
  const unsigned char* vertexBase_ = nullptr;
  const unsigned char* indexBase_ = nullptr;
  int vertexStride_ = 0;
  int indexStride_ = 0;
  int shiftX_ = 0;  // a cell is 1 << shift quantized units
  int shiftZ_ = 0;
  int cellsX_ = 0;
  int cellsZ_ = 0;
  const btQuantizedBvhNode* nodes_ = nullptr;  // the tree's node array (its leaves in walk order)
  std::vector<std::uint32_t> cellStart_;       // cellsX_ * cellsZ_ + 1 offsets into cellLeaves_
  std::vector<std::uint32_t> cellLeaves_;      // leaves' places in the node array, ascending per cell
  // Per cell, the quantized box holding all its leaves' boxes (empty cells: lo above hi): a query
  // box missing it meets none of the cell's leaves.
  struct CellBox {
    unsigned short lo[3];
    unsigned short hi[3];
  };
  std::vector<CellBox> cellBoxes_;
  std::vector<std::uint32_t> cellRecords_;  // beside cellLeaves_: the same leaves' places in rayRecords_
  std::vector<RayRecord> rayRecords_;       // per leaf, in walk order
  btVector3 recordScaling_{1, 1, 1};        // the mesh's scale when the records were made
};

}  // namespace engine::detail
