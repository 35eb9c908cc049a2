// Spline projection: the nearest point of the road to a world point, over the whole road or over a
// window of fractions. The arc-length table narrows the search to a few chords (block spheres
// first, then chords with their slack), and the nearest point is then solved on the curve itself.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <limits>

#include <glm/gtx/norm.hpp>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/spline/spline.h"

namespace engine {

namespace {

bool Finite(const Vector3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Groups whose distances a projection keeps on the stack between its two passes (a 25 km road).
constexpr int kCachedGroups = 512;

// out[i - first] = squared distance from `point` to centre i (x[i], y[i], z[i]), for i in
// first..last; the same operations in the same order as glm::distance2, four at a time where the
// machine can.
void Distances2(const Vector3& point, const float* x, const float* y, const float* z, int first, int last,
                float* out) {
  int g = first;
  out -= first;
#if defined(__SSE2__)
  const __m128 px = _mm_set1_ps(point.x);
  const __m128 py = _mm_set1_ps(point.y);
  const __m128 pz = _mm_set1_ps(point.z);
  for (; g + 3 <= last; g += 4) {
    const __m128 dx = _mm_sub_ps(_mm_loadu_ps(x + g), px);
    const __m128 dy = _mm_sub_ps(_mm_loadu_ps(y + g), py);
    const __m128 dz = _mm_sub_ps(_mm_loadu_ps(z + g), pz);
    const __m128 xy = _mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy));
    _mm_storeu_ps(out + g, _mm_add_ps(xy, _mm_mul_ps(dz, dz)));
  }
#endif
  for (; g <= last; ++g) {
    const float dx = x[g] - point.x;
    const float dy = y[g] - point.y;
    const float dz = z[g] - point.z;
    out[g] = dx * dx + dy * dy + dz * dz;
  }
}

#if defined(__SSE2__)
// All ones in the lanes below `count` (0..4), zeros above.
__m128 LanesBelow(int count) {
  return _mm_castsi128_ps(_mm_cmplt_epi32(_mm_setr_epi32(0, 1, 2, 3), _mm_set1_epi32(count)));
}

// The least of four lanes holding no NaN and no negative zero (squared distances, positive sums,
// infinity): then the least does not depend on the order it is taken in, so it is taken pairwise.
float LeastLane(__m128 v) {
  v = _mm_min_ps(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 0, 3, 2)));
  v = _mm_min_ps(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 3, 0, 1)));
  return _mm_cvtss_f32(v);
}
#endif

// Index of the first least of d2[first..last] when it is below `best` (which then takes it),
// else -1; `least` is that least value, found already. NaNs never equal it.
int FirstAt(const float* d2, int first, int last, float least, float& best) {
  if (!(least < best)) return -1;
  int g = first;
#if defined(__SSE2__)
  const __m128 target = _mm_set1_ps(least);
  for (; g + 3 <= last; g += 4)
    if (_mm_movemask_ps(_mm_cmpeq_ps(_mm_loadu_ps(d2 + g), target)) != 0) break;
#endif
  (void)last;
  while (d2[g] != least) ++g;
  best = least;
  return g;
}

