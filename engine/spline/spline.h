#pragma once
// The road's centre line: a smooth curve through authored control points, evaluated by arc length.
//
// Coordinates are the engine's: Y is up, Z is forward, X is right (left-handed), and a frame's
// right = cross(up, forward), so forward +Z with up +Y gives right +X. A sample's rotation turns
// +Z onto its forward, +Y onto its up and +X onto its right.
//
// The curve is a centripetal Catmull-Rom spline (no cusps or loops inside a span, even with uneven
// point spacing). Everything is measured along the curve: a fraction is a share of the arc length
// (0 at the first point, 1 at the end), a distance is metres from the start. An arc-length table is
// built once at construction; queries read it and never allocate.
//
// Fractions outside 0..1 wrap round a closed road and clamp to the ends of an open one.
#include <string>
#include <vector>

#include "engine/core/math_types.h"

namespace engine {

/// One authored control point of a road.
struct SplinePoint {
  Vector3 position{0.0f};  ///< world position, metres
  /// Bank around the road's forward, degrees. Positive turns up towards the left (-right), so the
  /// left edge drops, as glm::angleAxis(radians(roll), forward) does. Interpolated smoothly
  /// between points, without wrapping at 360 (write -10, not 350).
  float roll = 0.0f;
};

/// How the road's unbanked up is chosen before each point's roll is added.
enum class SplineUpMode {
  /// Right stays level, so an unbanked road never leans; suits roads laid over ground. Where the
  /// road runs (nearly) vertical the frame is carried along instead, so it stays defined there.
  WorldUp,
  /// Up is carried along the road with the least twist (rotation-minimising frame), starting from
  /// the world-up frame at the first point; suits loops and corkscrews. A road can lean on a
  /// climbing bend in this mode.
  Minimising,
};

/// What a spline is built from; checked and cleaned at construction.
struct SplineSettings {
  std::vector<SplinePoint> points;  ///< in driving order
  bool closed = false;              ///< the last point joins back to the first
  SplineUpMode upMode = SplineUpMode::WorldUp;
  /// Longest stretch of road between two arc-length table entries, metres. Smaller is a larger
  /// table and a slower whole-road projection; results are refined on the curve either way.
  float tableSpacing = 0.5f;

  /// First problem with the settings, e.g. "point 3: position is not finite"; empty when sound.
  /// Loaders log it with the file and object; the spline itself copes by dropping such points.
  std::string Check() const;
};

/// The road's frame at one place. Forward, up and right are unit length and at right angles.
struct SplineSample {
  Vector3 position{0.0f};                       ///< on the centre line, world metres
  Vector3 forward{0.0f, 0.0f, 1.0f};            ///< direction of travel
  Vector3 up{0.0f, 1.0f, 0.0f};                 ///< road normal, roll included
  Vector3 right{1.0f, 0.0f, 0.0f};              ///< cross(up, forward)
  Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};  ///< +Z to forward, +Y to up, +X to right
  float fraction = 0.0f;                        ///< where it lies, 0..1 of the road's length
};

/// A road centre line. Cheap to query, immutable after construction; copies are independent.
class Spline {
 public:
  /// An empty road: length 0, every query answers the origin with the default frame.
  Spline() = default;
  explicit Spline(const SplineSettings& settings);
  Spline(std::vector<SplinePoint> points, bool closed);

  /// Arc length of the whole road, metres (0 with fewer than two distinct points).
  float Length() const { return length_; }
  /// True for a loop. A road asked to close with fewer than three distinct points stays open.
  bool IsClosed() const { return closed_; }
  /// True when the road has a length, i.e. at least two distinct points.
  bool HasLength() const { return length_ > 0.0f; }
  SplineUpMode UpMode() const { return upMode_; }

