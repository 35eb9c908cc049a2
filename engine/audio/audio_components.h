#pragma once
// Registers the sound components scenes may name: "AudioSource".
namespace engine {
class ComponentRegistry;
void RegisterEngineAudioComponents(ComponentRegistry& registry);
}  // namespace engine
