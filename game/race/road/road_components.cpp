/*
 * Binds five road component classes to string names in the registry it is given. The strings equal
 * the class names; level data refers to them, so renaming one breaks the scenes that use it.
 */
#include "game/race/road/road_components.h"

#include "engine/core/component_registry.h"
#include "game/race/road/begin_queue.h"
#include "game/race/road/reset_points.h"
#include "game/race/road/road_spline_replace_data.h"
#include "game/race/road/road_width.h"
#include "game/race/road/way_point_by_spline.h"

namespace RaceGame::Road {

void RegisterRoadComponents(engine::ComponentRegistry& registry) {
  registry.Register<RoadWidth>("RoadWidth");
  registry.Register<RoadSplineReplaceData>("RoadSplineReplaceData");
  registry.Register<ResetPoints>("ResetPoints");
  registry.Register<BeginQueue>("BeginQueue");
  registry.Register<WayPointBySpline>("WayPointBySpline");
}

}  // namespace RaceGame::Road