  /// Control points the curve passes through: the authored ones with non-finite points dropped,
  /// consecutive duplicates merged and, on a closed road, a last point repeating the first removed.
  const std::vector<SplinePoint>& Points() const { return points_; }
  int PointCount() const { return static_cast<int>(points_.size()); }
  /// Control point `index` (0 <= index < PointCount()).
  const SplinePoint& Point(int index) const { return points_[static_cast<size_t>(index)]; }
  /// Fraction at which the curve passes control point `index`.
  float PointFraction(int index) const;

  /// fraction * Length(), no wrapping.
  float FractionToDistance(float fraction) const { return fraction * length_; }
  /// distance / Length(), no wrapping; 0 on a road without length.
  float DistanceToFraction(float distance) const { return length_ > 0.0f ? distance / length_ : 0.0f; }
  /// A fraction brought onto the road: wrapped into 0..1 when closed (values already in 0..1 are
  /// kept, so 1 stays 1), clamped to 0..1 when open. NaN reads as 0.
  float WrapFraction(float fraction) const;

  /// Position at a fraction of the arc length.
  Vector3 Position(float fraction) const;
  /// Position at a distance from the start, metres (wrapped or clamped like fractions).
  Vector3 PositionAtDistance(float distance) const;
  /// Full frame at a fraction of the arc length; the sample's fraction is the wrapped one.
  SplineSample Evaluate(float fraction) const;
  /// Full frame at a distance from the start, metres.
  SplineSample EvaluateAtDistance(float distance) const;

  /// Fills `out` (cleared first; its capacity is reused) with `count` samples evenly spaced in arc
  /// length from fraction `from` to `to`, both ends included (count 1: just `from`; count <= 0:
  /// none). `from` may exceed `to` (samples then run backwards). On a closed road the fractions may
  /// lie outside 0..1, e.g. 0.9 to 1.1 runs across the start.
  void Samples(float from, float to, std::vector<SplineSample>& out, int count) const;
  /// As Samples, with as few samples as keep neighbours at most `spacing` metres apart (at least
  /// two; a spacing that is not positive gives just the two ends; at most 1,000,000 samples).
  void SamplesBySpacing(float from, float to, std::vector<SplineSample>& out, float spacing) const;

  /// Nearest point of the whole road to `point`, with its fraction.
  SplineSample Project(const Vector3& point) const;
  /// Nearest point to `point` among fractions `fromFraction`..`toFraction`. Open road: both are
  /// clamped to 0..1 and may come in either order. Closed road: the window may lie outside 0..1
  /// (0.95 to 1.05) or run through the end with `toFraction` below `fromFraction` (0.95 to 0.05);
  /// a window of a whole lap or more is the whole road. The sample's fraction is in 0..1.
  SplineSample Project(const Vector3& point, float fromFraction, float toFraction) const;

 private:
  friend class SplineProbe;  // tests hold the search's quick paths against plain ones

  // One span between two control points: p(u) = ((a u + b) u + c) u + d for u in 0..1, and the
  // roll (degrees) likewise.
  struct Segment {
    Vector3 a{0.0f}, b{0.0f}, c{0.0f}, d{0.0f};
    float rollA = 0.0f, rollB = 0.0f, rollC = 0.0f, rollD = 0.0f;
    int firstInterval = 0;  ///< first table interval of the span
    int intervalCount = 0;  ///< table intervals in the span, at even steps of u
  };
  // Arc-length table entry; interval i runs from node i to node i + 1.
  struct Node {
    Vector3 position{0.0f};
    float distance = 0.0f;  ///< metres from the start
    Vector3 up{0.0f};       ///< unbanked up at this node
    float u = 0.0f;         ///< parameter within its segment
    int segment = 0;
  };
  // Bounding sphere of a run of intervals (chords and the curve around them), or of a run of blocks.
  struct Block {
    Vector3 center{0.0f};
    float radius = 0.0f;
  };
  // A place on the curve.
  struct Where {
    int interval = 0;
    float u = 0.0f;
    float distance = 0.0f;
  };
  // A run of table intervals; the first and last may be cut short at uStart and uEnd.
  struct Range {
    int first = 0;
    int last = 0;
    float uStart = 0.0f;
    float uEnd = 1.0f;
    bool cutStart = false;
    bool cutEnd = false;
  };

