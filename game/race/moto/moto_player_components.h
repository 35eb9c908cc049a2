#pragma once
// Registers the player's motorbike parts (MotoPlayerControl, TarnTouchHelper) so the player's
// race actor and the start-up scene can name them.
namespace engine {
class ComponentRegistry;
}

namespace RaceGame::Moto {

/// Safe to call more than once.
void RegisterMotoPlayerComponents(engine::ComponentRegistry& registry);

}  // namespace RaceGame::Moto
