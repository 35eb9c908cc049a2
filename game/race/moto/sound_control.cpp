#include "game/race/moto/sound_control.h"

#include <cmath>

#include "engine/scene/fields.h"
#include "game/race/moto/moto_drive_control.h"

namespace RaceGame::Moto {

namespace {

struct RangeRecord {
  Race::FloatRange& range;
  void Fields(engine::Fields& f) {
    f.Field("left", range.left);
    f.Field("right", range.right);
  }
};

}  // namespace

void SoundControl::Fields(engine::Fields& f) {
  f.Field("Speed", Speed);
  f.Field("Engine", Engine);
  RangeRecord range{pitch};
  f.Record("pitch", range);
}

void SoundControl::Play() {
  if (Audio::SoundMixer* m = Engine.Get()) m->Play();
  if (Audio::SoundMixer* m = Speed.Get()) m->Play();
}

void SoundControl::Stop(float _time) {
  if (Audio::SoundMixer* m = Engine.Get()) m->Stop(_time);
  if (Audio::SoundMixer* m = Speed.Get()) m->Stop(_time);
}

bool SoundControl::Mute() const {
  const Audio::SoundMixer* m = Speed.Get();
  return m != nullptr && m->Mute();
}

void SoundControl::SetMute(bool _mute) {
  if (Audio::SoundMixer* m = Speed.Get()) m->SetMute(_mute);
  if (Audio::SoundMixer* m = Engine.Get()) m->SetMute(_mute);
}

void SoundControl::Logic(const MotoDriveControl& _diver) {
  Logic(_diver.SpeedPercent);
}

void SoundControl::Logic(float p) {
  // A cap of 0 makes the share 0 / 0: no speed to follow, so the sound idles.
  if (std::isnan(p)) p = 0.0f;
  if (Audio::SoundMixer* m = Speed.Get()) {
    // Volume and pitch first, so the layers take this step's values as the position sets them.
    m->volume = m->curve.Evaluate(p);
    m->pitch = pitch.Lerp(p);
    m->Lerp(p);
  }
  if (Audio::SoundMixer* m = Engine.Get()) m->Lerp(p);
}

}  // namespace RaceGame::Moto
