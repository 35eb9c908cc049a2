#pragma once
// The engine sound's mixers: a SoundMixer blends a group of looping audio sources by one position
// value (0 at idle, 1 at the top of the rev range). Each source carries a SoundMixerNode that
// holds its share of the mix: its place in the group (a sub-interval of the position with a curve
// over it) and its own volume curve over that place. Setting the mixer to position p sets every
// source's volume to baseVolume x blend x the mixer's volume x the node's curve at its place, and
// every source's pitch to the mixer's pitch.
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/animation_curve.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {
class Fields;
}

namespace RaceGame::Audio {

class SoundMixer;

/// One looping layer of a mixer, on (or pointing at) its audio source.
class SoundMixerNode final : public engine::Component {
 public:
  SoundMixerNode() = default;

  /// The mixer driving this node; set by the mixer's Init.
  engine::Ref<SoundMixer> mixer;
  /// The source it sets; the AudioSource on its own object when the scene leaves it empty.
  engine::Ref<engine::AudioSource> player;
  /// The layer's loudness at full share, 0..1.
  float baseVolume = 1.0f;
  /// Share given by a cross-fade (SoundMixerBlend), 0..1.
  float blend = 1.0f;
  /// Volume over the node's place in the group (0..1); linear by default.
  engine::AnimationCurve curve;
  /// The last place it was set to.
  float percent = 0.0f;

  /// Sets the node to place `_percent` in its group: volume and pitch as described above.
  void Lerp(float _percent);

  void Fields(engine::Fields& f);
  void Awake() override;
};

/// Where one node sits in its mixer's range.
struct SoundMixerGroupNode {
  float minInGroup = 0.0f;  ///< position where the node's place starts (0)
  float maxInGroup = 1.0f;  ///< position where it reaches 1
  /// Place over the node's share of the range; linear by default.
  engine::AnimationCurve curve;
  engine::Ref<SoundMixerNode> lerp;
  void Fields(engine::Fields& f);
};

class SoundMixer final : public engine::Component {
 public:
  /// Seconds after a fade ends before a fading stop stops the sources.
  static constexpr float kStopDelay = 0.35f;

  SoundMixer() = default;

  /// Multiplies every node's volume, 0..1.
  float volume = 1.0f;
  /// Pitch of every node's source.
  float pitch = 1.0f;
  /// The mixer's own curve over the position, for its owner to read (the engine sound reads its
  /// volume from it); it does not reshape the position.
  engine::AnimationCurve curve;
  std::vector<SoundMixerGroupNode> groupNode;
  /// The last position it was set to.
  float percent = 0.0f;

  /// Drops nodes without a component and makes every node's mixer this one (at creation).
  void Init();
  /// Sets the mixer to position `_percent`: each node to its place in the group.
  void Lerp(float _percent);
  /// Nodes in the group.
  int Length() const { return static_cast<int>(groupNode.size()); }
  /// Node `index`, or nullptr.
  SoundMixerNode* Node(int index) const;
  /// The first node's source's mute flag (false without one).
  bool Mute() const;
  /// Every node's source muted or not.
  void SetMute(bool mute);
  /// Plays every node's source (and cancels a fading stop still under way).
  void Play();
  /// `_time` > 0: every source fades to silence over `_time` seconds and stops kStopDelay seconds
  /// of game time after that; otherwise they stop at once.
  void Stop(float _time = 0.0f);

  void Fields(engine::Fields& f);
  void Awake() override;

 private:
  void StopNow();
  void CancelFade();
  engine::Routine StopAfter(double ms);
  engine::RoutineHandle pendingStop_;
};

}  // namespace RaceGame::Audio
