#pragma once
// Carries a stretch of road data from the spline it was authored on onto another spline: each end
// is located on its own spline and projected onto the whole of the other.
namespace engine {
class Spline;
}

namespace RaceGame::Road {

/// Where a stretch lies on the target spline, as fractions.
struct RemappedStretch {
  float from = 0.0f;
  float to = 0.0f;
};

/// Remaps the stretch `from`..`to` (fractions of `own`) onto `path`. On a closed `path` the end of
/// the lap and its start are one point, so an end there may come back as 0 where 1 was meant (or
/// the reverse); when a forward stretch comes out reversed or empty, the end that crossed the
/// start is moved by one lap (whichever leaves less of the stretch outside 0..1).
RemappedStretch RemapStretch(const engine::Spline& own, float from, float to, const engine::Spline& path);

}  // namespace RaceGame::Road
