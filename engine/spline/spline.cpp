#include "engine/spline/spline.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include <glm/gtx/norm.hpp>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace engine {

namespace {

// Points closer than this are one point: a span of zero length has no direction.
constexpr float kSamePoint = 1e-4f;
constexpr float kDefaultSpacing = 0.5f;
constexpr float kMinSpacing = 0.01f;
// A span gets at least this many table intervals, however short, so the frame is well sampled.
constexpr int kMinIntervalsPerSegment = 4;
constexpr int kMaxIntervalsPerSegment = 1 << 16;
constexpr int kMaxSamples = 1000000;

bool Finite(const Vector3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Five-point Gauss-Legendre rule on -1..1, exact for polynomials up to degree 9. A cubic's speed is
// smooth, so over a table interval this gives arc length to float precision.
constexpr float kGaussX[5] = {0.0f, -0.5384693101056831f, 0.5384693101056831f, -0.9061798459386640f,
                              0.9061798459386640f};
constexpr float kGaussW[5] = {0.5688888888888889f, 0.4786286704993665f, 0.4786286704993665f,
                              0.2369268850561891f, 0.2369268850561891f};

// Turns v about a unit axis by `angle` radians (right-hand rule, as glm::angleAxis).
Vector3 RotateAbout(const Vector3& v, const Vector3& axis, float angle) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  return v * c + glm::cross(axis, v) * s + axis * (glm::dot(axis, v) * (1.0f - c));
}

// Some unit vector at right angles to the unit vector f.
Vector3 Perpendicular(const Vector3& f) {
  const Vector3 other = std::abs(f.x) < 0.9f ? axis::Right : axis::Forward;
  return glm::normalize(other - f * glm::dot(other, f));
}

// Carries the normal r from frame (x0, t0) to (x1, t1) with no twist about the tangent: the double
// reflection of Wang et al., "Computation of rotation minimizing frames" (2008).
Vector3 Transport(const Vector3& r, const Vector3& x0, const Vector3& t0, const Vector3& x1,
                  const Vector3& t1) {
  const Vector3 v1 = x1 - x0;
  const float c1 = glm::dot(v1, v1);
  Vector3 rL = r;
  Vector3 tL = t0;
  if (c1 > 1e-12f) {
    rL = r - (2.0f / c1) * glm::dot(v1, r) * v1;
    tL = t0 - (2.0f / c1) * glm::dot(v1, t0) * v1;
  }
  const Vector3 v2 = t1 - tL;
  const float c2 = glm::dot(v2, v2);
  if (c2 <= 1e-12f) return rL;
  return rL - (2.0f / c2) * glm::dot(v2, rL) * v2;
}

// Unit `v` with its part along unit `f` removed; some perpendicular of f when nothing is left.
Vector3 Orthogonal(const Vector3& v, const Vector3& f) {
  const Vector3 p = v - f * glm::dot(v, f);
  const float len = glm::length(p);
  return len > 1e-6f ? p / len : Perpendicular(f);
}

Quaternion FrameRotation(const Vector3& right, const Vector3& up, const Vector3& forward) {
  return glm::normalize(glm::quat_cast(glm::mat3(right, up, forward)));
}

}  // namespace

std::string SplineSettings::Check() const {
  int distinct = 0;
  const SplinePoint* last = nullptr;
  for (size_t i = 0; i < points.size(); ++i) {
    const SplinePoint& p = points[i];
    if (!Finite(p.position)) return "point " + std::to_string(i) + ": position is not finite";
    if (!std::isfinite(p.roll)) return "point " + std::to_string(i) + ": roll is not finite";
    if (last == nullptr || glm::distance(last->position, p.position) > kSamePoint) ++distinct;
    last = &p;
  }
  if (closed && distinct > 1 &&
      glm::distance(points.front().position, points.back().position) <= kSamePoint) {
    --distinct;
  }
  if (!std::isfinite(tableSpacing) || tableSpacing <= 0.0f) return "tableSpacing: must be a positive length";
  if (distinct < 2) return "points: a road needs at least two distinct points";
  if (closed && distinct < 3) return "points: a closed road needs at least three distinct points";
  return {};
}

