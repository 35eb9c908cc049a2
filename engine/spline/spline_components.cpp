/*
 * Registers the three spline components with the given registry under string names, and for
 * RoadMesh also binds its Build method under the name "Build".
 */
#include "engine/spline/spline_components.h"

#include "engine/core/component_registry.h"
#include "engine/spline/road_mesh.h"
#include "engine/spline/spline_computer.h"
#include "engine/spline/spline_projector.h"

namespace engine {

void RegisterSplineComponents(ComponentRegistry& registry) {
  registry.Register<SplineComputer>("SplineComputer");
  registry.Register<SplineProjector>("SplineProjector");
  registry.Register<RoadMesh>("RoadMesh").Method("Build", &RoadMesh::Build);
}

}  // namespace engine
