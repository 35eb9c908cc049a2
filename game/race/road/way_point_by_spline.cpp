/*
 * Tracks progress along a spline and keeps a marker at that place. InitSpline comes first, since
 * its length turns fractions into metres and back. After that CalcByProjector searches a window
 * round the last progress, stores the projected point and moves the marker, so each result steers
 * the next search. ResetData sets the same state from a distance instead. The look-ups by distance
 * read the spline and length without touching the progress.
 */
#include "game/race/road/way_point_by_spline.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/mathf.h"
#include "engine/core/runtime.h"
#include "engine/spline/spline_computer.h"
#include "engine/spline/spline_projector.h"

namespace RaceGame::Road {

void WayPointBySpline::Start() {
  // Called for its side effect: it makes the marker when none is set.
  Target();
  progressDistance = 0.0f;
}

void WayPointBySpline::OnDestroy() {
  // Destroys the marker made here; one assigned from outside is left alone.
  if (engine::GameObject* go = ownTarget_.Get()) gameObject().runtime().Destroy(go);
}

engine::Transform& WayPointBySpline::Target() {
  if (engine::Transform* t = PointTarget.Get()) return *t;
  // Made in the follower's own scene, so the marker lives as long as the motorbike does.
  engine::GameObject* go =
      gameObject().runtime().CreateGameObjectIn(gameObject().scene(), gameObject().name() + " PointTarget");
  // Remembered apart from PointTarget, so that OnDestroy can tell its own marker from an assigned
  // one.
  ownTarget_ = go;
  PointTarget = &go->transform();
  return go->transform();
}

void WayPointBySpline::InitSpline(engine::SplineComputer* _spline) {
  spline = _spline;
  length = _spline != nullptr ? _spline->Length() : 0.0f;
  if (engine::SplineProjector* projector = spline_Projector.Get()) {
    if (!projector->HasSpline()) projector->SetSpline(_spline);
  }
}

void WayPointBySpline::ProjectWindow(float& from, float& to) const {
  // Near the end a clamped window would stop at 1 and never reach the start: progress 0.995 with
  // width 0.1 would search 0.895 to 1. Progress 0.5 gets the normal window, 0.4 to 0.6.
  if (progressPercent > kWholeRoadAbove) {
    from = 0.0f;
    to = 1.0f;
    return;
  }
  from = engine::Mathf::Clamp(progressPercent - project_width, 0.0f, 1.0f);
  to = engine::Mathf::Clamp(progressPercent + project_width, 0.0f, 1.0f);
}

void WayPointBySpline::CalcByProjector() {
  float from = 0.0f;
  float to = 1.0f;
  ProjectWindow(from, to);
  const engine::Vector3 position = transform().position();
  const engine::SplineProjector* projector = spline_Projector.Get();
  if (projector == nullptr || !projector->HasSpline()) {
    // No projector (or one without a road): project onto the followed road directly.
    if (!warnedNoProjector_) {
      engine::Log::Error(
          "object '" + gameObject().name() +
          "', WayPointBySpline: spline_Projector: no projector with a road; projecting onto the "
          "followed road");
      warnedNoProjector_ = true;
    }
    const engine::SplineComputer* computer = spline.Get();
    // With no road at all the progress and the marker stay where they were.
    if (computer == nullptr) return;
    progressPoint = computer->spline().Project(position, from, to);
  } else {
    projector->Project(position, from, to, progressPoint);
  }
  progressPercent = progressPoint.fraction;
  progressDistance = length * progressPercent;
  PlaceTarget();
}

void WayPointBySpline::ResetData(float distance) {
  progressDistance = distance;
  // Not wrapped: 1100 m on a 1000 m road gives 1.1, which is above kWholeRoadAbove, so the next
  // projection searches the whole road.
  progressPercent = length > 0.0f ? distance / length : 0.0f;
  if (const engine::SplineComputer* computer = spline.Get()) {
    progressPoint = computer->spline().Evaluate(progressPercent);
  }
  PlaceTarget();
}

float WayPointBySpline::FractionOf(float distance) const {
  // std::fmod keeps the sign of the distance; a road without length has only its start.
  if (!(length > 0.0f)) return 0.0f;
  // On a 1000 m road 1250 gives 0.25, 1000 gives 0 and -250 gives -0.25.
  return std::fmod(distance, length) / length;
}

engine::Vector3 WayPointBySpline::GetPosBySpline(float distance) const {
  const engine::SplineComputer* computer = spline.Get();
  if (computer == nullptr) return engine::Vector3(0.0f);
  return computer->spline().Position(FractionOf(distance));
}

engine::SplineSample WayPointBySpline::GetSample(float distance) const {
  const engine::SplineComputer* computer = spline.Get();
  if (computer == nullptr) return {};
  return computer->spline().Evaluate(FractionOf(distance));
}

void WayPointBySpline::PlaceTarget() {
  // Goes through Target(), so a reset before Start still has a marker to move.
  Target().SetPositionAndRotation(progressPoint.position, progressPoint.rotation);
}

// Progress, progressPoint and length are left out, being worked out while running.
void WayPointBySpline::Fields(engine::Fields& f) {
  f.Field("spline", spline);
  f.Field("spline_Projector", spline_Projector);
  f.Field("PointTarget", PointTarget);
  f.Field("project_width", project_width);
}

}  // namespace RaceGame::Road
