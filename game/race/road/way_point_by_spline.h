#pragma once
// WayPointBySpline: how far one motorbike has come along the road. Once per physics step the
// motorbike's control asks it to project the motorbike onto the road near its last progress; the
// result is the progress (fraction and metres) and the marker PointTarget on the centre line at
// that progress, turned along the road, from which steering, balance, ranking and resets read the
// road's frame. It knows nothing of laps: on a closed road progress wraps from near 1 to 0.
#include "engine/core/component.h"
#include "engine/core/math_types.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/scene/fields.h"
#include "engine/spline/spline.h"

namespace engine {
class SplineComputer;
class SplineProjector;
class GameObject;
}  // namespace engine

namespace RaceGame::Road {

class WayPointBySpline final : public engine::Component {
 public:
  /// Above this progress the next projection searches the whole road (so it can pass the start).
  static constexpr float kWholeRoadAbove = 0.99f;

  engine::Ref<engine::SplineComputer> spline;             ///< the road being followed
  engine::Ref<engine::SplineProjector> spline_Projector;  ///< does the per-step projection
  engine::SplineSample progressPoint;                     ///< last projection or reset
  /// Marker at the current progress; made at start (named "<object> PointTarget") when not set.
  engine::Ref<engine::Transform> PointTarget;
  float progressDistance = 0.0f;  ///< metres from the road's start
  float progressPercent = 0.0f;   ///< the same as a fraction, 0..1
  float length = 0.0f;            ///< road length, metres (set by InitSpline)
  float project_width = 0.1f;     ///< half width of the projection window, fraction of the road

  void Start() override;
  void OnDestroy() override;

  /// Follows `_spline`; a projector without a spline gets it too (one that has one keeps it).
  void InitSpline(engine::SplineComputer* _spline);
  /// The per-step update: projects the motorbike within the window round its progress and moves
  /// PointTarget there. Does not allocate.
  void CalcByProjector();
  /// Places the progress at `distance` metres (no wrapping) and PointTarget with it.
  void ResetData(float distance);
  /// World position at (distance mod length) / length; the remainder keeps the distance's sign.
  engine::Vector3 GetPosBySpline(float distance) const;
  /// Full sample at (distance mod length) / length, as GetPosBySpline.
  engine::SplineSample GetSample(float distance) const;

  /// The projection window CalcByProjector uses at the current progress, fractions.
  void ProjectWindow(float& from, float& to) const;

  void Fields(engine::Fields& f);

 private:
  engine::Transform& Target();
  void PlaceTarget();
  float FractionOf(float distance) const;

  engine::Ref<engine::GameObject> ownTarget_;  // the marker this follower made, destroyed with it
  bool warnedNoProjector_ = false;
};

}  // namespace RaceGame::Road
