#pragma once
// SilentAudioBackend: plays nothing, keeps time. Each playing voice's position moves by the frame's
// real time times its pitch (standing still while paused, muted or not); a looping voice wraps at
// its clip's length, any other voice ends there (and reads as not playing, position 0).
#include <cstddef>
#include <vector>

#include "engine/audio/audio_backend.h"

namespace engine {

class SilentAudioBackend final : public AudioBackend {
 public:
  explicit SilentAudioBackend(std::size_t voiceCapacity = 64);

  AudioVoiceId Start(const AudioClipPtr& clip, const AudioVoiceSettings& settings, double position) override;
  void Set(AudioVoiceId voice, const AudioVoiceSettings& settings) override;
  void Pause(AudioVoiceId voice, bool paused) override;
  void Stop(AudioVoiceId voice) override;
  bool IsPlaying(AudioVoiceId voice) const override;
  double Position(AudioVoiceId voice) const override;
  void SetPosition(AudioVoiceId voice, double seconds) override;
  void SetListener(float volume, bool paused) override;
  void Advance(double seconds) override;

  // What a test may read.
  /// Voices started so far.
  int startCount() const { return starts_; }
  /// Voices playing now.
  int playingCount() const;
  /// The settings a voice plays with; nullptr if it is not playing.
  const AudioVoiceSettings* SettingsOf(AudioVoiceId voice) const;
  /// The clip a voice plays; nullptr if it is not playing.
  const AudioClip* ClipOf(AudioVoiceId voice) const;
  /// Would be heard: playing, not paused, not muted, volume and listener volume above 0.
  bool IsAudible(AudioVoiceId voice) const;
  float listenerVolume() const { return listenerVolume_; }

 private:
  struct Voice {
    AudioClipPtr clip;
    AudioVoiceSettings settings;
    double position = 0.0;
    std::uint32_t generation = 0;
    bool playing = false;
    bool paused = false;
  };
  Voice* Find(AudioVoiceId id);
  const Voice* Find(AudioVoiceId id) const;

  std::vector<Voice> voices_;
  int starts_ = 0;
  float listenerVolume_ = 1.0f;
  bool listenerPaused_ = false;
};

}  // namespace engine
