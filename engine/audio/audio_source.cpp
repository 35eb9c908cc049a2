/*
 * Plays one main voice and overlapping one-shots through the audio system's backend. Settings live
 * here and are pushed to the main voice when a setter changes them; a running one-shot keeps those
 * it started with. OnEnable relies on Awake having found the clip, and disabling stops the main
 * voice and the shots alike. A voice_ of 0 means there is no main voice.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_system.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace engine {

AudioSource::~AudioSource() {
  // Goes by the stored runtime_ instead of Backend(), which may ask the game object for it.
  if (AudioSystem* s = AudioSystem::For(runtime_)) {
    s->backend().Stop(voice_);
    for (AudioVoiceId v : shots_) s->backend().Stop(v);
  }
}

AudioBackend* AudioSource::Backend() const {
  // Before Awake has stored the runtime, it is taken from the game object.
  AudioSystem* s = AudioSystem::For(runtime_ != nullptr ? runtime_ : &gameObject().runtime());
  return s != nullptr ? &s->backend() : nullptr;
}

AudioVoiceSettings AudioSource::Settings(float volumeScale) const {
  return {volume_ * volumeScale, pitch_, mute_, loop_};
}

void AudioSource::Push() {
  // With no voice there is nothing to update; the next Play reads the new settings.
  if (voice_ == 0) return;
  if (AudioBackend* b = Backend()) b->Set(voice_, Settings());
}

void AudioSource::Awake() {
  runtime_ = &gameObject().runtime();
  shots_.reserve(8);
  // Fields binds these members directly, past the setters, so the limits are applied here too: a
  // volume of 1.5 becomes 1, and so does NaN.
  volume_ = std::isfinite(volume_) ? std::clamp(volume_, 0.0f, 1.0f) : 1.0f;
  pitch_ = std::isfinite(pitch_) ? std::clamp(pitch_, 0.0f, 3.0f) : 1.0f;
  // A clip that is already set wins over the path.
  if (clip_ || clipPath.empty()) return;
  if (AudioSystem* s = AudioSystem::For(runtime_)) {
    clip_ = s->FindClip(clipPath.path);
    if (!clip_)
      Log::Error("AudioSource on " + gameObject().name() + ": field clip: no audio clip at \"" +
                 clipPath.path + "\"");
  }
}

void AudioSource::OnEnable() {
  if (playOnAwake && clip_) Play();
}

void AudioSource::OnDisable() {
  Stop();
}

void AudioSource::SetClip(AudioClipPtr clip) {
  if (clip == clip_) return;
  // Ends the one-shots as well. The new clip waits for a call to Play.
  Stop();
  clip_ = std::move(clip);
}

void AudioSource::SetVolume(float v) {
  // A value that is not finite is ignored and the old one stays.
  if (!std::isfinite(v)) return;
  volume_ = std::clamp(v, 0.0f, 1.0f);
  Push();
}

void AudioSource::SetPitch(float p) {
  if (!std::isfinite(p)) return;
  pitch_ = std::clamp(p, 0.0f, 3.0f);
  Push();
}

void AudioSource::SetMute(bool m) {
  mute_ = m;
  Push();
}

void AudioSource::SetLoop(bool l) {
  loop_ = l;
  Push();
}

void AudioSource::Play() {
  if (!isActiveAndEnabled()) {
    Log::Warning("AudioSource on " + gameObject().name() + ": cannot play while disabled");
    return;
  }
  if (!clip_) return;
  AudioBackend* b = Backend();
  if (b == nullptr) return;
  // Play restarts from the beginning. The old voice is stopped first because its id is about to be
  // overwritten; one-shots play on.
  b->Stop(voice_);
  paused_ = false;
  voice_ = b->Start(clip_, Settings(), 0.0);
}

void AudioSource::Stop() {
  paused_ = false;
  AudioBackend* b = Backend();
  if (b != nullptr) {
    b->Stop(voice_);
    for (AudioVoiceId v : shots_) b->Stop(v);
  }
  // Cleared even without a backend, so no old ids remain.
  voice_ = 0;
  shots_.clear();
}

void AudioSource::Pause() {
  // Pausing touches the main voice only; one-shots run on.
  if (voice_ == 0) return;
  paused_ = true;
  if (AudioBackend* b = Backend()) b->Pause(voice_, true);
}

void AudioSource::UnPause() {
  if (!paused_) return;
  paused_ = false;
  if (AudioBackend* b = Backend()) b->Pause(voice_, false);
}

void AudioSource::PlayOneShot(const AudioClipPtr& clip, float volumeScale) {
  if (!clip || !isActiveAndEnabled()) return;
  AudioBackend* b = Backend();
  if (b == nullptr) return;
  // Forget finished shots first, so the list stays small.
  shots_.erase(std::remove_if(shots_.begin(), shots_.end(), [b](AudioVoiceId v) { return !b->IsPlaying(v); }),
               shots_.end());
  AudioVoiceSettings s = Settings(std::isfinite(volumeScale) ? std::max(0.0f, volumeScale) : 1.0f);
  // A looping shot would not end by itself, and so would not be dropped from the list above.
  s.loop = false;
  const AudioVoiceId v = b->Start(clip, s, 0.0);
  // A shot that could not start is neither kept nor counted.
  if (v != 0) {
    shots_.push_back(v);
    ++oneShots_;
  }
}

bool AudioSource::isPlaying() const {
  if (voice_ == 0) return false;
  const AudioBackend* b = Backend();
  return b != nullptr && b->IsPlaying(voice_);
}

float AudioSource::time() const {
  const AudioBackend* b = Backend();
  return b != nullptr ? static_cast<float>(b->Position(voice_)) : 0.0f;
}

void AudioSource::SetTime(float seconds) {
  if (AudioBackend* b = Backend()) b->SetPosition(voice_, seconds);
}

void AudioSource::Fields(engine::Fields& f) {
  f.Field("clip", clipPath);
  f.Field("volume", volume_);
  f.Field("pitch", pitch_);
  f.Field("mute", mute_);
  f.Field("loop", loop_);
  f.Field("playOnAwake", playOnAwake);
  f.Field("outputGroup", outputGroup);
}

}  // namespace engine
