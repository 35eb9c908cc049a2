/*
 * Lays a road mesh along a spline as rows of 12 vertices joined by quads, and cuts the result into
 * parts for colliders. Build gathers the distances where width or walls change, samples the spline
 * between them, turns each sample into a row and then joins the rows step by step. A vertex's row
 * and column follow from its index by division and remainder, which SideOf and StepOf depend on.
 * PieceStarts also needs the triangles in step order, each beginning with a corner on its step's
 * first row.
 */
#include "engine/spline/road_mesh_builder.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

constexpr float kDefaultSpacing = 2.0f;
// Rows closer than this would make slivers; a break point this near another one joins it.
constexpr float kMinStep = 0.01f;
constexpr float kDefaultWidth = 12.0f;

// Vertices of one row, across the road from left to right.
enum RowVertex : std::uint32_t {
  // The order must match the row array in Build, and each wall's columns must stay together for
  // the range tests in SideOf. Walls have bottom vertices of their own where the shoulder ends
  // (columns 0 and 4 coincide), so a wall triangle never uses a shoulder column.
  kLeftShoulder = 0,  // outer edge of the left shoulder (foot of the left wall)
  kLeftEdge = 1,      // left edge of the drivable strip
  kRightEdge = 2,
  kRightShoulder = 3,
  kLeftWallInnerBottom = 4,
  kLeftWallInnerTop = 5,
  kLeftWallOuterTop = 6,
  kLeftWallOuterBottom = 7,
  kRightWallInnerBottom = 8,
  kRightWallInnerTop = 9,
  kRightWallOuterTop = 10,
  kRightWallOuterBottom = 11,
  kRowVertices = 12,
};

// NaN and infinity fail, while zero passes because it is a real setting: no shoulder, no walls or
// no thickness.
bool FiniteLength(float v) {
  return std::isfinite(v) && v >= 0.0f;
}

float OrDefault(float v, float fallback) {
  return FiniteLength(v) ? v : fallback;
}

}  // namespace

void RoadWidthStretch::Fields(engine::Fields& f) {
  f.Field("from", from);
  f.Field("to", to);
  f.Field("width", width);
}

void RoadWallGap::Fields(engine::Fields& f) {
  f.Field("from", from);
  f.Field("to", to);
  f.Enum("side", side);
}

// Names and values are paired by position, so a new side needs an entry in both arrays and a
// higher count.
EnumNames EnumInfo<RoadSide>::Names() {
  static const char* const kNames[] = {"Both", "Left", "Right"};
  static const int kValues[] = {0, 1, 2};
  return {kNames, kValues, 3};
}

// Stops at the first problem in the order tested. A stretch or gap with to <= from is not
// reported, as it holds no distance and so has no effect.
std::string RoadMeshSettings::Check() const {
  if (!std::isfinite(spacing) || spacing <= 0.0f) return "spacing: must be a positive length";
  if (!FiniteLength(width)) return "width: must be a finite length of at least 0";
  if (!FiniteLength(shoulderWidth)) return "shoulderWidth: must be a finite length of at least 0";
  if (!FiniteLength(wallHeight)) return "wallHeight: must be a finite length of at least 0";
  if (!FiniteLength(wallThickness)) return "wallThickness: must be a finite length of at least 0";
  if (!FiniteLength(pieceLength)) return "pieceLength: must be a finite length of at least 0";
  for (size_t i = 0; i < widths.size(); ++i) {
    const RoadWidthStretch& s = widths[i];
    const std::string at = "widths[" + std::to_string(i) + "]";
    if (!std::isfinite(s.from) || !std::isfinite(s.to)) return at + ": from and to must be finite";
    if (!FiniteLength(s.width)) return at + ".width: must be a finite length of at least 0";
  }
  for (size_t i = 0; i < wallGaps.size(); ++i) {
    const RoadWallGap& g = wallGaps[i];
    if (!std::isfinite(g.from) || !std::isfinite(g.to))
      return "wallGaps[" + std::to_string(i) + "]: from and to must be finite";
  }
  return {};
}

// Stretches are half-open: with 0 to 100 and 100 to 200, distance 100 belongs to the second. One
// with a bad width is passed over, so a later stretch or the general width can still apply.
float RoadMeshSettings::WidthAt(float distance) const {
  for (const RoadWidthStretch& s : widths) {
    if (!FiniteLength(s.width)) continue;
    if (s.from <= distance && distance < s.to) return s.width;
  }
  return OrDefault(width, kDefaultWidth);
}

