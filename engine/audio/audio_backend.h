#pragma once
// AudioBackend: what plays sound. The engine speaks to it in voices: one playing clip each, with
// its volume, pitch, mute and loop. SilentAudioBackend (headless, tests) plays nothing but keeps
// every voice's play position exactly; the windowed game plugs in one built on SDL_mixer.
#include <cstdint>

#include "engine/audio/audio_clip.h"

namespace engine {

/// A voice: 0 is "none". Ids of finished voices are never handed out again by the same backend
/// while a caller could still hold them (generation in the high bits).
using AudioVoiceId = std::uint32_t;

struct AudioVoiceSettings {
  float volume = 1.0f;  ///< 0..1
  float pitch = 1.0f;   ///< playback speed factor, >= 0
  bool mute = false;
  bool loop = false;
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  /// Plays `clip` from `position` seconds; returns the voice, or 0 when it cannot play.
  virtual AudioVoiceId Start(const AudioClipPtr& clip, const AudioVoiceSettings& settings,
                             double position) = 0;
  virtual void Set(AudioVoiceId voice, const AudioVoiceSettings& settings) = 0;
  virtual void Pause(AudioVoiceId voice, bool paused) = 0;
  virtual void Stop(AudioVoiceId voice) = 0;
  /// Started, not stopped, not at its end (paused voices still play).
  virtual bool IsPlaying(AudioVoiceId voice) const = 0;
  /// Seconds into the clip; 0 for a voice that is not playing.
  virtual double Position(AudioVoiceId voice) const = 0;
  virtual void SetPosition(AudioVoiceId voice, double seconds) = 0;
  /// Listener: overall volume and a pause of every voice.
  virtual void SetListener(float volume, bool paused) = 0;
  /// Moves every voice on by `seconds` of real time (called once per frame).
  virtual void Advance(double seconds) = 0;
};

}  // namespace engine
