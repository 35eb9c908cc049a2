/*
 * Registers AudioSource with the component registry and ties the names Play, Stop, Pause and
 * UnPause to its playback methods.
 */
#include "engine/audio/audio_components.h"

#include "engine/audio/audio_source.h"
#include "engine/core/component_registry.h"

namespace engine {

void RegisterEngineAudioComponents(ComponentRegistry& registry) {
  registry.Register<AudioSource>("AudioSource")
      .Method("Play", &AudioSource::Play)
      .Method("Stop", &AudioSource::Stop)
      .Method("Pause", &AudioSource::Pause)
      .Method("UnPause", &AudioSource::UnPause);
}

}  // namespace engine