// One matching gap is enough to remove the wall. A gap from 50 to 60 has no wall at 50 and has it
// again at 60.
bool RoadMeshSettings::WallAt(float distance, RoadSide side) const {
  for (const RoadWallGap& g : wallGaps) {
    if (g.side != RoadSide::Both && g.side != side) continue;
    if (g.from <= distance && distance < g.to) return false;
  }
  return true;
}

int RoadMeshData::CountOf(RoadSurfaceKind kind) const {
  return static_cast<int>(std::count(triangleKinds.begin(), triangleKinds.end(), kind));
}

void RoadMeshData::Clear() {
  vertices.clear();
  indices.clear();
  triangleKinds.clear();
  rowDistances.clear();
  verticesPerRow = 0;
}

void RoadMeshData::Extract(std::uint32_t kindMask, std::vector<Vector3>& outVertices,
                           std::vector<std::uint32_t>& outIndices,
                           const std::function<Vector3(const Vector3&)>& transform) const {
  std::vector<std::uint32_t> remap(vertices.size(), std::numeric_limits<std::uint32_t>::max());
  Extract(kindMask, 0, triangleCount(), RoadSide::Both, outVertices, outIndices, remap, transform);
}

// Goes by the column of the first corner: index 29 is row 2, column 5, so the left wall. A cleared
// mesh has 0 vertices per row and returns before anything is looked up.
RoadSide RoadMeshData::SideOf(int triangle) const {
  if (verticesPerRow != kRowVertices) return RoadSide::Both;
  // Every corner of a wall triangle is one of its wall's columns.
  const std::uint32_t column = indices[static_cast<size_t>(triangle) * 3] % kRowVertices;
  if (column >= kLeftWallInnerBottom && column <= kLeftWallOuterBottom) return RoadSide::Left;
  if (column >= kRightWallInnerBottom && column <= kRightWallOuterBottom) return RoadSide::Right;
  return RoadSide::Both;
}

void RoadMeshData::Extract(std::uint32_t kindMask, int firstTriangle, int endTriangle, RoadSide side,
                           std::vector<Vector3>& outVertices, std::vector<std::uint32_t>& outIndices,
                           std::vector<std::uint32_t>& remap,
                           const std::function<Vector3(const Vector3&)>& transform) const {
  outVertices.clear();
  outIndices.clear();
  constexpr std::uint32_t kUnused = std::numeric_limits<std::uint32_t>::max();
  // Only new entries are filled here. Those already present must be kUnused on entry, or a vertex
  // would be taken as already copied.
  if (remap.size() < vertices.size()) remap.resize(vertices.size(), kUnused);
  const auto first = static_cast<size_t>(std::max(firstTriangle, 0));
  const auto end = std::min(static_cast<size_t>(std::max(endTriangle, 0)), triangleKinds.size());
  std::vector<std::uint32_t> used;  // the vertices taken, to clear their entries afterwards
  for (size_t t = first; t < end; ++t) {
    if ((kindMask & RoadKindBit(triangleKinds[t])) == 0) continue;
    if (side != RoadSide::Both && SideOf(static_cast<int>(t)) != side) continue;
    for (size_t k = 0; k < 3; ++k) {
      const std::uint32_t v = indices[t * 3 + k];
      // The first use of a vertex gives it the next output index, and later triangles reuse that
      // index, so shared corners stay shared.
      if (remap[v] == kUnused) {
        remap[v] = static_cast<std::uint32_t>(outVertices.size());
        outVertices.push_back(transform ? transform(vertices[v]) : vertices[v]);
        used.push_back(v);
      }
      outIndices.push_back(remap[v]);
    }
  }
  // Resets just the entries touched, so a short piece does not pay for the whole road. Without
  // this the next piece would use indices that belong to this one's output.
  for (std::uint32_t v : used) remap[v] = kUnused;
}