// out[i] = squared distance from `point` to centre i (x[i], y[i], z[i]) for i in first..last, as
// Distances2 measures them, and the first nearest as FirstNearest finds it over them, in one pass.
// The last four are measured together: x, y and z are readable three past `last`, and `out` takes
// those three too (their true distances; they are not looked at as part of this run).
int NearestCentre(const Vector3& point, const float* x, const float* y, const float* z, int first, int last,
                  float* out, float& best) {
  int g = first;
  float least = kInfinity;
#if defined(__SSE2__)
  const __m128 px = _mm_set1_ps(point.x);
  const __m128 py = _mm_set1_ps(point.y);
  const __m128 pz = _mm_set1_ps(point.z);
  const __m128 infinity = _mm_set1_ps(kInfinity);
  __m128 lanes = infinity;
  for (; g <= last; g += 4) {
    const __m128 dx = _mm_sub_ps(_mm_loadu_ps(x + g), px);
    const __m128 dy = _mm_sub_ps(_mm_loadu_ps(y + g), py);
    const __m128 dz = _mm_sub_ps(_mm_loadu_ps(z + g), pz);
    const __m128 xy = _mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy));
    __m128 d2 = _mm_add_ps(xy, _mm_mul_ps(dz, dz));
    _mm_storeu_ps(out + g, d2);
    if (g + 3 > last) {
      const __m128 in = LanesBelow(last - g + 1);
      d2 = _mm_or_ps(_mm_and_ps(in, d2), _mm_andnot_ps(in, infinity));
    }
    // The running minimum is the second operand: a NaN in the first is dropped.
    lanes = _mm_min_ps(d2, lanes);
  }
  least = LeastLane(lanes);
#else
  for (; g <= last; ++g) {
    const float dx = x[g] - point.x;
    const float dy = y[g] - point.y;
    const float dz = z[g] - point.z;
    out[g] = dx * dx + dy * dy + dz * dz;
    least = out[g] < least ? out[g] : least;
  }
#endif
  return FirstAt(out, first, last, least, best);
}

// What a scan over d2[first..last] keeping the first strictly smaller value finds: the first
// index holding the least value when that is below `best` (which then takes it), else -1. NaNs
// are passed over, as the scan's comparison passes over them.
int FirstNearest(const float* d2, int first, int last, float& best) {
  int g = first;
  float least = kInfinity;
#if defined(__SSE2__)
  __m128 lanes = _mm_set1_ps(kInfinity);
  // The running minimum is the second operand: a NaN in the first is dropped.
  for (; g + 3 <= last; g += 4) lanes = _mm_min_ps(_mm_loadu_ps(d2 + g), lanes);
  least = LeastLane(lanes);
#endif
  for (; g <= last; ++g) least = d2[g] < least ? d2[g] : least;
  return FirstAt(d2, first, last, least, best);
}

// The least of a[i] + b[i] for i < count (kInfinity when none is below it), as a scan with
// std::min finds it: the same sums, and the least of a set of them does not depend on the order it
// is taken in (a chord's distance plus its slack is never a zero, whose sign could). NaNs are passed
// over, as the scan's comparison passes over them.
float LeastSum(const float* a, const float* b, int count) {
  float least = kInfinity;
  int i = 0;
#if defined(__SSE2__)
  __m128 lanes = _mm_set1_ps(kInfinity);
  for (; i + 4 <= count; i += 4)
    lanes = _mm_min_ps(_mm_add_ps(_mm_loadu_ps(a + i), _mm_loadu_ps(b + i)), lanes);
  least = LeastLane(lanes);
#endif
  for (; i < count; ++i) {
    const float v = a[i] + b[i];
    least = v < least ? v : least;
  }
  return least;
}

// Bit i set where d2[i] > (limit + radius[i])^2 does not hold (i < count <= 32): the spheres the
// search would look into at this limit, as its own test picks them. d2 and radius are read in
// fours, up to three past `count` (those lanes are dropped).
inline unsigned NearSpheres(const float* d2, const float* radius, int count, float limit) {
  unsigned near = 0;
  int i = 0;
#if defined(__SSE2__)
  const __m128 lim = _mm_set1_ps(limit);
  for (; i < count; i += 4) {
    const __m128 reach = _mm_add_ps(lim, _mm_loadu_ps(radius + i));
    const __m128 far = _mm_cmpgt_ps(_mm_loadu_ps(d2 + i), _mm_mul_ps(reach, reach));
    near |= static_cast<unsigned>(~_mm_movemask_ps(far) & 0xf) << i;
  }
  // No lane was set for an empty run (count <= 0).
  return count <= 0 || count >= 32 ? near : near & ((1u << count) - 1u);
#else
  for (; i < count; ++i) {
    const float reach = limit + radius[i];
    if (!(d2[i] > reach * reach)) near |= 1u << i;
  }
  return near;
#endif
}