  static constexpr int kBlockIntervals = 8;  ///< table intervals per block
  static constexpr int kGroupBlocks = 8;     ///< blocks per group
  /// Rows of a block's tile: its nodes' x, y, z, its chords' x, y, z and 1 / squared length.
  static constexpr int kTileRows = 7;
  static constexpr int kTileFloats = kTileRows * kBlockIntervals;
  static constexpr size_t kPadding = 3;  ///< zeros past the end of the per-block and per-group arrays

  void Build(const SplineSettings& settings);
  void BuildSegments();
  void BuildTable(float spacing);
  void BuildFrames();
  void BuildBounds();

  int IntervalCount() const { return static_cast<int>(nodes_.size()) - 1; }
  /// Parameter at the end of an interval: the next node's, or 1 where the next node starts a span.
  float IntervalEndU(int interval) const {
    const Node& next = nodes_[static_cast<size_t>(interval) + 1];
    return next.segment == nodes_[static_cast<size_t>(interval)].segment ? next.u : 1.0f;
  }
  Vector3 SegmentPosition(const Segment& s, float u) const { return ((s.a * u + s.b) * u + s.c) * u + s.d; }
  Vector3 SegmentVelocity(const Segment& s, float u) const { return (3.0f * s.a * u + 2.0f * s.b) * u + s.c; }
  float SegmentArcLength(const Segment& s, float u0, float u1) const;
  Vector3 Forward(int segment, float u) const;

  float WrapDistance(float distance) const;
  /// Place at a distance in 0..Length(). Without `exact` it is interpolated linearly within its
  /// table interval, slightly off the true arc length; enough for the edges of a projection window.
  Where Locate(float distance, bool exact = true) const;
  /// Locate(distance, false) for the edges of a projection window, with less work.
  Where LocateEdge(float distance) const;
  Vector3 PositionAt(const Where& where) const;
  SplineSample SampleAt(const Where& where) const;
  SplineSample PointSample() const;

  SplineSample ProjectRange(const Vector3& point, const Range* ranges, int rangeCount) const;
  float ChordDistance(int interval, const Vector3& point) const;
  /// out[j - first] = ChordDistance(j, point) for j in first..last (at most a block), four at a time.
  void ChordDistances(const Vector3& point, int first, int last, float* out) const;
  double Refine(int interval, float uLo, float uHi, const Vector3& point, float& uOut) const;

  std::vector<SplinePoint> points_;
  std::vector<Segment> segments_;
  std::vector<Node> nodes_;
  std::vector<Vector4> chords_;  ///< per interval: node-to-node vector, and 1 / its squared length
  std::vector<float> slack_;     ///< per interval: how far the curve strays from its chord, metres
  /// Per block, its intervals' first nodes and chords one row per coordinate (kTileFloats floats,
  /// zeros past the road's end), so a projection measures four chords without regrouping them.
  std::vector<float> tiles_;
  std::vector<Block> blocks_;  ///< spheres round kBlockIntervals intervals each
  std::vector<Block> groups_;  ///< spheres round kGroupBlocks blocks each
  /// The groups' centres and radii again, one array per coordinate, so a projection measures
  /// four groups at a time (kPadding zeros past the end of each, and of the blocks' below).
  std::vector<float> groupX_, groupY_, groupZ_, groupRadius_;
  std::vector<float> blockX_, blockY_, blockZ_;  ///< the blocks' centres likewise
  std::vector<float> blockRadius_;               ///< and their radii
  std::vector<int> buckets_;                     ///< interval holding distance k * bucketLength_
  float bucketLength_ = 1.0f;
  float lastBucket_ = 0.0f;  ///< index of the last bucket, as a float
  float length_ = 0.0f;
  bool closed_ = false;
  SplineUpMode upMode_ = SplineUpMode::WorldUp;
};

}  // namespace engine