void RoadMeshData::PieceStarts(float pieceLength, std::vector<int>& out) const {
  out.clear();
  const int triangles = triangleCount();
  if (triangles == 0 || rowDistances.empty()) return;
  // The road's length: an open road ends on its last row; a closed one's last step ends where it began.
  float length = rowDistances.back();
  // An open road has one step fewer than rows, a closed one has as many. A closed 100 m road at 2
  // m has 50 rows, the last at 98, and 50 steps, so the missing 2 m are added below.
  const int steps = StepOf(triangles - 1) + 1;
  if (steps > static_cast<int>(rowDistances.size()) - 1 && rowDistances.size() > 1) {
    const float lastStep = rowDistances.back() - rowDistances[rowDistances.size() - 2];
    length += lastStep;  // close enough for cutting: pieces need not be exact
  }
  int count = 1;
  // Rounds to the nearest whole number of pieces: 100 m at 40 m gives 2.5, so 3 pieces of about
  // 33.3 m.
  if (std::isfinite(pieceLength) && pieceLength > 0.0f && length > pieceLength)
    count = std::max(1, static_cast<int>(std::lround(length / pieceLength)));
  const float each = length / static_cast<float>(count);
  out.push_back(0);
  int piece = 0;
  for (int t = 0; t < triangles; ++t) {
    // A step belongs to the piece its start lies in; a new piece starts on its first step.
    const int step = StepOf(t);
    const float start = rowDistances[static_cast<size_t>(step)];
    // With pieces of 33.3 m, the step starting at 32 falls in piece 0 and the one at 34 in piece
    // 1. The cap keeps rounding near the end from yielding a piece too many.
    const int p = std::min(count - 1, static_cast<int>(start / each));
    // Piece numbers may jump when steps are longer than pieces. With 2 m steps and 1 m pieces they
    // run 0, 2, 4, and one start is stored for each, so no piece is empty and there can be fewer
    // than count.
    if (p > piece) {
      piece = p;
      out.push_back(t);
    }
  }
  out.push_back(triangles);
}

