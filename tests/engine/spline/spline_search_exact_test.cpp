// The projection's quick paths (chords measured from per-block tiles four at a time, the nearest
// group found while measuring, blocks and chords picked by masks, the window's edges located
// without Locate's general path) must give the plain search's answer to the bit. The plain search
// here is the same rules one scalar step at a time: the nearest group's nearest block gives the
// bound, then every group, block and chord is tested against the limit in road order.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <glm/gtx/norm.hpp>
#include <nlohmann/json.hpp>

#include "engine/spline/spline.h"
#include "engine/spline/test_roads.h"

namespace engine {

// Reaches into Spline's private tables, so Spline has to name this class, in this namespace, as a
// friend. It holds no state. PlainProject and PlainWhole turn a window into ranges of intervals
// and PlainRange searches them, borrowing Spline's own ChordDistance, Refine and SampleAt, so what
// the comparison tests is which chords get searched rather than the geometry of one chord.
class SplineProbe {
 public:
  using Where = Spline::Where;

  static Where Locate(const Spline& s, float distance) { return s.Locate(distance, false); }
  static Where LocateEdge(const Spline& s, float distance) { return s.LocateEdge(distance); }
  static int IntervalCount(const Spline& s) { return s.IntervalCount(); }
  // Takes 0 to IntervalCount inclusive, since the node table has one entry more than there are
  // intervals.
  static float NodeDistance(const Spline& s, int node) {
    return s.nodes_[static_cast<size_t>(node)].distance;
  }
  static float BucketLength(const Spline& s) { return s.bucketLength_; }
  static int BlockCount(const Spline& s) { return static_cast<int>(s.blocks_.size()); }
  static int GroupCount(const Spline& s) { return static_cast<int>(s.groups_.size()); }
  static Vector3 BlockCentre(const Spline& s, int b) { return s.blocks_[static_cast<size_t>(b)].center; }
  static Vector3 GroupCentre(const Spline& s, int g) { return s.groups_[static_cast<size_t>(g)].center; }

  /// out[j - first] for j in first..last, through the projection's four-at-a-time path.
  static std::vector<float> ChordDistances(const Spline& s, const Vector3& point, int first, int last) {
    // Both ends count, so chords 8 to 10 need 3 slots and out[0] is chord 8. The size is worked
    // out in int and then cast, so a last below first - 1 would become a huge size_t.
    std::vector<float> out(static_cast<size_t>(last - first + 1));
    s.ChordDistances(point, first, last, out.data());
    return out;
  }
  static float ChordDistance(const Spline& s, int interval, const Vector3& point) {
    return s.ChordDistance(interval, point);
  }

