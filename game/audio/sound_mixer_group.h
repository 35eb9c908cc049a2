#pragma once
// The engine sound's companions to SoundMixer: SoundMixerBlend cross-fades two layers by their
// `blend`, and SoundMixerGroup holds several mixers of which one (the selected) sounds and follows
// the position while the others are muted.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/audio/sound_mixer.h"

namespace engine {
class Fields;
}

namespace RaceGame::Audio {

/// Cross-fades two nodes: `left` gets 1 - blend, `right` gets blend.
class SoundMixerBlend final : public engine::Component {
 public:
  engine::Ref<SoundMixerNode> left;
  engine::Ref<SoundMixerNode> right;
  /// The last blend set.
  float _blend = 0.0f;

  float blend() const { return _blend; }
  /// 0 all left, 1 all right.
  void SetBlend(float v);

  void Fields(engine::Fields& f);
};

/// One of several mixers sounds at a time.
class SoundMixerGroup final : public engine::Component {
 public:
  /// Index of the selected mixer.
  int SelectId = 0;
  std::vector<engine::Ref<SoundMixer>> mixers;

  /// Mutes the selected mixer and unmutes mixer `_id` (an index outside the list is ignored).
  void Select(int _id);
  /// The selected mixer to position `_p`.
  void UpdateData(float _p);
  /// The first mixer's mute flag.
  bool Mute() const;
  /// Every mixer.
  void SetMute(bool mute);
  void Play();
  void Stop(float _time = 0.0f);

  void Fields(engine::Fields& f);
  /// Every mixer muted, then mixer 0 selected.
  void Start() override;

 private:
  SoundMixer* At(int index) const;
};

}  // namespace RaceGame::Audio
