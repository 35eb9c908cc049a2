/*
 * Walks the pieces of a level description in order with a pen that holds position and heading, and
 * emits control points as it goes. A spline is then built from those rounded points, and each
 * piece's start and end are read back from it, because the spline's length can differ from the
 * lengths walked. Problems are added to the error list while the walk goes on, so a road comes
 * back in either case and the caller has to look at the errors before using it.
 */
#include "tools/level_road.h"

#include <algorithm>
#include <cmath>

namespace RidgelineTools {
namespace {

constexpr float kPi = 3.14159265358979f;

float Rad(float deg) {
  return deg * kPi / 180.0f;
}

/// The pen: where the road has got to and where it points (0 = +z, growing to the right).
struct Pen {
  engine::Vector3 position{0.0f};
  float heading = 0.0f;  ///< radians
  engine::Vector3 Forward() const { return {std::sin(heading), 0.0f, std::cos(heading)}; }
  engine::Vector3 Right() const { return {std::cos(heading), 0.0f, -std::sin(heading)}; }
};

/// Smooth 0..1 with level ends.
float Ease(float t) {
  return 0.5f * (1.0f - std::cos(kPi * t));
}

/// Height of a jump piece above its start, x metres in.
float JumpHeight(const LevelPiece& p, float x) {
  // The ramp is a parabola, flat at its foot and steepest at the lip: with a ramp of 20 and a kick
  // of 2, x = 10 gives 0.5 and the slope at the lip is 0.2.
  if (x < p.ramp) return p.kick * (x / p.ramp) * (x / p.ramp);
  if (x < p.ramp + p.dropLength) return p.kick - p.drop * Ease((x - p.ramp) / p.dropLength);
  return p.kick - p.drop;
}

// The bank is 8 up to a radius of 112.5 m and falls as the turn widens, so a radius of 150 m gives
// 6.
float DefaultBank(float radius) {
  return std::min(8.0f, 900.0f / radius);
}

}  // namespace

float RoundPosition(float v) {
  const float r = std::round(v * 1000.0f) / 1000.0f;
  return r == 0.0f ? 0.0f : r;
}

float RoundRoll(float v) {
  const float r = std::round(v * 100.0f) / 100.0f;
  return r == 0.0f ? 0.0f : r;
}

LevelRoad LayOutRoad(const LevelDescription& d, std::vector<std::string>& errors) {
  LevelRoad road;
  road.closed = d.closed;
  Pen pen;
  pen.position = {d.startPosition[0], d.startPosition[1], d.startPosition[2]};
  pen.heading = Rad(d.startHeading);
  const Pen start = pen;

  std::vector<int> firstPoint;  // index of each piece's first point (its start)
  auto emit = [&](const engine::Vector3& p, float roll) {
    road.points.push_back({{RoundPosition(p.x), RoundPosition(p.y), RoundPosition(p.z)}, RoundRoll(roll)});
  };
  emit(pen.position, 0.0f);
  std::vector<float> authored;

  for (std::size_t i = 0; i < d.road.size(); ++i) {
    const LevelPiece& p = d.road[i];
    // The last point emitted so far ends the previous piece and starts this one, so neighbours
    // share an index.
    firstPoint.push_back(static_cast<int>(road.points.size()) - 1);
    const engine::Vector3 p0 = pen.position;
    const engine::Vector3 f0 = pen.Forward();
    const engine::Vector3 r0 = pen.Right();
    switch (p.kind) {
      case LevelPiece::Kind::Straight:
      case LevelPiece::Kind::Jump: {
        const float step = p.kind == LevelPiece::Kind::Jump ? 5.0f : d.spacing;
        // The point count is rounded up so the last point lands on the piece's end: a 12 m jump at
        // 5 m steps gets three points, at 4, 8 and 12 m.
        const int n = std::max(1, static_cast<int>(std::ceil(p.length / step)));
        for (int k = 1; k <= n; ++k) {
          const float t = static_cast<float>(k) / static_cast<float>(n);
          const float x = p.length * t;
          float y = p.rise * Ease(t);
          if (p.kind == LevelPiece::Kind::Jump) y += JumpHeight(p, x);
          emit(p0 + f0 * x + engine::Vector3(0.0f, y, 0.0f), 0.0f);
        }
        pen.position = p0 + f0 * p.length;
        pen.position.y = p0.y + p.rise + (p.kind == LevelPiece::Kind::Jump ? p.kick - p.drop : 0.0f);
        authored.push_back(p.length);
        break;
      }
      case LevelPiece::Kind::Turn: {
        const float a = Rad(p.angle);
        const float s = a > 0.0f ? 1.0f : -1.0f;
        const float length = p.radius * std::fabs(a);
        // No step covers more than 6 degrees of arc, so tight turns keep their shape: with a wide
        // spacing, 80 degrees at a radius of 50 m is 69.8 m long in steps of at most 5.24 m, which
        // makes 14 points.
        const float step = std::min(d.spacing, p.radius * Rad(6.0f));
        const int n = std::max(2, static_cast<int>(std::ceil(length / step)));
        // The centre lies to the right for a positive angle and to the left for a negative one;
        // points are found by stepping back from it along the turned right vector.
        const engine::Vector3 centre = p0 + r0 * (s * p.radius);
        const float bank = p.bank.value_or(DefaultBank(p.radius));
        for (int k = 1; k <= n; ++k) {
          const float t = static_cast<float>(k) / static_cast<float>(n);
          Pen at;
          at.heading = pen.heading + a * t;
          engine::Vector3 q = centre - at.Right() * (s * p.radius);
          q.y = p0.y + p.rise * Ease(t);
          // The outer edge rises: a right turn banks with a negative roll.
          emit(q, -s * bank * std::sin(kPi * t));
        }
        pen.heading += a;
        pen.position = centre - pen.Right() * (s * p.radius);
        pen.position.y = p0.y + p.rise;
        authored.push_back(length);
        break;
      }
      case LevelPiece::Kind::To:
      case LevelPiece::Kind::Close: {
        const bool close = p.kind == LevelPiece::Kind::Close;
        const engine::Vector3 p1 =
            close ? start.position : engine::Vector3(p.toPosition[0], p.toPosition[1], p.toPosition[2]);
        Pen end;
        end.heading = close ? start.heading : Rad(p.toHeading);
        const engine::Vector3 f1 = end.Forward();
        engine::Vector3 flat = p1 - p0;
        flat.y = 0.0f;
        const float span = glm::length(flat);
        if (span < 1.0f) {
          errors.push_back(d.file + ": road[" + std::to_string(i) + "]: the link goes nowhere");
          // A zero keeps authored in step with the pieces, which are matched by index at the end.
          authored.push_back(0.0f);
          break;
        }
        // A cubic Hermite curve in plan, tangents as long as the gap; height eased from end to end.
        auto at = [&](float t) {
          const float t2 = t * t, t3 = t2 * t;
          engine::Vector3 q = (2 * t3 - 3 * t2 + 1) * p0 + (t3 - 2 * t2 + t) * span * f0 +
                              (-2 * t3 + 3 * t2) * p1 + (t3 - t2) * span * f1;
          q.y = p0.y + (p1.y - p0.y) * Ease(t);
          return q;
        };
        float length = 0.0f;
        engine::Vector3 prev = at(0.0f);
        for (int k = 1; k <= 400; ++k) {
          const engine::Vector3 q = at(static_cast<float>(k) / 400.0f);
          length += glm::length(q - prev);
          prev = q;
        }
        if (length > 3.0f * span)
          errors.push_back(d.file + ": road[" + std::to_string(i) + "]: the link folds back on itself");
        const int n = std::max(2, static_cast<int>(std::ceil(length / (0.6f * d.spacing))));
        for (int k = 1; k <= n; ++k) {
          if (close && k == n) break;  // a closed road joins its first point by itself
          emit(at(static_cast<float>(k) / static_cast<float>(n)), 0.0f);
        }
        pen.position = p1;
        pen.heading = end.heading;
        authored.push_back(length);
        break;
      }
    }
  }
  // The extra entry gives the last piece an end; -1 stands for a closed road, whose last piece
  // ends at the full length and not at a point.
  firstPoint.push_back(d.closed ? -1 : static_cast<int>(road.points.size()) - 1);

  // These settings have to match the SplineComputer that the scene's Road() writes, or distances
  // measured here would be off in the scene.
  engine::SplineSettings settings;
  settings.points = road.points;
  settings.closed = road.closed;
  settings.upMode = engine::SplineUpMode::WorldUp;
  settings.tableSpacing = 0.5f;
  road.spline = engine::Spline(settings);
  const float L = road.spline.Length();
  if (road.spline.PointCount() != static_cast<int>(road.points.size()))
    errors.push_back(d.file + ": road: two control points fall on the same place");
  // The road may pass near itself only far above or below (and never through its own volumes).
  {
    std::vector<engine::SplineSample> s;
    road.spline.SamplesBySpacing(0.0f, 1.0f, s, 5.0f);
    for (std::size_t a = 0; a < s.size(); ++a)
      for (std::size_t b = a + 40; b < s.size(); ++b) {
        const float along = std::fabs(s[b].fraction - s[a].fraction) * L;
        // Near the join of a closed road two samples are far apart in fraction but close by road:
        // on 1000 m, 50 and 950 are 100 m apart across the join and are skipped.
        if (d.closed && L - along < 200.0f) continue;
        const engine::Vector3 gap = s[b].position - s[a].position;
        if (gap.x * gap.x + gap.z * gap.z < 40.0f * 40.0f && std::fabs(gap.y) < 30.0f) {
          errors.push_back(d.file + ": road: passes within 40 m of itself at " +
                           std::to_string(static_cast<int>(s[a].fraction * L)) + " m and " +
                           std::to_string(static_cast<int>(s[b].fraction * L)) + " m");
          // Moving a to the end stops the outer loop too, so one crossing gives one message and
          // not one for each pair of neighbouring samples.
          a = s.size();
          break;
        }
      }
  }
  for (std::size_t i = 0; i < d.road.size(); ++i) {
    RoadPieceSpan span;
    span.start = road.spline.PointFraction(firstPoint[i]) * L;
    span.end = firstPoint[i + 1] < 0 ? L : road.spline.PointFraction(firstPoint[i + 1]) * L;
    span.authored = authored[i];
    road.pieces.push_back(span);
  }
  return road;
}

}  // namespace RidgelineTools