  /// Spline::Project(point, from, to), every step scalar.
  static SplineSample PlainProject(const Spline& s, const Vector3& point, float fromFraction,
                                   float toFraction) {
    // A road without length is answered before any of its tables are read.
    if (!s.HasLength()) return s.PointSample();
    // A NaN edge counts as 0, so the clamps and comparisons below only meet ordered values: NaN to
    // 0.3 is searched as 0 to 0.3.
    float from = std::isnan(fromFraction) ? 0.0f : fromFraction;
    float to = std::isnan(toFraction) ? 0.0f : toFraction;
    // No road point is nearest to a non-finite one, so the answer is the window's first edge as
    // given, before any clamp, swap or lap is applied to it.
    if (!Finite(point)) return s.Evaluate(from);
    // Makes one range whose first and last intervals are both cut partway, at the curve parameters
    // Locate finds for the two distances.
    auto cut = [&](float fromDistance, float toDistance) {
      const Where a = s.Locate(fromDistance, false);
      const Where b = s.Locate(toDistance, false);
      return Spline::Range{a.interval, b.interval, a.u, b.u, true, true};
    };
    // On an open road the edges are clamped first and swapped after, so a window given backwards,
    // 0.6 to 0.2, is searched as 0.2 to 0.6.
    if (!s.closed_) {
      from = std::clamp(from, 0.0f, 1.0f);
      to = std::clamp(to, 0.0f, 1.0f);
      if (from > to) std::swap(from, to);
      const Spline::Range range = cut(from * s.length_, to * s.length_);
      return PlainRange(s, point, &range, 1);
    }
    // On a closed road a backwards window means one that crosses the start: 0.95 to 0.05 becomes
    // 0.95 to 1.05.
    if (to < from) to += 1.0f;
    // Written as a negation so that a NaN width, as from two infinite edges, goes to the whole
    // road along with widths of a lap or more.
    if (!(to - from < 1.0f)) return PlainWhole(s, point);
    // Brings the window's start into the first lap and moves the end by the same number of laps:
    // 1.7 to 2.3 becomes 0.7 to 1.3, and -0.05 to 0.15 becomes 0.95 to 1.15.
    const float laps = std::floor(from);
    // A tiny negative start such as -1e-9 has floor -1 and rounds to exactly 1 here, so the start
    // can be the very end of the road. The end is left unclamped because a value above 1 marks a
    // window that crosses the start.
    from = std::clamp(from - laps, 0.0f, 1.0f);
    to = to - laps;
    const float fromDistance = std::min(from * s.length_, s.length_);
    const float toDistance = to * s.length_;
    if (toDistance <= s.length_) {
      const Spline::Range range = cut(fromDistance, toDistance);
      return PlainRange(s, point, &range, 1);
    }
    // The window crosses the start, so it becomes two ranges. On a 100 m loop, 0.95 to 1.05 gives
    // 95 m to the end and then 0 to 5 m. Only the outer ends are cut; the two that meet at the
    // start take their intervals whole.
    const Where a = s.Locate(fromDistance, false);
    const Where b = s.Locate(std::min(toDistance - s.length_, s.length_), false);
    const Spline::Range ranges[2] = {Spline::Range{a.interval, s.IntervalCount() - 1, a.u, 1.0f, true, false},
                                     Spline::Range{0, b.interval, 0.0f, b.u, false, true}};
    // The stretch before the start goes first, so when two places are equally near, the one met
    // first along the window wins.
    return PlainRange(s, point, ranges, 2);
  }

  static SplineSample PlainWhole(const Spline& s, const Vector3& point) {
    if (!s.HasLength()) return s.PointSample();
    if (!Finite(point)) return s.Evaluate(0.0f);
    // With neither end cut, every block lies wholly inside this range and may supply the bound.
    const Spline::Range whole{0, s.IntervalCount() - 1, 0.0f, 1.0f, false, false};
    return PlainRange(s, point, &whole, 1);
  }

 private:
  static bool Finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
  }