// Bit i set where chord[i] - slack[i] > limit does not hold (i < count <= 32): the chords the
// search would go on to solve at this limit, as its own test picks them.
unsigned CloseChords(const float* chord, const float* slack, int count, float limit) {
  unsigned close = 0;
  int i = 0;
#if defined(__SSE2__)
  const __m128 lim = _mm_set1_ps(limit);
  for (; i + 4 <= count; i += 4) {
    const __m128 far = _mm_cmpgt_ps(_mm_sub_ps(_mm_loadu_ps(chord + i), _mm_loadu_ps(slack + i)), lim);
    close |= static_cast<unsigned>(~_mm_movemask_ps(far) & 0xf) << i;
  }
#endif
  for (; i < count; ++i)
    if (!(chord[i] - slack[i] > limit)) close |= 1u << i;
  return close;
}

// A double vector of three, x and y side by side where the machine can: each operation is the
// one glm::dvec3 does, component by component, so the values are the same.
struct Double3 {
#if defined(__SSE2__)
  __m128d xy;
#else
  double x, y;
#endif
  double z;
};

double Dot(const Double3& a, const Double3& b) {
  // As glm::dot: (x x' + y y') + z z'.
#if defined(__SSE2__)
  const __m128d m = _mm_mul_pd(a.xy, b.xy);
  return (_mm_cvtsd_f64(m) + _mm_cvtsd_f64(_mm_unpackhi_pd(m, m))) + a.z * b.z;
#else
  return (a.x * b.x + a.y * b.y) + a.z * b.z;
#endif
}

double Norm(const Double3& v) {
  return std::sqrt(Dot(v, v));
}

// The span's cubic in double about a point q: offset ((a u + b) u + c) u + d - q, velocity
// (3a u + 2b) u + c and acceleration 6a u + 2b, in glm::dvec3's order of operations.
class SpanCubic {
 public:
  SpanCubic(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d, const Vector3& q)
      : az_(a.z), bz_(b.z), cz_(c.z), dz_(d.z), qz_(q.z), a3z_(3.0 * az_), b2z_(2.0 * bz_), a6z_(6.0 * az_) {
#if defined(__SSE2__)
    a_ = _mm_set_pd(a.y, a.x);
    b_ = _mm_set_pd(b.y, b.x);
    c_ = _mm_set_pd(c.y, c.x);
    d_ = _mm_set_pd(d.y, d.x);
    q_ = _mm_set_pd(q.y, q.x);
    a3_ = _mm_mul_pd(_mm_set1_pd(3.0), a_);
    b2_ = _mm_mul_pd(_mm_set1_pd(2.0), b_);
    a6_ = _mm_mul_pd(_mm_set1_pd(6.0), a_);
#else
    ax_ = a.x, ay_ = a.y, bx_ = b.x, by_ = b.y, cx_ = c.x, cy_ = c.y, dx_ = d.x, dy_ = d.y, qx_ = q.x,
    qy_ = q.y;
#endif
  }

