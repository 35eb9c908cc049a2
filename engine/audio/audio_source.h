#pragma once
// AudioSource: plays clips on its object through the runtime's AudioSystem. Headless its state is
// exact: isPlaying() and time() follow the silent backend (position moves by real frame time times
// pitch; a non-looping clip stops at its length). With playOnAwake it plays its clip whenever it
// is enabled; disabling it stops it. Without an AudioSystem nothing plays.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/core/component.h"
#include "engine/scene/fields.h"

namespace engine {

class Runtime;

class AudioSource final : public Component {
 public:
  AudioSource() = default;
  ~AudioSource() override;

  // Serialised values.
  /// The clip a scene names; looked up in the AudioSystem's clips at Awake.
  ResourcePath clipPath;
  bool playOnAwake = true;
  /// Name of the mixer group the sound goes through ("" for the master).
  std::string outputGroup;

  const AudioClipPtr& clip() const { return clip_; }
  /// Changing the clip stops what is playing.
  void SetClip(AudioClipPtr clip);
  float volume() const { return volume_; }
  /// 0..1.
  void SetVolume(float v);
  float pitch() const { return pitch_; }
  /// 0..3 (0 holds the position).
  void SetPitch(float p);
  bool mute() const { return mute_; }
  void SetMute(bool m);
  bool loop() const { return loop_; }
  void SetLoop(bool l);

  /// Plays the clip from its start (restarting it when playing). Refused, with a warning, while
  /// the source is disabled or its object inactive; does nothing without a clip.
  void Play();
  /// Stops the clip and the one-shots.
  void Stop();
  void Pause();
  void UnPause();
  /// Plays `clip` once over whatever plays, at volume x volumeScale, without changing clip().
  void PlayOneShot(const AudioClipPtr& clip, float volumeScale = 1.0f);

  /// The clip is playing (paused counts as playing, as the position is kept).
  bool isPlaying() const;
  bool isPaused() const { return paused_; }
  /// Seconds into the clip.
  float time() const;
  void SetTime(float seconds);
  /// The backend voice of the clip (0 when not playing); for tests and the mixer.
  AudioVoiceId voice() const { return voice_; }
  /// One-shots started so far.
  int oneShotCount() const { return oneShots_; }

  void Fields(engine::Fields& f);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  AudioBackend* Backend() const;
  AudioVoiceSettings Settings(float volumeScale = 1.0f) const;
  void Push();

  AudioClipPtr clip_;
  const Runtime* runtime_ = nullptr;  // compared only: the source may outlive its audio system
  float volume_ = 1.0f;
  float pitch_ = 1.0f;
  bool mute_ = false;
  bool loop_ = false;
  bool paused_ = false;
  AudioVoiceId voice_ = 0;
  std::vector<AudioVoiceId> shots_;
  int oneShots_ = 0;
};

}  // namespace engine
