#pragma once
// Registers the motorbike control's scene components (MotoUserControl, MotoAgentControl,
// MotoAgentVisibilityRelay, ResetQueue) so race actor templates and level scenes can name them and
// author their fields.
namespace engine {
class ComponentRegistry;
}

namespace RaceGame::Moto {

/// Safe to call more than once.
void RegisterMotoControlComponents(engine::ComponentRegistry& registry);

}  // namespace RaceGame::Moto