  Double3 Offset(double u) const {
    Double3 r;
#if defined(__SSE2__)
    const __m128d uu = _mm_set1_pd(u);
    const __m128d inner = _mm_add_pd(_mm_mul_pd(_mm_add_pd(_mm_mul_pd(a_, uu), b_), uu), c_);
    r.xy = _mm_sub_pd(_mm_add_pd(_mm_mul_pd(inner, uu), d_), q_);
#else
    r.x = ((ax_ * u + bx_) * u + cx_) * u + dx_ - qx_;
    r.y = ((ay_ * u + by_) * u + cy_) * u + dy_ - qy_;
#endif
    r.z = ((az_ * u + bz_) * u + cz_) * u + dz_ - qz_;
    return r;
  }
  Double3 Velocity(double u) const {
    Double3 r;
#if defined(__SSE2__)
    const __m128d uu = _mm_set1_pd(u);
    r.xy = _mm_add_pd(_mm_mul_pd(_mm_add_pd(_mm_mul_pd(a3_, uu), b2_), uu), c_);
#else
    r.x = (3.0 * ax_ * u + 2.0 * bx_) * u + cx_;
    r.y = (3.0 * ay_ * u + 2.0 * by_) * u + cy_;
#endif
    r.z = (a3z_ * u + b2z_) * u + cz_;
    return r;
  }
  Double3 Acceleration(double u) const {
    Double3 r;
#if defined(__SSE2__)
    r.xy = _mm_add_pd(_mm_mul_pd(a6_, _mm_set1_pd(u)), b2_);
#else
    r.x = 6.0 * ax_ * u + 2.0 * bx_;
    r.y = 6.0 * ay_ * u + 2.0 * by_;
#endif
    r.z = a6z_ * u + b2z_;
    return r;
  }

 private:
#if defined(__SSE2__)
  __m128d a_, b_, c_, d_, q_, a3_, b2_, a6_;
#else
  double ax_, ay_, bx_, by_, cx_, cy_, dx_, dy_, qx_, qy_;
#endif
  double az_, bz_, cz_, dz_, qz_, a3z_, b2z_, a6z_;
};

#if defined(__SSE2__)
// std::clamp(v, 0, 1) on four lanes: v < 0 gives 0, then 1 < v gives 1, else v (NaN stays NaN).
__m128 ClampUnit(__m128 v) {
  const __m128 one = _mm_set1_ps(1.0f);
  const __m128 low = _mm_andnot_ps(_mm_cmplt_ps(v, _mm_setzero_ps()), v);
  const __m128 high = _mm_cmplt_ps(one, low);
  return _mm_or_ps(_mm_and_ps(high, one), _mm_andnot_ps(high, low));
}
#endif

}  // namespace

void Spline::ChordDistances(const Vector3& point, int first, int last, float* out) const {
  int j = first;
#if defined(__SSE2__)
  const __m128 px = _mm_set1_ps(point.x);
  const __m128 py = _mm_set1_ps(point.y);
  const __m128 pz = _mm_set1_ps(point.z);
  // first..last lie in one block, whose tile holds one row per coordinate.
  const int block = first / kBlockIntervals;
  const float* tile = tiles_.data() + static_cast<size_t>(block) * kTileFloats;
  for (; j + 3 <= last; j += 4) {
    const float* at = tile + (j - block * kBlockIntervals);
    const __m128 n0 = _mm_loadu_ps(at);
    const __m128 n1 = _mm_loadu_ps(at + kBlockIntervals);
    const __m128 n2 = _mm_loadu_ps(at + 2 * kBlockIntervals);
    const __m128 c0 = _mm_loadu_ps(at + 3 * kBlockIntervals);
    const __m128 c1 = _mm_loadu_ps(at + 4 * kBlockIntervals);
    const __m128 c2 = _mm_loadu_ps(at + 5 * kBlockIntervals);
    const __m128 c3 = _mm_loadu_ps(at + 6 * kBlockIntervals);
    // As ChordDistance, lane by lane.
    const __m128 apx = _mm_sub_ps(px, n0);
    const __m128 apy = _mm_sub_ps(py, n1);
    const __m128 apz = _mm_sub_ps(pz, n2);
    const __m128 dot = _mm_add_ps(_mm_add_ps(_mm_mul_ps(apx, c0), _mm_mul_ps(apy, c1)), _mm_mul_ps(apz, c2));
    const __m128 t = ClampUnit(_mm_mul_ps(dot, c3));
    const __m128 ex = _mm_sub_ps(apx, _mm_mul_ps(c0, t));
    const __m128 ey = _mm_sub_ps(apy, _mm_mul_ps(c1, t));
    const __m128 ez = _mm_sub_ps(apz, _mm_mul_ps(c2, t));
    const __m128 e2 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(ex, ex), _mm_mul_ps(ey, ey)), _mm_mul_ps(ez, ez));
    _mm_storeu_ps(out + (j - first), _mm_sqrt_ps(e2));
  }
