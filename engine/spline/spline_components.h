#pragma once
// Registers the road spline's scene components (SplineComputer, SplineProjector, RoadMesh) so
// scenes and prefabs can name them and author their fields.
namespace engine {

class ComponentRegistry;

/// Safe to call more than once.
void RegisterSplineComponents(ComponentRegistry& registry);

}  // namespace engine