Spline::Spline(const SplineSettings& settings) {
  Build(settings);
}

Spline::Spline(std::vector<SplinePoint> points, bool closed) {
  SplineSettings settings;
  settings.points = std::move(points);
  settings.closed = closed;
  Build(settings);
}

void Spline::Build(const SplineSettings& settings) {
  closed_ = settings.closed;
  upMode_ = settings.upMode;
  points_.reserve(settings.points.size());
  for (const SplinePoint& p : settings.points) {
    if (!Finite(p.position)) continue;
    SplinePoint q = p;
    if (!std::isfinite(q.roll)) q.roll = 0.0f;
    if (!points_.empty() && glm::distance(points_.back().position, q.position) <= kSamePoint) continue;
    points_.push_back(q);
  }
  if (closed_) {
    while (points_.size() > 1 &&
           glm::distance(points_.back().position, points_.front().position) <= kSamePoint) {
      points_.pop_back();
    }
    // Two points cannot make a loop with a direction everywhere.
    if (points_.size() < 3) closed_ = false;
  }
  if (points_.size() < 2) return;

  float spacing = settings.tableSpacing;
  if (!std::isfinite(spacing) || spacing <= 0.0f) spacing = kDefaultSpacing;
  spacing = std::max(spacing, kMinSpacing);
  BuildSegments();
  BuildTable(spacing);
  BuildFrames();
  BuildBounds();
}

void Spline::BuildSegments() {
  const int n = PointCount();
  const int count = closed_ ? n : n - 1;
  // Neighbours of the ends of an open road are mirrored, so the ends run straight on.
  auto at = [&](int i) -> glm::dvec4 {
    auto get = [&](int k) {
      const SplinePoint& p = points_[static_cast<size_t>(k)];
      return glm::dvec4(glm::dvec3(p.position), p.roll);
    };
    if (closed_) return get(((i % n) + n) % n);
    if (i < 0) return 2.0 * get(0) - get(1);
    if (i >= n) return 2.0 * get(n - 1) - get(n - 2);
    return get(i);
  };
  segments_.assign(static_cast<size_t>(count), Segment{});
  for (int i = 0; i < count; ++i) {
    const glm::dvec4 p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
    // Centripetal knots: square roots of the chord lengths (all positive, points are distinct).
    const double t0 = std::sqrt(glm::length(glm::dvec3(p1 - p0)));
    const double t1 = std::sqrt(glm::length(glm::dvec3(p2 - p1)));
    const double t2 = std::sqrt(glm::length(glm::dvec3(p3 - p2)));
    const glm::dvec4 m1 = t1 * ((p1 - p0) / t0 - (p2 - p0) / (t0 + t1) + (p2 - p1) / t1);
    const glm::dvec4 m2 = t1 * ((p2 - p1) / t1 - (p3 - p1) / (t1 + t2) + (p3 - p2) / t2);
    const glm::dvec4 a = 2.0 * p1 - 2.0 * p2 + m1 + m2;
    const glm::dvec4 b = -3.0 * p1 + 3.0 * p2 - 2.0 * m1 - m2;
    Segment& s = segments_[static_cast<size_t>(i)];
    s.a = Vector3(a);
    s.b = Vector3(b);
    s.c = Vector3(m1);
    s.d = Vector3(p1);
    s.rollA = static_cast<float>(a.w);
    s.rollB = static_cast<float>(b.w);
    s.rollC = static_cast<float>(m1.w);
    s.rollD = static_cast<float>(p1.w);
  }
}