  // Works in passes: nearest group, nearest whole block in it, a bound from that block's chords,
  // then a walk over everything the bound does not rule out. Needs at least one range with first
  // not above last, and takes the ranges in road order. Changing the order of the passes or of the
  // walk can change which of two equal answers comes out.
  static SplineSample PlainRange(const Spline& s, const Vector3& point, const Spline::Range* ranges,
                                 int rangeCount) {
    constexpr int kB = Spline::kBlockIntervals;
    constexpr int kG = Spline::kGroupBlocks;
    const int intervals = s.IntervalCount();
    const int blockCount = static_cast<int>(s.blocks_.size());
    // A cut interval lies only partly in the window, and its nearest point may be in the part
    // outside. Its chord therefore must not lower the bound, or the true answer could be ruled
    // out.
    auto cutFirst = [](const Spline::Range& r, int j) { return j == r.first && r.cutStart; };
    auto cutLast = [](const Spline::Range& r, int j) { return j == r.last && r.cutEnd; };
    auto blockFirst = [](int b) { return b * kB; };
    // The last block may be short: with 8 intervals to a block and 20 in all, block 2 holds 16 to
    // 19.
    auto blockLast = [&](int b) { return std::min(b * kB + kB, intervals) - 1; };
    auto inside = [&](const Spline::Range& r, int b) {
      return blockFirst(b) >= r.first && blockLast(b) <= r.last && !cutFirst(r, blockFirst(b)) &&
             !cutLast(r, blockLast(b));
    };
    // Nothing within the sphere is nearer than the centre's distance less the radius. With limit 5
    // and radius 3, a centre more than 8 away is dropped, tested as d2 > 64 to avoid a square
    // root. An infinite limit drops nothing.
    auto tooFar = [](float d2, float radius, float limit) {
      const float reach = limit + radius;
      return d2 > reach * reach;
    };
    int nearestGroup = -1;
    int groupRange = 0;
    // Very large coordinates can overflow every squared distance to infinity; then nothing
    // compares less and nearestGroup stays -1, which the next pass checks.
    float group2 = std::numeric_limits<float>::infinity();
    for (int r = 0; r < rangeCount; ++r) {
      for (int g = ranges[r].first / kB / kG; g <= ranges[r].last / kB / kG; ++g) {
        const float d2 = glm::distance2(point, s.groups_[static_cast<size_t>(g)].center);
        // Strictly less, so the first of equally near groups is kept. When both ranges of a window
        // across the start touch the same group, this also keeps it with the first range.
        if (d2 < group2) {
          group2 = d2;
          nearestGroup = g;
          groupRange = r;
        }
      }
    }
    int nearestBlock = -1;
    float block2 = std::numeric_limits<float>::infinity();
    if (nearestGroup >= 0) {
      const Spline::Range& range = ranges[groupRange];
      // The group's blocks are trimmed to the range, and the road's last group may hold fewer than
      // kGroupBlocks.
      const int first = std::max(nearestGroup * kG, range.first / kB);
      const int last = std::min(std::min(nearestGroup * kG + kG, blockCount) - 1, range.last / kB);
      for (int b = first; b <= last; ++b) {
        if (!inside(range, b)) continue;
        const float d2 = glm::distance2(point, s.blocks_[static_cast<size_t>(b)].center);
        if (d2 < block2) {
          block2 = d2;
          nearestBlock = b;
        }
      }
    }
    // Runs when the nearest group has no block wholly inside the window. The check sits in the
    // outer loop, so a range is finished once begun, and the second is looked at only if the first
    // had no whole block.
    for (int r = 0; r < rangeCount && nearestBlock < 0; ++r) {
      for (int b = ranges[r].first / kB; b <= ranges[r].last / kB; ++b) {
        if (!inside(ranges[r], b)) continue;
        const float d2 = glm::distance2(point, s.blocks_[static_cast<size_t>(b)].center);
        if (d2 < block2) {
          block2 = d2;
          nearestBlock = b;
        }
      }
    }
    // Chord distance plus slack is taken as the most the curve of that interval can be away, so
    // the least of these sums is a distance the final answer need not exceed.
    float bound = std::numeric_limits<float>::infinity();
    if (nearestBlock >= 0) {
      for (int j = blockFirst(nearestBlock); j <= blockLast(nearestBlock); ++j)
        bound = std::min(bound, s.ChordDistance(j, point) + s.slack_[static_cast<size_t>(j)]);
    } else {
      // The window is too narrow to hold a whole block, so its uncut intervals give the bound. If
      // it has none, as when both edges fall in one interval, the bound stays infinite and the
      // first refined distance becomes the limit.
      for (int r = 0; r < rangeCount; ++r) {
        for (int j = ranges[r].first; j <= ranges[r].last; ++j) {
          if (cutFirst(ranges[r], j) || cutLast(ranges[r], j)) continue;
          bound = std::min(bound, s.ChordDistance(j, point) + s.slack_[static_cast<size_t>(j)]);
        }
      }
    }
    double best = std::numeric_limits<double>::infinity();
    // Read afresh at each test, because best falls as chords are refined. The limit is rounded to
    // float while best stays a double; rounding it elsewhere could let a borderline chord through
    // or drop it.
    auto limit = [&] { return std::min(bound, static_cast<float>(best)); };
    // Starts at the window's beginning, which remains the answer if no refined distance is below
    // infinity. The distance is filled in after the walk.
    Where where{ranges[0].first,
                ranges[0].cutStart ? ranges[0].uStart : s.nodes_[static_cast<size_t>(ranges[0].first)].u,
                0.0f};
    for (int r = 0; r < rangeCount; ++r) {
      const Spline::Range& range = ranges[r];
      for (int g = range.first / kB / kG; g <= range.last / kB / kG; ++g) {
        const Spline::Block& group = s.groups_[static_cast<size_t>(g)];
        if (tooFar(glm::distance2(point, group.center), group.radius, limit())) continue;
        const int firstBlock = std::max(g * kG, range.first / kB);
        const int lastBlock = std::min(std::min(g * kG + kG, blockCount) - 1, range.last / kB);
        for (int b = firstBlock; b <= lastBlock; ++b) {
          const Spline::Block& block = s.blocks_[static_cast<size_t>(b)];
          if (tooFar(glm::distance2(point, block.center), block.radius, limit())) continue;
          for (int j = std::max(range.first, blockFirst(b)); j <= std::min(range.last, blockLast(b)); ++j) {
            // Chord distance less slack is the least the curve can be away. With limit 5 and slack
            // 0.5, a chord at 6 is skipped (5.5) and one at 5.4 is refined (4.9).
            if (s.ChordDistance(j, point) - s.slack_[static_cast<size_t>(j)] > limit()) continue;
            const float u0 = s.nodes_[static_cast<size_t>(j)].u;
            const float u1 = s.IntervalEndU(j);
            const float lo = cutFirst(range, j) ? std::clamp(range.uStart, u0, u1) : u0;
            // Clamped from lo rather than u0, so when both cuts fall in the same interval hi
            // cannot come out below lo. A window of zero width gives lo equal to hi.
            const float hi = cutLast(range, j) ? std::clamp(range.uEnd, lo, u1) : u1;
            float u = lo;
            const double d = s.Refine(j, lo, hi, point, u);
            // Compared in double and strictly, so the earliest of equally near places along the
            // window is kept.
            if (d < best) {
              best = d;
              where.interval = j;
              where.u = u;
            }
          }
        }
      }
    }
    // The distance is the node's own plus the arc length from there to u, capped at the next node
    // so that rounding cannot carry it out of its interval.
    const Spline::Node& n0 = s.nodes_[static_cast<size_t>(where.interval)];
    const float along = s.SegmentArcLength(s.segments_[static_cast<size_t>(n0.segment)], n0.u, where.u);
    where.distance =
        std::min(n0.distance + along, s.nodes_[static_cast<size_t>(where.interval) + 1].distance);
    return s.SampleAt(where);
  }
};

}  // namespace engine