#endif
  for (; j <= last; ++j) out[j - first] = ChordDistance(j, point);
}

float Spline::ChordDistance(int interval, const Vector3& point) const {
  const Vector3 ap = point - nodes_[static_cast<size_t>(interval)].position;
  const Vector4& chord = chords_[static_cast<size_t>(interval)];
  const Vector3 ab(chord);
  const float t = std::clamp(glm::dot(ap, ab) * chord.w, 0.0f, 1.0f);
  return glm::length(ap - ab * t);
}

double Spline::Refine(int interval, float uLo, float uHi, const Vector3& point, float& uOut) const {
  const Node& n0 = nodes_[static_cast<size_t>(interval)];
  const Segment& s = segments_[static_cast<size_t>(n0.segment)];
  // Near the foot point the distance is flat (a centimetre along the road changes it by microns),
  // so distances are compared in double; the table and the curve stay float.
  const SpanCubic curve(s.a, s.b, s.c, s.d, point);
  auto offset = [&](double u) { return curve.Offset(u); };
  auto velocity = [&](double u) { return curve.Velocity(u); };
  // g is half the derivative of the squared distance; a root where it turns from - to + is a foot.
  auto g = [&](double u) { return Dot(offset(u), velocity(u)); };

  double lo = uLo;
  double hi = uHi;
  if (hi > lo && g(lo) < 0.0 && g(hi) > 0.0) {
    // Neither end is nearest: the foot lies inside. Start where the chord's nearest point is, then
    // safeguarded Newton with bisection as the fallback.
    const float u1 = IntervalEndU(interval);
    const Vector3 ab = nodes_[static_cast<size_t>(interval) + 1].position - n0.position;
    const float ab2 = glm::dot(ab, ab);
    const float t = ab2 > 0.0f ? std::clamp(glm::dot(point - n0.position, ab) / ab2, 0.0f, 1.0f) : 0.5f;
    double u = std::clamp(static_cast<double>(n0.u + (u1 - n0.u) * t), lo, hi);
    for (int i = 0; i < 40; ++i) {
      const Double3 p = offset(u);
      const Double3 v = velocity(u);
      const double gu = Dot(p, v);
      if (gu == 0.0) break;
      if (gu < 0.0) {
        lo = u;
      } else {
        hi = u;
      }
      const double slope = Dot(v, v) + Dot(p, curve.Acceleration(u));
      double next = slope > 0.0 ? u - gu / slope : 0.5 * (lo + hi);
      if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
      const bool done = std::abs(next - u) < 1e-9;
      u = next;
      if (done || hi - lo < 1e-9) break;
    }
    uOut = static_cast<float>(u);
    return Norm(offset(uOut));
  }
  const double atLo = Norm(offset(uLo));
  const double atHi = Norm(offset(uHi));
  uOut = atHi < atLo ? uHi : uLo;
  return std::min(atLo, atHi);
}

Spline::Where Spline::LocateEdge(float distance) const {
  // The same bucket as Locate's floor(distance / bucketLength_) clamped to the last one: for a
  // quotient of at least 1 its whole part, which truncation gives.
  const int intervals = IntervalCount();
  const float q = distance / bucketLength_;
  int j = 0;
  if (q >= 1.0f) j = buckets_[static_cast<size_t>(q < lastBucket_ ? q : lastBucket_)];
  const Node* nodes = nodes_.data();
  while (j + 1 < intervals && nodes[j + 1].distance <= distance) ++j;
  const Node& n0 = nodes[j];
  const Node& n1 = nodes[j + 1];
  const float u0 = n0.u;
  const float u1 = n1.segment == n0.segment ? n1.u : 1.0f;
  const float span = n1.distance - n0.distance;
  const float target = std::clamp(distance - n0.distance, 0.0f, std::max(span, 0.0f));
  const float u = span > 0.0f ? u0 + (u1 - u0) * (target / span) : u0;
  return Where{j, u, distance};
}

