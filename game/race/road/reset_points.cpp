/*
 * Finds the re-entry point behind a road fraction by scanning the authored list.
 */
#include "game/race/road/reset_points.h"

namespace RaceGame::Road {

void ResetPoint::Fields(engine::Fields& f) {
  f.Field("percent", percent);
  f.Field("hor", hor);
  f.Field("ver", ver);
  f.Field("position", position);
  f.Field("rotation", rotation);
}

const ResetPoint* ResetPoints::GetNearPoint(float _percent) const {
  const ResetPoint* found = nullptr;
  for (const ResetPoint& p : points) {
    // A later match replaces an earlier one, so the list order matters: with 0.2, 0.5 and 0.8,
    // asking for 0.5 gives 0.2.
    if (p.percent < _percent) found = &p;
  }
  return found;
}

void ResetPoints::Fields(engine::Fields& f) {
  f.List("points", points);
}

}  // namespace RaceGame::Road