namespace {

using engine::Spline;
using engine::SplinePoint;
using engine::SplineProbe;
using engine::SplineSample;
using engine::Vector3;
using spline_test::Random;

// Comparing bit patterns tells 0.0 from -0.0 and lets identical NaNs match, neither of which ==
// does.
std::uint32_t Bits(float v) {
  return std::bit_cast<std::uint32_t>(v);
}

// Every float of both samples, bit for bit; a message naming the first that differs.
std::string SameBits(const SplineSample& a, const SplineSample& b) {
  // The index in the message follows this order: 0 to 2 position, 3 to 5 forward, 6 to 8 up, 9 to
  // 11 right, 12 to 15 rotation with w first, 16 fraction. Both arrays must list the floats alike.
  const float fa[] = {a.position.x, a.position.y, a.position.z, a.forward.x,  a.forward.y, a.forward.z,
                      a.up.x,       a.up.y,       a.up.z,       a.right.x,    a.right.y,   a.right.z,
                      a.rotation.w, a.rotation.x, a.rotation.y, a.rotation.z, a.fraction};
  const float fb[] = {b.position.x, b.position.y, b.position.z, b.forward.x,  b.forward.y, b.forward.z,
                      b.up.x,       b.up.y,       b.up.z,       b.right.x,    b.right.y,   b.right.z,
                      b.rotation.w, b.rotation.x, b.rotation.y, b.rotation.z, b.fraction};
  for (size_t i = 0; i < std::size(fa); ++i) {
    if (Bits(fa[i]) != Bits(fb[i]))
      return "float " + std::to_string(i) + ": " + std::to_string(fa[i]) + " against " +
             std::to_string(fb[i]);
  }
  return "";
}

// The first level's road, read from its scene: a real 4 km open road.
std::vector<SplinePoint> LevelRoadPoints() {
  // RIDGELINE_ASSETS_DIR has to be defined by the build as a string literal. A file that cannot be
  // opened gives no points, so each test checks its road before using it.
  std::ifstream in(std::string(RIDGELINE_ASSETS_DIR) + "/Scenes/Level01.json");
  std::vector<SplinePoint> points;
  if (!in) return points;
  // With exceptions off, malformed text gives a discarded value, which is neither object nor
  // array, so the search below finds nothing.
  const nlohmann::json scene = nlohmann::json::parse(in, nullptr, false);
  // Searches the scene depth first and stops at the first SplineComputer that has points. A lambda
  // cannot name itself, so it is handed itself as self.
  auto find = [&](const nlohmann::json& node, auto&& self) -> void {
    if (!points.empty()) return;
    if (node.is_object()) {
      if (node.value("type", std::string()) == "SplineComputer" && node.contains("points")) {
        for (const nlohmann::json& p : node["points"]) {
          const nlohmann::json& at = p["position"];
          points.push_back(
              {Vector3(at[0].get<float>(), at[1].get<float>(), at[2].get<float>()), p.value("roll", 0.0f)});
        }
        return;
      }
      for (const auto& item : node.items()) self(item.value(), self);
    } else if (node.is_array()) {
      for (const nlohmann::json& item : node) self(item, self);
    }
  };
  find(scene, find);
  return points;
}

// Points a rider might be at, or be put at: beside and above the road, on nodes and at the
// midpoints between neighbouring block and group centres (near ties), far off the road.
std::vector<Vector3> ProbePoints(const Spline& spline, std::uint32_t seed, int count) {
  std::vector<Vector3> points;
  Random random(seed);
  for (int i = 0; i < count; ++i) {
    // Reaches a little past both ends, where an open road clamps and a closed one wraps.
    const SplineSample on = spline.Evaluate(random.Range(-0.02f, 1.02f));
    points.push_back(on.position + on.right * random.Range(-9.0f, 9.0f) + on.up * random.Range(-0.5f, 3.0f));
  }
  for (int b = 0; b + 1 < SplineProbe::BlockCount(spline); b += 7)
    points.push_back(0.5f * (SplineProbe::BlockCentre(spline, b) + SplineProbe::BlockCentre(spline, b + 1)));
  for (int g = 0; g + 1 < SplineProbe::GroupCount(spline); ++g)
    points.push_back(0.5f * (SplineProbe::GroupCentre(spline, g) + SplineProbe::GroupCentre(spline, g + 1)));
  // Dividing by 39 puts the first and last of the 40 points exactly on fractions 0 and 1. On a
  // closed road those are one place, so both ends of the road are equally near.
  for (int i = 0; i < 40; ++i) {
    points.push_back(spline.Evaluate(static_cast<float>(i) / 39.0f).position);
    points.push_back(Vector3(random.Range(-3000.0f, 3000.0f), random.Range(-200.0f, 400.0f),
                             random.Range(-3000.0f, 6000.0f)));
  }
  return points;
}

// Runs the quick and the plain search over windows a follower uses (its progress +- a tenth),
// narrow and wide ones, ones at and past the ends and across the start, and the whole road.
void ExpectSameAnswers(const Spline& spline, std::uint32_t seed, int count) {
  // ProbePoints draws from the plain seed; the changed one keeps the windows from repeating the
  // numbers that placed the points.
  Random random(seed ^ 0x9e3779b9u);
  int compared = 0;
  for (const Vector3& point : ProbePoints(spline, seed, count)) {
    const float progress = spline.Project(point).fraction;
    const float jitter = random.Range(-0.01f, 0.01f);
    // The same pair means different things by road: 0.95 to 0.05 is 0.05 to 0.95 on an open road
    // but a tenth across the start on a closed one, and 1.7 to 2.3 shrinks to the end point on an
    // open road. 0 to 1 takes the whole-lap path on a closed road.
    const float windows[][2] = {{progress - 0.1f, progress + 0.1f},
                                {progress + jitter - 0.002f, progress + jitter + 0.002f},
                                {progress - 0.3f, progress + 0.05f},
                                {random.Range(-0.2f, 1.2f), random.Range(-0.2f, 1.2f)},
                                {0.95f, 0.05f},
                                {0.9f, 1.1f},
                                {1.7f, 2.3f},
                                {0.0f, 1.0f},
                                {progress, progress},
                                {0.5f, 0.5f + 1e-6f}};
    for (const auto& w : windows) {
      const SplineSample quick = spline.Project(point, w[0], w[1]);
      const SplineSample plain = SplineProbe::PlainProject(spline, point, w[0], w[1]);
      ASSERT_EQ(SameBits(quick, plain), "") << "point (" << point.x << ", " << point.y << ", " << point.z
                                            << "), window " << w[0] << " to " << w[1];
      ++compared;
    }
    ASSERT_EQ(SameBits(spline.Project(point), SplineProbe::PlainWhole(spline, point)), "")
        << "point (" << point.x << ", " << point.y << ", " << point.z << "), whole road";
  }
  // Ten windows for each point, and ProbePoints returns at least 80 points beyond count, so the
  // total is above this whenever the loop ran to its end.
  EXPECT_GT(compared, 10 * count);
}

TEST(SplineSearchExact, LevelRoadAnswersAsThePlainSearch) {
  const std::vector<SplinePoint> points = LevelRoadPoints();
  // Without its scene the road would have no length, leaving no search to compare.
  ASSERT_GT(points.size(), 100u) << "no road in Level01.json";
  const Spline spline(points, false);
  ASSERT_GT(spline.Length(), 1000.0f);
  ExpectSameAnswers(spline, 17, 1500);
}

TEST(SplineSearchExact, ClosedLoopAnswersAsThePlainSearch) {
  const Spline spline(spline_test::HillyLoopPoints(), true);
  ExpectSameAnswers(spline, 23, 800);
}

TEST(SplineSearchExact, LevelRoadAsALoopAnswersAsThePlainSearch) {
  // The same road closed on itself: its end comes back across the whole level.
  const Spline spline(LevelRoadPoints(), true);
  // Also catches a missing scene, since too few points do not make a closed road.
  ASSERT_TRUE(spline.IsClosed());
  ExpectSameAnswers(spline, 29, 400);
}

TEST(SplineSearchExact, RoadLongerThanTheKeptGroupsAnswersAsThePlainSearch) {
  // About 24 km: more groups than a projection keeps measured between its passes.
  std::vector<SplinePoint> points;
  for (int i = 0; i < 480; ++i) {
    const float z = 50.0f * static_cast<float>(i);
    points.push_back({Vector3(40.0f * std::sin(z / 300.0f), 8.0f * std::sin(z / 170.0f), z), 0.0f});
  }
  const Spline spline(points, false);
  // If blocks or groups came to cover more road, 24 km might no longer make this many groups and
  // the test would miss the case it is for; the road would then have to grow.
  ASSERT_GT(SplineProbe::GroupCount(spline), 512);
  ExpectSameAnswers(spline, 41, 300);
}

TEST(SplineSearchExact, RiderFollowedAlongTheRoadAndResetAnswersAsThePlainSearch) {
  // A follower's own sequence: progress carried from step to step, then a reset far back.
  const Spline spline(LevelRoadPoints(), false);
  ASSERT_TRUE(spline.HasLength());
  Random random(31);
  float progress = 0.0f;
  float side = 0.0f;
  for (int step = 0; step < 6000; ++step) {
    // By step 4000 the rider has covered about 1600 m, some 0.4 of a 4 km road, so the window is
    // near 0.3 to 0.5 while the rider is put at 0.1. The search must then answer for a point well
    // outside its window.
    const float along = step == 4000 ? 0.1f : progress + 0.4f / spline.Length();  // 20 m/s at 50 Hz
    side = std::clamp(side + random.Range(-0.2f, 0.2f), -7.0f, 7.0f);
    const SplineSample on = spline.Evaluate(along);
    const Vector3 point = on.position + on.right * side + on.up * 0.6f;
    const float from = std::clamp(progress - 0.1f, 0.0f, 1.0f);
    const float to = std::clamp(progress + 0.1f, 0.0f, 1.0f);
    const SplineSample quick = spline.Project(point, from, to);
    ASSERT_EQ(SameBits(quick, SplineProbe::PlainProject(spline, point, from, to)), "") << "step " << step;
    // The next window is centred on this answer and not on where the rider was put, so each step
    // depends on the one before.
    progress = quick.fraction;
  }
  EXPECT_GT(progress, 0.1f);
}

TEST(SplineSearchExact, EdgesAreLocatedAsLocateDoes) {
  for (const bool closed : {false, true}) {
    const Spline spline(LevelRoadPoints(), closed);
    ASSERT_TRUE(spline.HasLength());
    std::vector<float> distances = {
        0.0f, -0.0f, spline.Length(), 2.0f * spline.Length(), 1e9f, std::numeric_limits<float>::infinity()};
    // Runs to the last node inclusive. The floats just below and above each node are tried as
    // well, since that is where one rounding step moves the answer to the neighbouring interval.
    for (int j = 0; j <= SplineProbe::IntervalCount(spline); j += 3) {
      const float d = SplineProbe::NodeDistance(spline, j);
      distances.insert(distances.end(), {d, std::nextafter(d, 0.0f), std::nextafter(d, 1e9f)});
    }
    // Multiples of the bucket length get the same treatment, as a lookup by bucket may change
    // buckets there.
    for (int k = 0; k < SplineProbe::IntervalCount(spline); k += 5) {
      const float d = SplineProbe::BucketLength(spline) * static_cast<float>(k);
      distances.insert(distances.end(), {d, std::nextafter(d, 0.0f), std::nextafter(d, 1e9f)});
    }
    for (const float d : distances) {
      const SplineProbe::Where quick = SplineProbe::LocateEdge(spline, d);
      const SplineProbe::Where plain = SplineProbe::Locate(spline, d);
      ASSERT_EQ(quick.interval, plain.interval) << "distance " << d;
      ASSERT_EQ(Bits(quick.u), Bits(plain.u)) << "distance " << d;
      ASSERT_EQ(Bits(quick.distance), Bits(plain.distance)) << "distance " << d;
    }
  }
}

TEST(SplineSearchExact, ChordsFromTilesMeasureAsOneAtATime) {
  const Spline spline(LevelRoadPoints(), false);
  ASSERT_TRUE(spline.HasLength());
  const int intervals = SplineProbe::IntervalCount(spline);
  const int blocks = SplineProbe::BlockCount(spline);
  Random random(37);
  for (int b = 0; b < blocks; ++b) {
    // The 8 has to equal Spline::kBlockIntervals, which PlainRange uses for the same sum;
    // otherwise these runs would not line up with the blocks.
    const int blockFirst = b * 8;
    const int blockLast = std::min(blockFirst + 8, intervals) - 1;
    const Vector3 point = SplineProbe::BlockCentre(spline, b) +
                          Vector3(random.Range(-30, 30), random.Range(-5, 5), random.Range(-30, 30));
    // The whole block and runs cut at either end, as windows cut them.
    const int firsts[] = {blockFirst, std::min(blockFirst + 1, blockLast),
                          std::min(blockFirst + 3, blockLast)};
    for (const int first : firsts) {
      for (int last = first; last <= blockLast; ++last) {
        const std::vector<float> quick = SplineProbe::ChordDistances(spline, point, first, last);
        for (int j = first; j <= last; ++j)
          ASSERT_EQ(Bits(quick[static_cast<size_t>(j - first)]),
                    Bits(SplineProbe::ChordDistance(spline, j, point)))
              << "block " << b << ", chords " << first << " to " << last << ", chord " << j;
      }
    }
  }
}

}  // namespace
