#pragma once
// Registers the road's scene components (RoadWidth, RoadSplineReplaceData, ResetPoints,
// BeginQueue, WayPointBySpline) so level scenes and prefabs can name them.
namespace engine {
class ComponentRegistry;
}

namespace RaceGame::Road {

/// Safe to call more than once.
void RegisterRoadComponents(engine::ComponentRegistry& registry);

}  // namespace RaceGame::Road