SplineSample Spline::ProjectRange(const Vector3& point, const Range* ranges, int rangeCount) const {
  const int intervals = IntervalCount();
  const int blockCount = static_cast<int>(blocks_.size());
  const Node* nodes = nodes_.data();
  const float* slack = slack_.data();
  const Block* blocks = blocks_.data();
  const Block* groups = groups_.data();
  auto cutFirst = [](const Range& r, int j) { return j == r.first && r.cutStart; };
  auto cutLast = [](const Range& r, int j) { return j == r.last && r.cutEnd; };
  auto blockFirst = [](int b) { return b * kBlockIntervals; };
  auto blockLast = [&](int b) { return std::min(b * kBlockIntervals + kBlockIntervals, intervals) - 1; };
  auto rangeFirstBlock = [](const Range& r) { return r.first / kBlockIntervals; };
  auto rangeLastBlock = [](const Range& r) { return r.last / kBlockIntervals; };
  auto groupFirstBlock = [](int g) { return g * kGroupBlocks; };
  auto groupLastBlock = [&](int g) { return std::min(g * kGroupBlocks + kGroupBlocks, blockCount) - 1; };
  auto inside = [&](const Range& r, int b) {
    return blockFirst(b) >= r.first && blockLast(b) <= r.last && !cutFirst(r, blockFirst(b)) &&
           !cutLast(r, blockLast(b));
  };
  // True when no road within a sphere `d2` (squared) away can come nearer than `limit` (no root).
  auto tooFar = [](float d2, float radius, float limit) {
    const float reach = limit + radius;
    return d2 > reach * reach;
  };

  // Squared distances to the groups and the chord distances of the nearest block are kept from the
  // first pass for the second: the same values, once.
  float groupDistance2[kCachedGroups + kPadding];
  const bool groupsCached = static_cast<int>(groups_.size()) <= kCachedGroups;
  float nearChord[kBlockIntervals];
  // The blocks of the nearest group in the window, and of the group being looked at; read in fours.
  float nearBlockDistance2[kGroupBlocks + kPadding] = {};
  float blockDistance2[kGroupBlocks + kPadding] = {};
  float chordDistance[kBlockIntervals];  // the chords of the block being looked at

  // An upper bound on the answer from the chords of one block near the point: the block wholly in
  // the window nearest to it within the nearest group, else within the whole window; a window
  // shorter than a block uses all its whole intervals.
  int nearestBlock = -1;
  int nearestGroup = -1;
  int groupRange = 0;
  {
    float group2 = kInfinity;
    for (int r = 0; r < rangeCount; ++r) {
      const int firstGroup = rangeFirstBlock(ranges[r]) / kGroupBlocks;
      const int lastGroup = rangeLastBlock(ranges[r]) / kGroupBlocks;
      if (groupsCached) {
        const int g = NearestCentre(point, groupX_.data(), groupY_.data(), groupZ_.data(), firstGroup,
                                    lastGroup, groupDistance2, group2);
        if (g >= 0) {
          nearestGroup = g;
          groupRange = r;
        }
        continue;
      }
      for (int g = firstGroup; g <= lastGroup; ++g) {
        const float d2 = glm::distance2(point, groups[g].center);
        if (d2 < group2) {
          group2 = d2;
          nearestGroup = g;
          groupRange = r;
        }
      }
    }
    float block2 = kInfinity;
    if (nearestGroup >= 0) {
      const Range& range = ranges[groupRange];
      const int first = std::max(groupFirstBlock(nearestGroup), rangeFirstBlock(range));
      const int last = std::min(groupLastBlock(nearestGroup), rangeLastBlock(range));
      Distances2(point, blockX_.data(), blockY_.data(), blockZ_.data(), first, last, nearBlockDistance2);
      // The blocks wholly in the window are one run (a block's first and last intervals only grow
      // with it): trim the group's ends to it, then take the first nearest, as a scan would.
      int lo = first;
      int hi = last;
      while (lo <= hi && !inside(range, lo)) ++lo;
      while (hi >= lo && !inside(range, hi)) --hi;
      if (lo <= hi) {
        const int b = FirstNearest(nearBlockDistance2 + (lo - first), 0, hi - lo, block2);
        if (b >= 0) nearestBlock = lo + b;
      }
    }
    for (int r = 0; r < rangeCount && nearestBlock < 0; ++r) {
      for (int b = rangeFirstBlock(ranges[r]); b <= rangeLastBlock(ranges[r]); ++b) {
        if (!inside(ranges[r], b)) continue;
        const float d2 = glm::distance2(point, blocks[b].center);
        if (d2 < block2) {
          block2 = d2;
          nearestBlock = b;
        }
      }
    }
  }
  float bound = kInfinity;
  if (nearestBlock >= 0) {
    const int first = blockFirst(nearestBlock);
    const int last = blockLast(nearestBlock);
    ChordDistances(point, first, last, nearChord);
    bound = LeastSum(nearChord, slack + first, last - first + 1);
  } else {
    for (int r = 0; r < rangeCount; ++r) {
      for (int j = ranges[r].first; j <= ranges[r].last; ++j) {
        if (cutFirst(ranges[r], j) || cutLast(ranges[r], j)) continue;
        bound = std::min(bound, ChordDistance(j, point) + slack[j]);
      }
    }
  }

  // Solve on the curve wherever a chord, less its slack, could still beat the best so far.
  double best = kInfinity;
  auto limit = [&] { return std::min(bound, static_cast<float>(best)); };
  Where where{ranges[0].first, ranges[0].cutStart ? ranges[0].uStart : nodes[ranges[0].first].u, 0.0f};
  float chunkDistance2[32 + kPadding];  // a run of groups' squared distances when they are not kept
  for (int r = 0; r < rangeCount; ++r) {
    const Range& range = ranges[r];
    const int rangeFirst = rangeFirstBlock(range);
    const int rangeLast = rangeLastBlock(range);
    const int lastGroup = rangeLast / kGroupBlocks;
    // Groups too far at the limit now stay too far, as blocks and chords do below: the rest, picked
    // 32 at a time, are tested again in order.
    for (int chunk = rangeFirst / kGroupBlocks; chunk <= lastGroup; chunk += 32) {
      const int count = std::min(lastGroup - chunk + 1, 32);
      const float* chunkD2 = groupDistance2 + chunk;
      if (!groupsCached) {
        Distances2(point, groupX_.data(), groupY_.data(), groupZ_.data(), chunk, chunk + count - 1,
                   chunkDistance2);
        std::fill(chunkDistance2 + count, chunkDistance2 + count + kPadding, 0.0f);
        chunkD2 = chunkDistance2;
      }
      for (unsigned nearGroups = NearSpheres(chunkD2, groupRadius_.data() + chunk, count, limit());
           nearGroups != 0; nearGroups &= nearGroups - 1) {
        const int g = chunk + std::countr_zero(nearGroups);
        if (tooFar(chunkD2[g - chunk], groups[g].radius, limit())) continue;
        const int firstBlock = std::max(groupFirstBlock(g), rangeFirst);
        const int lastBlock = std::min(groupLastBlock(g), rangeLast);
        // The nearest group's blocks were measured for the bound, over the same blocks.
        const float* blockD2 = nearBlockDistance2;
        if (g != nearestGroup || r != groupRange) {
          Distances2(point, blockX_.data(), blockY_.data(), blockZ_.data(), firstBlock, lastBlock,
                     blockDistance2);
          blockD2 = blockDistance2;
        }
        for (unsigned near =
                 NearSpheres(blockD2, blockRadius_.data() + firstBlock, lastBlock - firstBlock + 1, limit());
             near != 0; near &= near - 1) {
          const int b = firstBlock + std::countr_zero(near);
          if (tooFar(blockD2[b - firstBlock], blocks[b].radius, limit())) continue;
          const int first = std::max(range.first, blockFirst(b));
          const int last = std::min(range.last, blockLast(b));
          // Every chord of a block looked at is measured (the tests below need them all).
          if (b != nearestBlock) ChordDistances(point, first, last, chordDistance);
          const float* chordOf = b == nearestBlock ? nearChord + (first - blockFirst(b)) : chordDistance;
          // Chords too far at the limit now stay too far (it only falls); the rest are tested again
          // in order, as the limit may fall with each one solved.
          for (unsigned close = CloseChords(chordOf, slack + first, last - first + 1, limit()); close != 0;
               close &= close - 1) {
            const int j = first + std::countr_zero(close);
            if (chordOf[j - first] - slack[j] > limit()) continue;
            const float u0 = nodes[j].u;
            const float u1 = IntervalEndU(j);
            const float lo = cutFirst(range, j) ? std::clamp(range.uStart, u0, u1) : u0;
            const float hi = cutLast(range, j) ? std::clamp(range.uEnd, lo, u1) : u1;
            float u = lo;
            const double d = Refine(j, lo, hi, point, u);
            if (d < best) {
              best = d;
              where.interval = j;
              where.u = u;
            }
          }
        }
      }
    }
  }
  const Node& n0 = nodes[where.interval];
  const float along = SegmentArcLength(segments_[static_cast<size_t>(n0.segment)], n0.u, where.u);
  where.distance = std::min(n0.distance + along, nodes[where.interval + 1].distance);
  return SampleAt(where);
}