float Spline::SegmentArcLength(const Segment& s, float u0, float u1) const {
  const float half = 0.5f * (u1 - u0);
  const float mid = 0.5f * (u0 + u1);
  float speed[5];
  int i = 0;
#if defined(__SSE2__)
  {
    // Four of the five speeds at once, lane by lane the operations of SegmentVelocity and
    // glm::length (so the same values): ((3a u + 2b) u + c) per axis, sqrt((x² + y²) + z²).
    const __m128 u = _mm_add_ps(_mm_set1_ps(mid), _mm_mul_ps(_mm_set1_ps(half), _mm_loadu_ps(kGaussX)));
    auto axis = [&](float a, float b, float c) {
      const __m128 inner = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(3.0f * a), u), _mm_set1_ps(2.0f * b));
      return _mm_add_ps(_mm_mul_ps(inner, u), _mm_set1_ps(c));
    };
    const __m128 x = axis(s.a.x, s.b.x, s.c.x);
    const __m128 y = axis(s.a.y, s.b.y, s.c.y);
    const __m128 z = axis(s.a.z, s.b.z, s.c.z);
    const __m128 xy = _mm_add_ps(_mm_mul_ps(x, x), _mm_mul_ps(y, y));
    _mm_storeu_ps(speed, _mm_sqrt_ps(_mm_add_ps(xy, _mm_mul_ps(z, z))));
    i = 4;
  }
#endif
  for (; i < 5; ++i) speed[i] = glm::length(SegmentVelocity(s, mid + half * kGaussX[i]));
  float sum = 0.0f;
  for (i = 0; i < 5; ++i) sum += kGaussW[i] * speed[i];
  return sum * half;
}

void Spline::BuildTable(float spacing) {
  size_t total = 1;
  for (Segment& s : segments_) {
    float approx = 0.0f;
    for (int k = 0; k < 8; ++k) approx += SegmentArcLength(s, k / 8.0f, (k + 1) / 8.0f);
    const float wanted = std::ceil(approx / spacing);
    s.intervalCount = std::isfinite(wanted)
                          ? std::clamp(static_cast<int>(std::min(wanted, float(kMaxIntervalsPerSegment))),
                                       kMinIntervalsPerSegment, kMaxIntervalsPerSegment)
                          : kMinIntervalsPerSegment;
    total += static_cast<size_t>(s.intervalCount);
  }
  nodes_.clear();
  nodes_.reserve(total);
  double distance = 0.0;  // summed in double so a long road keeps its last centimetres
  for (size_t si = 0; si < segments_.size(); ++si) {
    Segment& s = segments_[si];
    s.firstInterval = static_cast<int>(nodes_.size());
    const float n = static_cast<float>(s.intervalCount);
    for (int k = 0; k < s.intervalCount; ++k) {
      Node node;
      node.u = static_cast<float>(k) / n;
      node.position = SegmentPosition(s, node.u);
      node.distance = static_cast<float>(distance);
      node.segment = static_cast<int>(si);
      nodes_.push_back(node);
      distance += SegmentArcLength(s, node.u, static_cast<float>(k + 1) / n);
    }
  }
  Node end;
  end.segment = static_cast<int>(segments_.size()) - 1;
  end.u = 1.0f;
  // A loop ends exactly where it starts, so both sides of the seam agree.
  end.position = closed_ ? nodes_.front().position : SegmentPosition(segments_.back(), 1.0f);
  end.distance = static_cast<float>(distance);
  nodes_.push_back(end);
  length_ = end.distance;
}

Vector3 Spline::Forward(int segment, float u) const {
  const Segment& s = segments_[static_cast<size_t>(segment)];
  Vector3 v = SegmentVelocity(s, u);
  float len2 = glm::length2(v);
  if (len2 < 1e-12f) {
    // The curve stops for an instant (it doubles back on itself): look just inside the span.
    v = SegmentVelocity(s, u < 0.5f ? u + 1e-3f : u - 1e-3f);
    len2 = glm::length2(v);
    if (len2 < 1e-12f) {
      v = s.a + s.b + s.c;  // the span's chord
      len2 = glm::length2(v);
      if (len2 < 1e-12f) return axis::Forward;
    }
  }
  return v / std::sqrt(len2);
}

