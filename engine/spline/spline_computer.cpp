/*
 * Turns the authored control-point fields into a built Spline and counts the builds. Awake,
 * Rebuild, SetPoints and the first spline() call all end in BuildNow, which gathers the fields
 * through Settings, checks them and replaces the cached spline. A direct edit to a field leaves a
 * built spline unchanged until Rebuild or SetPoints runs.
 */
#include "engine/spline/spline_computer.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace engine {

void SplineComputer::Awake() {
  // Someone may have asked for the spline earlier in the same load; it is built already.
  if (!built_) BuildNow();
}

bool SplineComputer::Rebuild() {
  return BuildNow();
}

bool SplineComputer::SetPoints(const std::vector<SplinePoint>& newPoints, bool isClosed) {
  points.clear();
  points.reserve(newPoints.size());
  for (const SplinePoint& p : newPoints) points.push_back({p.position, p.roll});
  closed = isClosed;
  return BuildNow();
}

SplineSettings SplineComputer::Settings() const {
  SplineSettings s;
  s.points.reserve(points.size());
  for (const SplineControlPoint& p : points) s.points.push_back(p.ToPoint());
  s.closed = closed;
  s.upMode = upMode;
  s.tableSpacing = tableSpacing;
  return s;
}

bool SplineComputer::BuildNow() const {
  const SplineSettings settings = Settings();
  const std::string problem = settings.Check();
  if (!problem.empty()) {
    const Scene* scene = gameObject().scene();
    std::string where = scene != nullptr && !scene->path().empty() ? scene->path() + ": " : std::string();
    Log::Error(where + "object '" + gameObject().name() + "', SplineComputer: " + problem);
  }
  // Runs even after a failed check. Setting built_ regardless keeps spline() from rebuilding and
  // logging the same problem on every call.
  spline_ = Spline(settings);
  built_ = true;
  ++revision_;
  return problem.empty();
}

void SplineComputer::Fields(engine::Fields& f) {
  f.List("points", points);
  f.Field("closed", closed);
  f.Enum("upMode", upMode);
  f.Field("tableSpacing", tableSpacing);
}

}  // namespace engine