SplineSample Spline::Project(const Vector3& point) const {
  if (!HasLength()) return PointSample();
  if (!Finite(point)) return Evaluate(0.0f);
  const Range whole{0, IntervalCount() - 1, 0.0f, 1.0f, false, false};
  return ProjectRange(point, &whole, 1);
}

SplineSample Spline::Project(const Vector3& point, float fromFraction, float toFraction) const {
  if (!HasLength()) return PointSample();
  float from = std::isnan(fromFraction) ? 0.0f : fromFraction;
  float to = std::isnan(toFraction) ? 0.0f : toFraction;
  if (!Finite(point)) return Evaluate(from);

  auto cut = [&](float fromDistance, float toDistance) {
    const Where a = LocateEdge(fromDistance);
    const Where b = LocateEdge(toDistance);
    return Range{a.interval, b.interval, a.u, b.u, true, true};
  };
  if (!closed_) {
    from = std::clamp(from, 0.0f, 1.0f);
    to = std::clamp(to, 0.0f, 1.0f);
    if (from > to) std::swap(from, to);
    const Range range = cut(from * length_, to * length_);
    return ProjectRange(point, &range, 1);
  }

  if (to < from) to += 1.0f;  // the window runs through the end of the lap
  if (!(to - from < 1.0f)) return Project(point);
  const float laps = std::floor(from);
  from = std::clamp(from - laps, 0.0f, 1.0f);
  to = to - laps;
  const float fromDistance = std::min(from * length_, length_);
  const float toDistance = to * length_;
  if (toDistance <= length_) {
    const Range range = cut(fromDistance, toDistance);
    return ProjectRange(point, &range, 1);
  }
  const Where a = LocateEdge(fromDistance);
  const Where b = LocateEdge(std::min(toDistance - length_, length_));
  const Range ranges[2] = {Range{a.interval, IntervalCount() - 1, a.u, 1.0f, true, false},
                           Range{0, b.interval, 0.0f, b.u, false, true}};
  return ProjectRange(point, ranges, 2);
}

}  // namespace engine
