/*
 * Lays a flat x-z grid over a mesh's quantized tree, then answers box and ray queries from the
 * cells instead of walking the tree. Build copies the tree's leaves into per-cell lists and
 * per-leaf ray records, keeping raw pointers into the tree and the mesh, so both must outlive the
 * grid and stay unchanged. A query quantizes its box, Gather filters the leaves of the cells
 * beneath it, and the survivors go to a callback or back to the caller as places. Queries
 * dereference those pointers unchecked, so they need a grid whose ready() is true.
 */
#include "engine/physics/detail/mesh_grid.h"

#include <LinearMath/btAabbUtil2.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/detail/mesh_queries.h"

namespace engine::detail {

namespace {

// A road piece's grid stays small: beyond this many cells the cells grow instead.
constexpr int kMaxCells = 1 << 14;

// One tally for all grids, added to even by const queries: answered when the grid gave the result,
// walked when a query met too many leaves. AnyWithin leaves it alone.
MeshGridCounts gCounts;

// The whole cells of `unitsPerCell` quantized units or fewer: a power of two, so a coordinate's
// cell is a shift.
int ShiftFor(double unitsPerCell) {
  // Rounds down to a power of two: 400 units give shift 8 (256 <= 400 < 512). Anything under 2
  // gives 0, and 15 is the ceiling.
  int shift = 0;
  while (shift < 15 && static_cast<double>(1 << (shift + 1)) <= unitsPerCell) ++shift;
  return shift;
}

}  // namespace

MeshGridCounts MeshGridQueryCounts() {
  return gCounts;
}

// Every rejection returns before bvh_ is assigned, so a mesh that does not fit leaves ready()
// false. Building again first drops the earlier grid.
void MeshGrid::Build(btBvhTriangleMeshShape& shape, float cellMetres) {
  *this = MeshGrid();
  btOptimizedBvh* bvh = shape.getOptimizedBvh();
  if (bvh == nullptr || !bvh->isQuantized()) return;
  const btStridingMeshInterface* mesh = shape.getMeshInterface();
  if (mesh == nullptr || mesh->getNumSubParts() != 1) return;
  const unsigned char* vertexBase = nullptr;
  const unsigned char* indexBase = nullptr;
  int vertices = 0, vertexStride = 0, indexStride = 0, faces = 0;
  PHY_ScalarType vertexType = PHY_FLOAT, indexType = PHY_INTEGER;
  mesh->getLockedReadOnlyVertexIndexBase(&vertexBase, vertices, vertexType, vertexStride, &indexBase,
                                         indexStride, faces, indexType, 0);
  // The base pointers are used long after this unlock, so the mesh's arrays must not move or be
  // freed while the grid lives.
  mesh->unLockReadOnlyVertexBase(0);
  if (vertexType != PHY_FLOAT || indexType != PHY_INTEGER) return;

  // The walk runs over the first node's subtree, which is the whole tree, in array order: a leaf's
  // place in the array is its place in the walk.
  const QuantizedNodeArray& array = bvh->getQuantizedNodeArray();
  if (array.size() == 0) return;
  // An inner root's escape index is the node count of its subtree. A leaf has a triangle index
  // there instead, so a one-triangle tree takes the fixed count of 1.
  const int end = array[0].isLeafNode() ? 1 : array[0].getEscapeIndex();
  if (end <= 0 || end > array.size()) return;
  const btQuantizedBvhNode* nodes = &array[0];
  unsigned maxX = 0, maxZ = 0;
  for (int i = 0; i < end; ++i) {
    if (!nodes[i].isLeafNode()) continue;
    // Triangle reads the index array unchecked, so a leaf naming another part or a face past the
    // end refuses the whole mesh.
    if (nodes[i].getPartId() != 0 || nodes[i].getTriangleIndex() >= faces) return;
    maxX = std::max<unsigned>(maxX, nodes[i].m_quantizedAabbMax[0]);
    maxZ = std::max<unsigned>(maxZ, nodes[i].m_quantizedAabbMax[2]);
  }

  // Cells of about cellMetres in quantized units (the tree's scale differs per axis).
  const unsigned short none[3] = {0, 0, 0};
  const unsigned short all[3] = {65535, 65535, 65535};
  // Metres covered by the full 16-bit range on each axis. With a span of 655.35 m, a unit is 0.01
  // m, so 4 m cells ask for 400 units and ShiftFor settles on 256, or 2.56 m.
  const btVector3 span = bvh->unQuantize(all) - bvh->unQuantize(none);
  const double metres = std::max(static_cast<double>(cellMetres), 0.01);
  shiftX_ = ShiftFor(metres * 65535.0 / std::max(static_cast<double>(span.x()), 1e-6));
  shiftZ_ = ShiftFor(metres * 65535.0 / std::max(static_cast<double>(span.z()), 1e-6));
  // Doubles the cell size along the axis with more cells until the grid fits. 512 by 64 cells is
  // 32768, over the limit of 16384; one more x shift makes it 256 by 64, which fits.
  for (;;) {
    cellsX_ = static_cast<int>(maxX >> shiftX_) + 1;
    cellsZ_ = static_cast<int>(maxZ >> shiftZ_) + 1;
    if (static_cast<long long>(cellsX_) * cellsZ_ <= kMaxCells) break;
    if (cellsX_ >= cellsZ_)
      ++shiftX_;
    else
      ++shiftZ_;
  }

  // Each leaf in every cell its box reaches, in walk order within a cell: counted, then placed.
  const std::size_t cells = static_cast<std::size_t>(cellsX_) * static_cast<std::size_t>(cellsZ_);
  // Counts go in one slot late, so the running sum turns them into start offsets: cells holding 2,
  // 0 and 3 leaves give 0, 2, 2, 5. The extra last slot is the total and closes the last cell.
  std::vector<std::uint32_t> start(cells + 1, 0);
  const auto eachCell = [&](const btQuantizedBvhNode& leaf, auto&& use) {
    for (int z = leaf.m_quantizedAabbMin[2] >> shiftZ_; z <= leaf.m_quantizedAabbMax[2] >> shiftZ_; ++z)
      for (int x = leaf.m_quantizedAabbMin[0] >> shiftX_; x <= leaf.m_quantizedAabbMax[0] >> shiftX_; ++x)
        use(static_cast<std::size_t>(z * cellsX_ + x));
  };
  for (int i = 0; i < end; ++i)
    if (nodes[i].isLeafNode()) eachCell(nodes[i], [&](std::size_t cell) { ++start[cell + 1]; });
  for (std::size_t c = 0; c < cells; ++c) start[c + 1] += start[c];
  std::vector<std::uint32_t> entries(start[cells]);
  // A moving write position per cell, copied so that start keeps the offsets the queries need.
  std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
  // Ascending i is what makes each cell's entries ascend, and a query under one cell relies on
  // that to skip sorting.
  for (int i = 0; i < end; ++i)
    if (nodes[i].isLeafNode())
      eachCell(nodes[i], [&](std::size_t cell) { entries[fill[cell]++] = static_cast<std::uint32_t>(i); });

  cellStart_ = std::move(start);
  cellLeaves_ = std::move(entries);
  nodes_ = nodes;
  mesh_ = mesh;
  vertexBase_ = vertexBase;
  indexBase_ = indexBase;
  vertexStride_ = vertexStride;
  indexStride_ = indexStride;
  // From here ready() is true. UnitScale and Triangle below read the members just set, so the
  // records can only be made after these assignments.
  bvh_ = bvh;

  // Each leaf's ray record, in walk order, so a record's place sorts as the leaf's does.
  std::vector<std::uint32_t> recordOf(static_cast<std::size_t>(end), 0);
  std::size_t leaves = 0;
  for (int i = 0; i < end; ++i)
    if (nodes[i].isLeafNode()) recordOf[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(leaves++);
  // Records hold scaled corners, so RayRecords() compares this with the mesh's current scale and
  // withholds them once it differs.
  recordScaling_ = mesh->getScaling();
  const bool unit = UnitScale();
  rayRecords_.resize(leaves);
  for (int i = 0; i < end; ++i) {
    if (!nodes[i].isLeafNode()) continue;
    RayRecord& record = rayRecords_[recordOf[static_cast<std::size_t>(i)]];
    record.bounds[0] = bvh->unQuantize(nodes[i].m_quantizedAabbMin);
    record.bounds[1] = bvh->unQuantize(nodes[i].m_quantizedAabbMax);
    btVector3 triangle[3];
    int part = 0;
    int index = 0;
    Triangle(static_cast<std::uint32_t>(i), unit, triangle, part, index);
    record.triangle.Set(triangle, part, index);
  }
  // Starts inverted so the first leaf's min and max replace both ends. A cell with no leaves stays
  // inverted; a query wide enough to pass it anyway finds an empty list.
  cellBoxes_.assign(cells, CellBox{{65535, 65535, 65535}, {0, 0, 0}});
  for (std::size_t c = 0; c < cells; ++c) {
    CellBox& box = cellBoxes_[c];
    for (std::uint32_t e = cellStart_[c]; e < cellStart_[c + 1]; ++e) {
      const btQuantizedBvhNode& leaf = nodes[cellLeaves_[e]];
      for (int a = 0; a < 3; ++a) {
        box.lo[a] = std::min(box.lo[a], leaf.m_quantizedAabbMin[a]);
        box.hi[a] = std::max(box.hi[a], leaf.m_quantizedAabbMax[a]);
      }
    }
  }
  // Entry e here and in cellLeaves_ is the same leaf, which lets Gather use one set of cell
  // offsets for either array.
  cellRecords_.resize(cellLeaves_.size());
  for (std::size_t e = 0; e < cellLeaves_.size(); ++e) cellRecords_[e] = recordOf[cellLeaves_[e]];
}

// The y of the result is the bottom of the tree's range. Each shifted coordinate must stay within
// 65535, or the cast to 16 bits wraps.
btVector3 MeshGrid::CellCorner(int x, int z) const {
  const unsigned short q[3] = {static_cast<unsigned short>(x << shiftX_), 0,
                               static_cast<unsigned short>(z << shiftZ_)};
  return bvh_->unQuantize(q);
}

// Tests run cheapest first: quantized box overlap, then the duplicate check, then accept, so a
// ray's box test runs at most once per leaf. The values pointer moves in step with the leaf
// pointer, so the caller chooses what is written out without changing which leaves are found.
template <class Accept>
int MeshGrid::Gather(const unsigned short* lo, const unsigned short* hi, const std::uint32_t* values,
                     std::uint32_t* out, const Accept& accept) const {
  const Cells c = CellsUnder(lo, hi);
  const int x0 = c.x0;
  const int z0 = c.z0;
  // The far cell is clamped to the grid but the near one is not, so a query wholly past the last
  // cell ends up empty here.
  if (x0 > c.x1 || z0 > c.z1) return 0;
  const bool oneCell = x0 == c.x1 && z0 == c.z1;
  int count = 0;
  for (int z = z0; z <= c.z1; ++z) {
    for (int x = x0; x <= c.x1; ++x) {
      const std::size_t cell = static_cast<std::size_t>(z * cellsX_ + x);
      const std::uint32_t* it = cellLeaves_.data() + cellStart_[cell];
      const std::uint32_t* const last = cellLeaves_.data() + cellStart_[cell + 1];
      const std::uint32_t* value = values + cellStart_[cell];
      for (; it != last; ++it, ++value) {
        const btQuantizedBvhNode& leaf = nodes_[*it];
        if (!Meets(lo, hi, leaf)) continue;
        // A leaf reaching cells 3 to 5, under a query of cells 4 to 6, is taken in cell 4, since
        // max(3, 4) = 4, and passed over in cell 5.
        if (!oneCell && !FirstCellOf(leaf, x0, z0, x, z)) continue;
        if (!accept(leaf, *value)) continue;
        // Checked before the write, so out never needs more than kMaxReported places. Exactly 256
        // leaves is still an answer; the 257th gives -1.
        if (count == kMaxReported) return -1;
        out[count++] = *value;
      }
    }
  }
  // Cells are visited row by row, so a later cell can hold an earlier leaf. Sorting by value
  // restores the walk's order because node places and record places both rise along the walk.
  if (!oneCell) IntoWalkOrder(out, count);
  return count;
}

void MeshGrid::Report(btTriangleCallback& callback, const std::uint32_t* places, int count) const {
  // The vertices as Bullet's node callback reads them, scaling included, last corner first.
  // At unit scale the products are the coordinates themselves (the mesh's vertices are finite).
  const btVector3& scaling = mesh_->getScaling();
  // The scale is read at each report rather than at Build, so a later change of scale reaches
  // these triangles.
  if (scaling == btVector3(1, 1, 1))
    ReportScaled<false>(callback, places, count, scaling);
  else
    ReportScaled<true>(callback, places, count, scaling);
}

template <bool kScaled>
void MeshGrid::ReportScaled(btTriangleCallback& callback, const std::uint32_t* places, int count,
                            const btVector3& scaling) const {
  btVector3 triangle[3];
  for (int i = 0; i < count; ++i) {
    // The places must index the node array, as cellLeaves_ does; record places from
    // GatherRayRecords would pick the wrong nodes.
    const btQuantizedBvhNode& leaf = nodes_[places[i]];
    const int part = leaf.getPartId();
    const int index = leaf.getTriangleIndex();
    const auto* corners = reinterpret_cast<const unsigned int*>(indexBase_ + index * indexStride_);
    for (int j = 2; j >= 0; --j) {
      const int vertex = static_cast<int>(corners[j]);
      const auto* v = reinterpret_cast<const float*>(vertexBase_ + vertex * vertexStride_);
      if constexpr (kScaled)
        triangle[j] = btVector3(v[0] * scaling.getX(), v[1] * scaling.getY(), v[2] * scaling.getZ());
      else
        triangle[j] = btVector3(v[0], v[1], v[2]);
    }
    // The same three corners are overwritten for the next triangle, so a callback that wants them
    // later must copy them.
    callback.processTriangle(triangle, part, index);
  }
}

bool MeshGrid::ProcessBox(btTriangleCallback& callback, const btVector3& aabbMin,
                          const btVector3& aabbMax) const {
  unsigned short lo[3];
  unsigned short hi[3];
  // The low corner rounds down and the high corner up, after clamping to the tree's bounds, so
  // rounding can only widen the query and no touching leaf is lost.
  bvh_->quantizeWithClamp(lo, aabbMin, 0);
  bvh_->quantizeWithClamp(hi, aabbMax, 1);
  std::uint32_t places[kMaxReported];
  // Gathering finishes before the first callback. A query that overflows has therefore reported
  // nothing, and the caller can hand it to Bullet's walk without duplicates.
  const int count = Gather(lo, hi, cellLeaves_.data(), places,
                           [](const btQuantizedBvhNode&, std::uint32_t) { return true; });
  if (count < 0) {
    ++gCounts.walked;
    return false;
  }
  ++gCounts.answered;
  Report(callback, places, count);
  return true;
}

// Needs neither the duplicate check nor the report limit, as the first leaf that meets the box
// settles the answer.
bool MeshGrid::AnyWithin(const btVector3& aabbMin, const btVector3& aabbMax) const {
  unsigned short lo[3];
  unsigned short hi[3];
  bvh_->quantizeWithClamp(lo, aabbMin, 0);
  bvh_->quantizeWithClamp(hi, aabbMax, 1);
  const Cells c = CellsUnder(lo, hi);
  for (int z = c.z0; z <= c.z1; ++z) {
    for (int x = c.x0; x <= c.x1; ++x) {
      const std::size_t cell = static_cast<std::size_t>(z * cellsX_ + x);
      // Bullet's overlap test against the box of all the cell's leaves first.
      const CellBox& all = cellBoxes_[cell];
      if (lo[0] > all.hi[0] || hi[0] < all.lo[0] || lo[2] > all.hi[2] || hi[2] < all.lo[2] ||
          lo[1] > all.hi[1] || hi[1] < all.lo[1])
        continue;
      const std::uint32_t* it = cellLeaves_.data() + cellStart_[cell];
      const std::uint32_t* const last = cellLeaves_.data() + cellStart_[cell + 1];
      for (; it != last; ++it)
        if (Meets(lo, hi, nodes_[*it])) return true;
    }
  }
  return false;
}

bool MeshGrid::ProcessRay(btTriangleCallback& callback, const btVector3& from, const btVector3& to) const {
  std::uint32_t places[kMaxReported];
  const int count = GatherRay(from, to, places);
  if (count < 0) return false;
  Report(callback, places, count);
  return true;
}

void MeshGrid::SetUpRay(const btVector3& from, const btVector3& to, Ray& ray) {
  btVector3 direction = to - from;
  direction.safeNormalize();
  // The direction has unit length, so this is the ray's length in metres. It comes to 0 when both
  // ends coincide.
  ray.lambdaMax = direction.dot(to - from);
  // A large finite value replaces the infinite inverse, which would give NaN when multiplied by a
  // zero distance in the box test. A ray from (0, 1, 0) to (0, -1, 0) gets lambdaMax 2, y inverse
  // -1, signs 0, 1, 0, and BT_LARGE_FLOAT on x and z.
  direction[0] = direction[0] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / direction[0];
  direction[1] = direction[1] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / direction[1];
  direction[2] = direction[2] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / direction[2];
  ray.inverse = direction;
  ray.sign[0] = direction[0] < 0.0;
  ray.sign[1] = direction[1] < 0.0;
  ray.sign[2] = direction[2] < 0.0;
}

void MeshGrid::RayBox(const btVector3& from, const btVector3& to, unsigned short* lo,
                      unsigned short* hi) const {
  // A plain ray is a box cast of zero extent, so the query box is just the bounds of the segment's
  // two ends.
  const btVector3 castMin(0, 0, 0);
  const btVector3 castMax(0, 0, 0);
  btVector3 rayMin = from;
  btVector3 rayMax = from;
  rayMin.setMin(to);
  rayMax.setMax(to);
  rayMin += castMin;
  rayMax += castMax;
  bvh_->quantizeWithClamp(lo, rayMin, 0);
  bvh_->quantizeWithClamp(hi, rayMax, 1);
}

int MeshGrid::GatherRay(const btVector3& from, const btVector3& to, std::uint32_t* places) const {
  // The walk's ray set-up, step for step: its direction, inverse and signs, and its query box.
  Ray ray;
  SetUpRay(from, to, ray);
  unsigned short lo[3];
  unsigned short hi[3];
  RayBox(from, to, lo, hi);
  const btVector3 castMin(0, 0, 0);
  const btVector3 castMax(0, 0, 0);
  // Gather keeps leaves meeting the segment's bounding box, which a slanted ray may still miss.
  // The ray-box test then drops those, along with boxes behind the start or beyond lambdaMax.
  const int count =
      Gather(lo, hi, cellLeaves_.data(), places, [&](const btQuantizedBvhNode& leaf, std::uint32_t) {
        btVector3 bounds[2];
        bounds[0] = bvh_->unQuantize(leaf.m_quantizedAabbMin);
        bounds[1] = bvh_->unQuantize(leaf.m_quantizedAabbMax);
        bounds[0] -= castMax;
        bounds[1] -= castMin;
        // Receives the distance at which the ray enters the box; only the yes or no is used here.
        btScalar param = 1.0;
        return btRayAabb2(from, ray.inverse, ray.sign, bounds, param, 0.0f, ray.lambdaMax);
      });
  if (count < 0) {
    ++gCounts.walked;
    return -1;
  }
  ++gCounts.answered;
  return count;
}

// The query box comes from the two ends and the leaf test from the set-up, so the set-up must be
// SetUpRay's for these same ends. Results index rayRecords_, not the node array.
int MeshGrid::GatherRayRecords(const btVector3& from, const btVector3& to, const Ray& set,
                               std::uint32_t* records) const {
  const Ray ray = set;  // a copy the writes below cannot touch
  unsigned short lo[3];
  unsigned short hi[3];
  RayBox(from, to, lo, hi);
  // The walk's leaf test read from the records: the walk takes the cast's zero extent off the box,
  // which leaves every value as it is.
  const RayRecord* const all = rayRecords_.data();
  const int count =
      Gather(lo, hi, cellRecords_.data(), records, [&](const btQuantizedBvhNode&, std::uint32_t record) {
        btScalar param = 1.0;
        return btRayAabb2(from, ray.inverse, ray.sign, all[record].bounds, param, 0.0f, ray.lambdaMax);
      });
  if (count < 0) {
    ++gCounts.walked;
    return -1;
  }
  ++gCounts.answered;
  return count;
}

}  // namespace engine::detail