void Spline::BuildFrames() {
  const size_t count = nodes_.size();
  Vector3 prevRight{0.0f};
  Vector3 prevForward{0.0f};
  float side = 1.0f;  // flips when the road passes over the vertical (a loop's top is upside down)
  for (size_t k = 0; k < count; ++k) {
    Node& node = nodes_[k];
    const Vector3 f = Forward(node.segment, node.u);
    const Vector3 level(f.z, 0.0f, -f.x);  // cross(up, f): level right, shrinking towards vertical
    const float h = glm::length(level);
    Vector3 right{0.0f};
    if (k == 0) {
      right = h > 1e-6f ? level / h : Perpendicular(f);
    } else {
      const Vector3 carried = Transport(prevRight, nodes_[k - 1].position, prevForward, node.position, f);
      if (upMode_ == SplineUpMode::Minimising) {
        right = carried;
      } else {
        // Level right where the road is far from vertical; blend to the carried frame near it.
        const float w = glm::smoothstep(0.35f, 0.7f, h);
        if (h <= 1e-6f) {
          right = carried;
        } else if (w >= 1.0f) {
          right = side * level / h;
        } else {
          Vector3 candidate = side * level / h;
          if (glm::dot(candidate, carried) < 0.0f) {
            side = -side;
            candidate = -candidate;
          }
          right = glm::mix(carried, candidate, w);
        }
      }
    }
    right = Orthogonal(right, f);
    node.up = glm::cross(f, right);
    prevRight = right;
    prevForward = f;
  }

  if (!closed_) return;
  // A frame carried round a loop may come back turned; spread the difference along the lap so
  // the seam is invisible.
  const Vector3 f0 = Forward(nodes_.front().segment, nodes_.front().u);
  const Vector3 start = nodes_.front().up;
  const Vector3 end = nodes_.back().up;
  const float turn = std::atan2(glm::dot(glm::cross(end, start), f0), glm::dot(end, start));
  if (std::abs(turn) > 1e-5f && length_ > 0.0f) {
    for (size_t k = 1; k + 1 < count; ++k) {
      Node& node = nodes_[k];
      const Vector3 f = Forward(node.segment, node.u);
      node.up = Orthogonal(RotateAbout(node.up, f, turn * (node.distance / length_)), f);
    }
  }
  nodes_.back().up = start;
}

