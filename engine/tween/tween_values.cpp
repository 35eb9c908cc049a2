// How each kind of tween turns its eased fraction into a value, and the start-up of paths and
// shakes. Part of TweenManager, kept apart from the driving of the frame.
#include <algorithm>
#include <cmath>

#include "engine/core/transform.h"
#include "engine/tween/tween_manager.h"

namespace engine {

using detail::TweenKind;

namespace {

// Spherical interpolation along the shorter arc. Since b and -b are the same orientation, a
// negative dot product means the pair as given spans the long way round, and negating b picks the
// short one. t is not clamped, so an overshooting ease turns past the end.
Quaternion SlerpShortest(const Quaternion& a, Quaternion b, float t) {
  float d = glm::dot(a, b);
  if (d < 0.0f) {
    b = -b;
    d = -d;
  }
  // Here sin(theta) nears zero and the division below would lose precision or give 0/0.
  if (d > 0.9995f) return glm::normalize(a + (b - a) * t);  // nearly equal: the chord is the arc
  const float theta = std::acos(d);
  const float s = std::sin(theta);
  return glm::normalize(a * (std::sin((1.0f - t) * theta) / s) + b * (std::sin(t * theta) / s));
}

// Evenly spread over the sphere, because a uniform height z with a uniform angle gives equal areas
// equal chance. The max keeps rounding from handing sqrt a negative number.
Vector3 RandomUnit(RandomSource& r) {
  const float z = r.Range(-1.0f, 1.0f);
  const float phi = r.Range(0.0f, 2.0f * 3.14159265358979f);
  const float s = std::sqrt(std::max(0.0f, 1.0f - z * z));
  return {s * std::cos(phi), s * std::sin(phi), z};
}

float RoundHalfAway(float v) {
  return static_cast<float>(std::lround(v));
}

}  // namespace

void TweenManager::Apply(Record& r, float fraction) {
  const bool linearTime = r.kind == TweenKind::ShakePosition || r.kind == TweenKind::ShakeRotation;
  // Shakes take plain time because MakeShake spaces their points evenly and has already built any
  // fade into them.
  const float e =
      linearTime ? fraction : (r.useCurve ? r.curve.Evaluate(fraction) : EaseValue(r.ease, fraction));
  Transform* t = TransformOf(r);
  const Vector4 v = r.from + (r.to - r.from) * e;  // unclamped: back and elastic overshoot
  switch (r.kind) {
    case TweenKind::Move:
      t->SetPosition(Vector3(v));
      break;
    case TweenKind::LocalMove:
      t->SetLocalPosition(Vector3(v));
      break;
    case TweenKind::Scale:
      t->SetLocalScale(Vector3(v));
      break;
    case TweenKind::Rotate:
      // Euler mode can make whole turns, 0 to 720 being two, while the quaternion branch covers at
      // most half a turn.
      if (r.rotateMode == RotateMode::Euler)
        t->SetEulerAngles(Vector3(v));
      else
        t->SetRotation(SlerpShortest(r.qFrom, r.qTo, e));
      break;
    case TweenKind::LocalRotate:
      if (r.rotateMode == RotateMode::Euler)
        t->SetLocalEulerAngles(Vector3(v));
      else
        t->SetLocalRotation(SlerpShortest(r.qFrom, r.qTo, e));
      break;
    case TweenKind::Value: {
      if (!r.set) break;
      switch (r.valueKind) {
        case TweenValueKind::Int:
          r.set(Vector4(RoundHalfAway(v.x), 0.0f, 0.0f, 0.0f));
          break;
        case TweenValueKind::Alpha: {
          // The colour is read afresh on each step, so red, green and blue changes made elsewhere
          // during the tween survive. Without a getter they are white.
          Vector4 c = r.get ? r.get() : Vector4(1.0f);
          c.w = v.x;
          r.set(c);
          break;
        }
        default:
          r.set(v);
          break;
      }
      break;
    }
    case TweenKind::Path:
    case TweenKind::LocalPath: {
      if (r.points.empty()) break;
      const float total = r.lengths.back();
      // Distance travelled along the path. The clamp makes overshooting eases stop at the path's
      // ends.
      const float d = std::clamp(e, 0.0f, 1.0f) * total;
      Vector3 p = r.points.back();
      for (std::size_t i = 1; i < r.points.size(); ++i) {
        // With lengths 0, 3, 7 and e = 0.5, d is 3.5, so the second segment is chosen and u = 0.5
        // / 4 = 0.125.
        if (d <= r.lengths[i]) {
          const float seg = r.lengths[i] - r.lengths[i - 1];
          // A first waypoint equal to the start gives a zero-length segment; u = 1 avoids 0/0.
          const float u = seg > 0.0f ? (d - r.lengths[i - 1]) / seg : 1.0f;
          p = r.points[i - 1] + (r.points[i] - r.points[i - 1]) * u;
          break;
        }
      }
      if (r.kind == TweenKind::Path)
        t->SetPosition(p);
      else
        t->SetLocalPosition(p);
      break;
    }
    case TweenKind::ShakePosition:
    case TweenKind::ShakeRotation: {
      const std::size_t m = r.points.size();
      Vector3 offset(0.0f);
      if (m > 0) {
        // Segment i runs from the previous point, or from zero offset, to points[i]. With m = 4
        // and e = 0.625, seg is 2.5, so the offset lies halfway between points[1] and points[2].
        // At e = 1 the min holds i at 3 and u becomes 1.
        const float seg = e * static_cast<float>(m);
        const std::size_t i = std::min(static_cast<std::size_t>(seg), m - 1);
        const float u = std::clamp(seg - static_cast<float>(i), 0.0f, 1.0f);
        const Vector3 prev = i == 0 ? Vector3(0.0f) : r.points[i - 1];
        offset = prev + (r.points[i] - prev) * u;
      }
      if (r.kind == TweenKind::ShakePosition) {
        // Offsets are added to the stored start, not the current position, so they never
        // accumulate.
        Vector3 p = Vector3(r.from) + offset;
        if (r.snapping) p = Vector3(RoundHalfAway(p.x), RoundHalfAway(p.y), RoundHalfAway(p.z));
        t->SetLocalPosition(p);
      } else {
        t->SetLocalRotation(r.qFrom * EulerDegrees(offset));
      }
      break;
    }
    case TweenKind::Sequence:
      break;
  }
}

void TweenManager::MakePath(Record& r, const Vector3& start) {
  // points holds the waypoints as given; the path begins where the transform is now.
  if (r.relative)
    for (Vector3& p : r.points) p += start;
  // Inserted after the relative shift; otherwise the start would be offset by itself. Each call
  // adds another start point, so this must run once per set of waypoints.
  r.points.insert(r.points.begin(), start);
  r.lengths.resize(r.points.size());
  // Entries are running distances from the start, and Apply takes the last as the total. The first
  // is set explicitly because resize keeps old contents.
  r.lengths[0] = 0.0f;
  for (std::size_t i = 1; i < r.points.size(); ++i)
    r.lengths[i] = r.lengths[i - 1] + glm::length(r.points[i] - r.points[i - 1]);
}

void TweenManager::MakeShake(Record& r) {
  const long wanted = std::lround(static_cast<double>(r.vibrato) * r.duration);
  // Vibrato 10 over 0.5 seconds gives 5 segments. The minimum of 2 guarantees at least one
  // extreme.
  const int n = static_cast<int>(std::clamp(wanted, 2L, 100000L));  // n segments, n - 1 extremes
  const float spread = std::clamp(r.randomness, 0.0f, 180.0f) * 3.14159265358979f / 180.0f;
  r.points.clear();
  Vector3 dir = RandomUnit(random_);
  for (int i = 0; i + 1 < n; ++i) {
    // The extreme at time (i + 1) / n of the shake.
    const float amp = r.fadeOut ? 1.0f - static_cast<float>(i + 1) / static_cast<float>(n) : 1.0f;
    // With n = 5 and fadeOut the factors are 0.8, 0.6, 0.4 and 0.2.
    r.points.push_back(dir * r.strength * amp);
    // Next direction: opposite this one, turned by up to `spread` about a random perpendicular axis.
    const Vector3 helper = std::fabs(dir.x) < 0.9f ? Vector3(1.0f, 0.0f, 0.0f) : Vector3(0.0f, 1.0f, 0.0f);
    // u and w span the plane perpendicular to dir. The helper is never nearly parallel to dir,
    // which would leave a cross product too short to normalize.
    const Vector3 u = glm::normalize(glm::cross(dir, helper));
    const Vector3 w = glm::cross(dir, u);
    const float alpha = random_.Range(0.0f, 2.0f * 3.14159265358979f);
    const float theta = random_.Range(0.0f, spread);
    const Vector3 axis = u * std::cos(alpha) + w * std::sin(alpha);
    const Vector3 back = -dir;
    // Rotates back about axis; the two are perpendicular, so the rotation formula's third term
    // drops out. A spread of 0 just flips the direction each time.
    dir = glm::normalize(back * std::cos(theta) + glm::cross(axis, back) * std::sin(theta));
  }
  // The closing zero brings the target back to its start pose at fraction 1.
  r.points.push_back(Vector3(0.0f));
}

}  // namespace engine
