#pragma once
// Registers the drive model's scene component (MotoDriveControl) so motorbike prefabs can name it
// and author its tuning.
namespace engine {
class ComponentRegistry;
}

namespace RaceGame::Moto {

/// Safe to call more than once.
void RegisterMotoDriveComponents(engine::ComponentRegistry& registry);

}  // namespace RaceGame::Moto