void Spline::BuildBounds() {
  const int intervals = IntervalCount();
  bucketLength_ = length_ / static_cast<float>(intervals);
  buckets_.assign(static_cast<size_t>(intervals), 0);
  lastBucket_ = static_cast<float>(buckets_.size() - 1);
  int j = 0;
  for (int k = 0; k < intervals; ++k) {
    const float start = bucketLength_ * static_cast<float>(k);
    while (j + 1 < intervals && nodes_[static_cast<size_t>(j) + 1].distance <= start) ++j;
    buckets_[static_cast<size_t>(k)] = j;
  }

  chords_.assign(static_cast<size_t>(intervals), Vector4(0.0f));
  for (int i = 0; i < intervals; ++i) {
    const Vector3 ab = nodes_[static_cast<size_t>(i) + 1].position - nodes_[static_cast<size_t>(i)].position;
    const float ab2 = glm::dot(ab, ab);
    chords_[static_cast<size_t>(i)] = Vector4(ab, ab2 > 0.0f ? 1.0f / ab2 : 0.0f);
  }
  slack_.assign(static_cast<size_t>(intervals), 0.0f);
  for (int j = 0; j < intervals; ++j) {
    const Node& n0 = nodes_[static_cast<size_t>(j)];
    const Node& n1 = nodes_[static_cast<size_t>(j) + 1];
    const Segment& s = segments_[static_cast<size_t>(n0.segment)];
    const float u1 = IntervalEndU(j);
    const Vector3 ab = n1.position - n0.position;
    const float ab2 = glm::dot(ab, ab);
    float deviation = 0.0f;
    for (float t : {0.25f, 0.5f, 0.75f}) {
      const Vector3 p = SegmentPosition(s, n0.u + (u1 - n0.u) * t);
      const float along = ab2 > 0.0f ? std::clamp(glm::dot(p - n0.position, ab) / ab2, 0.0f, 1.0f) : 0.0f;
      deviation = std::max(deviation, glm::distance(p, n0.position + ab * along));
    }
    // Sampled deviation of a short cubic piece, with room for what falls between the samples.
    slack_[static_cast<size_t>(j)] = deviation * 1.5f + 1e-4f;
  }
  const int blockCount = (intervals + kBlockIntervals - 1) / kBlockIntervals;
  tiles_.assign(static_cast<size_t>(blockCount) * kTileFloats, 0.0f);
  for (int i = 0; i < intervals; ++i) {
    float* tile =
        tiles_.data() + static_cast<size_t>(i / kBlockIntervals) * kTileFloats + i % kBlockIntervals;
    const Vector3& node = nodes_[static_cast<size_t>(i)].position;
    const Vector4& chord = chords_[static_cast<size_t>(i)];
    const float row[kTileRows] = {node.x, node.y, node.z, chord.x, chord.y, chord.z, chord.w};
    for (int r = 0; r < kTileRows; ++r) tile[r * kBlockIntervals] = row[r];
  }
  blocks_.assign(static_cast<size_t>(blockCount), Block{});
  for (int b = 0; b < blockCount; ++b) {
    const int first = b * kBlockIntervals;
    const int last = std::min(first + kBlockIntervals, intervals);  // last node of the block
    Vector3 lo = nodes_[static_cast<size_t>(first)].position;
    Vector3 hi = lo;
    float slack = 0.0f;
    for (int k = first; k <= last; ++k) {
      lo = glm::min(lo, nodes_[static_cast<size_t>(k)].position);
      hi = glm::max(hi, nodes_[static_cast<size_t>(k)].position);
      if (k < last) slack = std::max(slack, slack_[static_cast<size_t>(k)]);
    }
    Block& block = blocks_[static_cast<size_t>(b)];
    block.center = 0.5f * (lo + hi);
    float radius = 0.0f;
    for (int k = first; k <= last; ++k) {
      radius = std::max(radius, glm::distance(block.center, nodes_[static_cast<size_t>(k)].position));
    }
    // Chords lie inside the ball around their ends, the curve within its slack of the chords.
    block.radius = radius + slack + 1e-4f;
  }
  // Groups of blocks, so a search over the whole road skips most of it in a few steps.
  const int groupCount = (blockCount + kGroupBlocks - 1) / kGroupBlocks;
  groups_.assign(static_cast<size_t>(groupCount), Block{});
  for (int g = 0; g < groupCount; ++g) {
    const int first = g * kGroupBlocks;
    const int last = std::min(first + kGroupBlocks, blockCount) - 1;
    Vector3 lo = blocks_[static_cast<size_t>(first)].center;
    Vector3 hi = lo;
    for (int b = first; b <= last; ++b) {
      const Block& block = blocks_[static_cast<size_t>(b)];
      lo = glm::min(lo, block.center - Vector3(block.radius));
      hi = glm::max(hi, block.center + Vector3(block.radius));
    }
    Block& group = groups_[static_cast<size_t>(g)];
    group.center = 0.5f * (lo + hi);
    for (int b = first; b <= last; ++b) {
      const Block& block = blocks_[static_cast<size_t>(b)];
      group.radius = std::max(group.radius, glm::distance(group.center, block.center) + block.radius);
    }
  }
  // Three zeros past the end of each, so the last four can be read at once.
  blockX_.assign(blocks_.size() + kPadding, 0.0f);
  blockY_.assign(blocks_.size() + kPadding, 0.0f);
  blockZ_.assign(blocks_.size() + kPadding, 0.0f);
  blockRadius_.assign(blocks_.size() + kPadding, 0.0f);
  for (size_t b = 0; b < blocks_.size(); ++b) {
    blockX_[b] = blocks_[b].center.x;
    blockY_[b] = blocks_[b].center.y;
    blockZ_[b] = blocks_[b].center.z;
    blockRadius_[b] = blocks_[b].radius;
  }
  groupX_.assign(groups_.size() + kPadding, 0.0f);
  groupY_.assign(groups_.size() + kPadding, 0.0f);
  groupZ_.assign(groups_.size() + kPadding, 0.0f);
  groupRadius_.assign(groups_.size() + kPadding, 0.0f);
  for (size_t g = 0; g < groups_.size(); ++g) {
    groupX_[g] = groups_[g].center.x;
    groupY_[g] = groups_[g].center.y;
    groupZ_[g] = groups_[g].center.z;
    groupRadius_[g] = groups_[g].radius;
  }
}

