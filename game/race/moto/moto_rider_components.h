#pragma once
// Registers the rider, effect and engine-sound components (RiderController, EffectControl,
// AgentEffectControl, SoundControl, SoundMixerNode, SoundMixer, SoundMixerBlend, SoundMixerGroup)
// and the engine's joint and ragdoll types the rider prefabs use, so scenes and prefabs can name
// them. Safe to call more than once.
namespace engine {
class ComponentRegistry;
}

namespace RaceGame::Moto {

void RegisterMotoRiderComponents(engine::ComponentRegistry& registry);

}  // namespace RaceGame::Moto
