/*
 * Registers the rider, its effects, the motorbike's sound control and the sound mixers with the
 * component registry, and binds the methods that can be called on them by name.
 */
#include "game/race/moto/moto_rider_components.h"

#include "engine/core/component_registry.h"
#include "engine/physics/joint_components.h"
#include "game/audio/sound_mixer.h"
#include "game/audio/sound_mixer_group.h"
#include "game/race/moto/agent_effect_control.h"
#include "game/race/moto/effect_control.h"
#include "game/race/moto/rider_controller.h"
#include "game/race/moto/sound_control.h"

namespace RaceGame::Moto {

void RegisterMotoRiderComponents(engine::ComponentRegistry& registry) {
  // The joint types come from the engine's own registration, so they are not listed again here.
  engine::RegisterJointComponents(registry);
  // The method strings repeat the C++ spelling exactly, and a caller by name has to use the same
  // spelling.
  registry.Register<RiderController>("RiderController")
      .Method("AcitveRagdoll", &RiderController::AcitveRagdoll)
      .Method("DeAcitveRagdoll", &RiderController::DeAcitveRagdoll);
  registry.Register<EffectControl>("EffectControl")
      .Method("OpenBlur", &EffectControl::OpenBlur)
      .Method("CloseBlur", &EffectControl::CloseBlur)
      .Method("DisableWind", &EffectControl::DisableWind)
      .Method("PlayFire", &EffectControl::PlayFire)
      .Method("StopFire", &EffectControl::StopFire)
      .Method("ShakeCamera", &EffectControl::ShakeCamera);
  // Binds methods of EffectControl, so AgentEffectControl has to stay derived from it. Only the
  // two fire methods are bound under this type; the blur, wind and camera shake entries above
  // belong to EffectControl's own registration.
  registry.Register<AgentEffectControl>("AgentEffectControl")
      .Method("PlayFire", &EffectControl::PlayFire)
      .Method("StopFire", &EffectControl::StopFire);
  registry.Register<SoundControl>("SoundControl")
      .Method("Play", &SoundControl::Play)
      .Method("Stop", &SoundControl::Stop)
      .Method("SetMute", &SoundControl::SetMute);
  registry.Register<Audio::SoundMixerNode>("SoundMixerNode");
  registry.Register<Audio::SoundMixer>("SoundMixer")
      .Method("Play", &Audio::SoundMixer::Play)
      .Method("Stop", &Audio::SoundMixer::Stop);
  registry.Register<Audio::SoundMixerBlend>("SoundMixerBlend")
      .Method("SetBlend", &Audio::SoundMixerBlend::SetBlend);
  registry.Register<Audio::SoundMixerGroup>("SoundMixerGroup")
      .Method("Select", &Audio::SoundMixerGroup::Select)
      .Method("Play", &Audio::SoundMixerGroup::Play)
      .Method("Stop", &Audio::SoundMixerGroup::Stop);
}

}  // namespace RaceGame::Moto