float Spline::PointFraction(int index) const {
  if (!HasLength()) return 0.0f;
  if (index >= static_cast<int>(segments_.size())) return 1.0f;  // the end of an open road
  if (index <= 0) return 0.0f;
  return nodes_[static_cast<size_t>(segments_[static_cast<size_t>(index)].firstInterval)].distance / length_;
}

float Spline::WrapFraction(float fraction) const {
  if (std::isnan(fraction)) return 0.0f;
  if (fraction >= 0.0f && fraction <= 1.0f) return fraction;
  if (!closed_ || !std::isfinite(fraction)) return std::clamp(fraction, 0.0f, 1.0f);
  const float wrapped = fraction - std::floor(fraction);
  return wrapped < 1.0f ? wrapped : 0.0f;
}

float Spline::WrapDistance(float distance) const {
  if (std::isnan(distance)) return 0.0f;
  if (distance >= 0.0f && distance <= length_) return distance;
  if (!closed_ || !std::isfinite(distance) || length_ <= 0.0f) return std::clamp(distance, 0.0f, length_);
  const float wrapped = distance - length_ * std::floor(distance / length_);
  return std::clamp(wrapped, 0.0f, length_);
}

Spline::Where Spline::Locate(float distance, bool exact) const {
  // The bucket gives the interval at the bucket's start; intervals are about a bucket long, so
  // the walk is a step or two.
  const int intervals = IntervalCount();
  const float bucket = std::floor(distance / bucketLength_);
  int j = bucket > 0.0f ? buckets_[static_cast<size_t>(std::min(bucket, float(buckets_.size() - 1)))] : 0;
  while (j + 1 < intervals && nodes_[static_cast<size_t>(j) + 1].distance <= distance) ++j;
  const Node& n0 = nodes_[static_cast<size_t>(j)];
  const Node& n1 = nodes_[static_cast<size_t>(j) + 1];
  const Segment& s = segments_[static_cast<size_t>(n0.segment)];
  const float u0 = n0.u;
  const float u1 = IntervalEndU(j);
  const float span = n1.distance - n0.distance;
  const float target = std::clamp(distance - n0.distance, 0.0f, std::max(span, 0.0f));
  float u = span > 0.0f ? u0 + (u1 - u0) * (target / span) : u0;
  // Newton on arc length; the table interval is short, so two or three steps reach float precision.
  for (int i = 0; exact && i < 6; ++i) {
    const float error = SegmentArcLength(s, u0, u) - target;
    if (std::abs(error) < 1e-6f) break;
    const float speed = glm::length(SegmentVelocity(s, u));
    if (speed < 1e-9f) break;
    const float next = std::clamp(u - error / speed, u0, u1);
    if (next == u) break;
    u = next;
  }
  return Where{j, u, distance};
}

