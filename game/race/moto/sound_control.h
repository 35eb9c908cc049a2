#pragma once
// SoundControl: the player's engine sound. Two mixers of looping layers follow the drive model's
// share of its speed cap every physics step: Engine (the engine's note) by position only, Speed
// (the rush of speed) by position, with its volume from its own curve and its pitch rising from
// 1 at rest to 1.5 at the cap. It plays from the start of the race, is muted while the rider is
// down and fades out at the finish.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/audio/sound_mixer.h"
#include "game/race/util/float_range.h"

namespace engine {
class Fields;
}

namespace RaceGame::Moto {

class MotoDriveControl;

class SoundControl final : public engine::Component {
 public:
  SoundControl() = default;

  /// The rush of speed: position, volume curve and pitch follow the speed.
  engine::Ref<Audio::SoundMixer> Speed;
  /// The engine's note: position follows the speed.
  engine::Ref<Audio::SoundMixer> Engine;
  /// Pitch of Speed from rest (left) to the cap (right).
  Race::FloatRange pitch{1.0f, 1.5f};

  /// Both mixers start.
  void Play();
  /// Both mixers stop, fading over `_time` seconds.
  void Stop(float _time);
  /// Speed's mute flag.
  bool Mute() const;
  /// Mutes or unmutes both mixers.
  void SetMute(bool _mute);
  /// Every physics step: follows `_diver`'s SpeedPercent.
  void Logic(const MotoDriveControl& _diver);
  /// The same for a share of the cap `p` (0 at rest, 1 at the cap).
  void Logic(float p);

  void Fields(engine::Fields& f);
};

}  // namespace RaceGame::Moto