void RoadMeshBuilder::Build(const Spline& spline, const RoadMeshSettings& settings, RoadMeshData& out,
                            const WidthFunction& width) {
  // Cleared before the early returns, so a road that cannot be built leaves an empty mesh and not
  // the previous one.
  out.Clear();
  if (!spline.HasLength()) return;
  const float length = spline.Length();
  float spacing = settings.spacing;
  if (!std::isfinite(spacing) || spacing <= 0.0f) spacing = kDefaultSpacing;
  spacing = std::max(spacing, kMinStep);
  // A bad shoulder or wall length falls back to 0, which drops that part, and not to the default
  // in RoadMeshSettings.
  const float shoulder = OrDefault(settings.shoulderWidth, 0.0f);
  const float wallHeight = OrDefault(settings.wallHeight, 0.0f);
  const float wallThickness = OrDefault(settings.wallThickness, 0.0f);
  const bool walls = wallHeight > 0.0f;

  // Break points: both ends, and every place a width or a wall changes, so those fall on rows.
  std::vector<float> breaks{0.0f, length};
  auto addBreak = [&](float d) {
    if (std::isfinite(d) && d > 0.0f && d < length) breaks.push_back(d);
  };
  // A width function takes the place of the stretches, so their ends need no rows of their own.
  if (!width) {
    for (const RoadWidthStretch& s : settings.widths) {
      addBreak(s.from);
      addBreak(s.to);
    }
  }
  for (const RoadWallGap& g : settings.wallGaps) {
    addBreak(g.from);
    addBreak(g.to);
  }
  std::sort(breaks.begin(), breaks.end());
  std::vector<float> stops;
  for (float d : breaks) {
    // Stops stay at least kMinStep apart: of 50 and 50.005 only 50 is kept. A road shorter than
    // kMinStep ends up with a single stop, hence no samples and an empty mesh.
    if (stops.empty() || d - stops.back() >= kMinStep) {
      stops.push_back(d);
    } else if (d == length) {
      stops.back() = length;  // the end stays exact
    }
  }

  // Samples of the whole road, piece by piece between break points (shared ends once).
  std::vector<SplineSample> samples;
  std::vector<SplineSample> piece;
  std::vector<float> distances;
  for (size_t i = 0; i + 1 < stops.size(); ++i) {
    // The spline is asked by fraction of its length, while stops are in metres.
    spline.SamplesBySpacing(stops[i] / length, stops[i + 1] / length, piece, spacing);
    const size_t n = piece.size();
    // Later pieces skip their first sample, which is the last one of the piece before.
    for (size_t k = samples.empty() ? 0 : 1; k < n; ++k) {
      samples.push_back(piece[k]);
      // Even steps in arc length from one stop to the next.
      const float t = n > 1 ? static_cast<float>(k) / static_cast<float>(n - 1) : 0.0f;
      // The last distance is copied from the stop, not computed, so that a row at a stretch's
      // start compares equal to `from` and already gets the new width.
      distances.push_back(k + 1 == n ? stops[i + 1] : stops[i] + (stops[i + 1] - stops[i]) * t);
    }
  }
  if (samples.size() < 2) return;

  // A closed road's last row is its first: the mesh closes on itself without a seam.
  const bool closed = spline.IsClosed();
  const size_t rows = closed ? samples.size() - 1 : samples.size();
  out.verticesPerRow = kRowVertices;
  out.vertices.reserve(rows * kRowVertices);
  out.rowDistances.reserve(rows);
  for (size_t i = 0; i < rows; ++i) {
    const SplineSample& s = samples[i];
    const float d = distances[i];
    float w = width ? width(d) : settings.WidthAt(d);
    // Catches a negative or non-finite result from the width function; WidthAt has its own
    // fallback and gives a usable length.
    if (!FiniteLength(w)) w = settings.WidthAt(d);
    const float half = 0.5f * w;
    const Vector3 p = s.position;
    const Vector3 r = s.right;
    const Vector3 up = s.up * wallHeight;
    // With width 12 and shoulder 1.5 the foot lies 7.5 m from the centre line, and a wall 0.4
    // thick ends at 7.9 m.
    const Vector3 leftFoot = p - r * (half + shoulder);
    const Vector3 rightFoot = p + r * (half + shoulder);
    const Vector3 row[kRowVertices] = {
        leftFoot,
        p - r * half,
        p + r * half,
        rightFoot,
        leftFoot,
        leftFoot + up,
        leftFoot - r * wallThickness + up,
        leftFoot - r * wallThickness,
        rightFoot,
        rightFoot + up,
        rightFoot + r * wallThickness + up,
        rightFoot + r * wallThickness,
    };
    // All 12 vertices are added even without walls or shoulders, because the index arithmetic
    // relies on a fixed row size.
    out.vertices.insert(out.vertices.end(), std::begin(row), std::end(row));
    out.rowDistances.push_back(d);
  }

  const size_t segments = samples.size() - 1;
  // At most 9 quads a step: the strip, two shoulders and three faces for each wall, so 18
  // triangles.
  out.indices.reserve(segments * 18 * 3);
  out.triangleKinds.reserve(segments * 18);
  // One quad between row a and row b, from across-vertex j to k: its face points along
  // cross(forward, k - j).
  auto quad = [&](std::uint32_t a, std::uint32_t b, std::uint32_t j, std::uint32_t k, RoadSurfaceKind kind) {
    // Both triangles begin on row a, which StepOf needs to place them, above all on a closed
    // road's last step, where row b is row 0. Swapping j and k turns the face round.
    const std::uint32_t tri[6] = {a + j, b + j, a + k, a + k, b + j, b + k};
    out.indices.insert(out.indices.end(), std::begin(tri), std::end(tri));
    out.triangleKinds.push_back(kind);
    out.triangleKinds.push_back(kind);
  };
  for (size_t i = 0; i < segments; ++i) {
    const auto a = static_cast<std::uint32_t>(i * kRowVertices);
    // The remainder matters only on a closed road, where the last step joins the last row to row
    // 0.
    const auto b = static_cast<std::uint32_t>(((i + 1) % rows) * kRowVertices);
    // Skipped at zero width, where both columns coincide and the triangles would have no area.
    if (shoulder > 0.0f) quad(a, b, kLeftShoulder, kLeftEdge, RoadSurfaceKind::Shoulder);
    quad(a, b, kLeftEdge, kRightEdge, RoadSurfaceKind::Road);
    if (shoulder > 0.0f) quad(a, b, kRightEdge, kRightShoulder, RoadSurfaceKind::Shoulder);
    if (!walls) continue;
    // Gap ends fall on rows, so the middle tells clearly which side of an end a step is on: for a
    // gap from 50 to 60, the step 48 to 50 is tested at 49 and keeps its wall, 50 to 52 at 51 and
    // loses it.
    const float middle = 0.5f * (distances[i] + distances[i + 1]);
    if (settings.WallAt(middle, RoadSide::Left)) {
      // Top to bottom makes the inner face look right, toward the road.
      quad(a, b, kLeftWallInnerTop, kLeftWallInnerBottom, RoadSurfaceKind::Wall);
      if (wallThickness > 0.0f) {
        quad(a, b, kLeftWallOuterTop, kLeftWallInnerTop, RoadSurfaceKind::Wall);
        quad(a, b, kLeftWallOuterBottom, kLeftWallOuterTop, RoadSurfaceKind::Wall);
      }
    }
    if (settings.WallAt(middle, RoadSide::Right)) {
      // The mirror image of the left wall: the columns run bottom to top, so this inner face looks
      // left, toward the road.
      quad(a, b, kRightWallInnerBottom, kRightWallInnerTop, RoadSurfaceKind::Wall);
      if (wallThickness > 0.0f) {
        quad(a, b, kRightWallInnerTop, kRightWallOuterTop, RoadSurfaceKind::Wall);
        quad(a, b, kRightWallOuterTop, kRightWallOuterBottom, RoadSurfaceKind::Wall);
      }
    }
  }
}

}  // namespace engine