Vector3 Spline::PositionAt(const Where& where) const {
  return SegmentPosition(segments_[static_cast<size_t>(nodes_[static_cast<size_t>(where.interval)].segment)],
                         where.u);
}

SplineSample Spline::SampleAt(const Where& where) const {
  const Node& n0 = nodes_[static_cast<size_t>(where.interval)];
  const Node& n1 = nodes_[static_cast<size_t>(where.interval) + 1];
  const Segment& s = segments_[static_cast<size_t>(n0.segment)];
  const float u1 = IntervalEndU(where.interval);
  const float t = u1 > n0.u ? std::clamp((where.u - n0.u) / (u1 - n0.u), 0.0f, 1.0f) : 0.0f;

  SplineSample sample;
  sample.position = SegmentPosition(s, where.u);
  sample.forward = Forward(n0.segment, where.u);
  const Vector3 level = Orthogonal(glm::mix(n0.up, n1.up, t), sample.forward);
  const float roll = ((s.rollA * where.u + s.rollB) * where.u + s.rollC) * where.u + s.rollD;
  sample.up = glm::normalize(RotateAbout(level, sample.forward, glm::radians(roll)));
  sample.right = glm::normalize(glm::cross(sample.up, sample.forward));
  sample.up = glm::cross(sample.forward, sample.right);  // exactly at right angles after rounding
  sample.rotation = FrameRotation(sample.right, sample.up, sample.forward);
  sample.fraction = length_ > 0.0f ? std::clamp(where.distance / length_, 0.0f, 1.0f) : 0.0f;
  return sample;
}

SplineSample Spline::PointSample() const {
  SplineSample sample;
  if (points_.empty()) return sample;
  sample.position = points_.front().position;
  sample.up = RotateAbout(axis::Up, axis::Forward, glm::radians(points_.front().roll));
  sample.right = glm::cross(sample.up, sample.forward);
  sample.rotation = FrameRotation(sample.right, sample.up, sample.forward);
  return sample;
}

Vector3 Spline::Position(float fraction) const {
  if (!HasLength()) return PointSample().position;
  return PositionAt(Locate(std::min(WrapFraction(fraction) * length_, length_)));
}

Vector3 Spline::PositionAtDistance(float distance) const {
  if (!HasLength()) return PointSample().position;
  return PositionAt(Locate(WrapDistance(distance)));
}

SplineSample Spline::Evaluate(float fraction) const {
  if (!HasLength()) return PointSample();
  const float wrapped = WrapFraction(fraction);
  SplineSample sample = SampleAt(Locate(std::min(wrapped * length_, length_)));
  sample.fraction = wrapped;  // as asked, not as rounded through a distance
  return sample;
}

SplineSample Spline::EvaluateAtDistance(float distance) const {
  if (!HasLength()) return PointSample();
  return SampleAt(Locate(WrapDistance(distance)));
}

void Spline::Samples(float from, float to, std::vector<SplineSample>& out, int count) const {
  out.clear();
  if (count <= 0) return;
  if (count == 1) {
    out.push_back(Evaluate(from));
    return;
  }
  const float step = (to - from) / static_cast<float>(count - 1);
  for (int i = 0; i < count; ++i) {
    // The last sample lands on `to` exactly, not on an accumulated sum.
    out.push_back(Evaluate(i + 1 == count ? to : from + step * static_cast<float>(i)));
  }
}

void Spline::SamplesBySpacing(float from, float to, std::vector<SplineSample>& out, float spacing) const {
  int count = 2;
  const float span = std::abs(to - from) * length_;
  if (std::isfinite(spacing) && spacing > 0.0f && std::isfinite(span)) {
    // A hair under whole steps so 100 m at 10 m spacing is 11 samples, not 12.
    const float steps = std::ceil(span / spacing - 1e-4f);
    count = static_cast<int>(std::clamp(steps + 1.0f, 2.0f, static_cast<float>(kMaxSamples)));
  }
  Samples(from, to, out, count);
}

}  // namespace engine
