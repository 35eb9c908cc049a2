/*
 * Simulates playback by moving a position for each voice. Voices live in slots that are reused
 * once they stop, and an id carries its slot's generation, so an id kept from an earlier sound
 * does not reach the sound that took over the slot. Methods that take an id go through Find, and
 * do nothing or return false, 0 or nullptr when it finds no playing voice.
 */
#include "engine/audio/silent_audio_backend.h"

#include <cmath>

namespace engine {

namespace {
// Voice ids: slot in the low 16 bits, the slot's generation above.
constexpr std::uint32_t kSlotBits = 16;
constexpr std::uint32_t kSlotMask = (1u << kSlotBits) - 1u;
}  // namespace

SilentAudioBackend::SilentAudioBackend(std::size_t voiceCapacity) {
  voices_.reserve(voiceCapacity);
}

SilentAudioBackend::Voice* SilentAudioBackend::Find(AudioVoiceId id) {
  if (id == 0) return nullptr;
  // The low bits hold slot + 1: id 0x00020003 is slot 2, generation 2. Low bits of 0 wrap round to
  // a huge slot, which the size check turns away.
  const std::uint32_t slot = (id & kSlotMask) - 1u;
  if (slot >= voices_.size()) return nullptr;
  Voice& v = voices_[slot];
  // The generation changes only when the slot is started again, so a stopped voice's id still
  // matches it; the playing flag is what rules that id out.
  return v.playing && v.generation == (id >> kSlotBits) ? &v : nullptr;
}

const SilentAudioBackend::Voice* SilentAudioBackend::Find(AudioVoiceId id) const {
  return const_cast<SilentAudioBackend*>(this)->Find(id);
}

AudioVoiceId SilentAudioBackend::Start(const AudioClipPtr& clip, const AudioVoiceSettings& settings,
                                       double position) {
  if (!clip) return 0;
  std::size_t slot = voices_.size();
  for (std::size_t i = 0; i < voices_.size(); ++i) {
    if (!voices_[i].playing) {
      slot = i;
      break;
    }
  }
  if (slot == voices_.size()) {
    // slot + 1 has to fit in the low 16 bits, so 65535 slots is the limit. With all of them
    // playing, Start returns 0.
    if (slot >= kSlotMask) return 0;
    // Growing may move the voices, so a pointer from Find or SettingsOf must not be kept across a
    // Start.
    voices_.emplace_back();
  }
  Voice& v = voices_[slot];
  v.clip = clip;
  v.settings = settings;
  // A negative or NaN position becomes 0. One past the clip's end is kept as it is, and the next
  // Advance that reaches the voice wraps or ends it.
  v.position = position > 0.0 ? position : 0.0;
  // Counts within 16 bits and skips 0, so 65535 is followed by 1.
  v.generation = (v.generation + 1) & 0xFFFFu;
  if (v.generation == 0) v.generation = 1;
  v.playing = true;
  v.paused = false;
  ++starts_;
  return (v.generation << kSlotBits) | static_cast<std::uint32_t>(slot + 1);
}

void SilentAudioBackend::Set(AudioVoiceId voice, const AudioVoiceSettings& settings) {
  if (Voice* v = Find(voice)) v->settings = settings;
}

void SilentAudioBackend::Pause(AudioVoiceId voice, bool paused) {
  if (Voice* v = Find(voice)) v->paused = paused;
}

void SilentAudioBackend::Stop(AudioVoiceId voice) {
  if (Voice* v = Find(voice)) {
    v->playing = false;
    v->clip.reset();
  }
}

bool SilentAudioBackend::IsPlaying(AudioVoiceId voice) const {
  return Find(voice) != nullptr;
}

double SilentAudioBackend::Position(AudioVoiceId voice) const {
  const Voice* v = Find(voice);
  return v != nullptr ? v->position : 0.0;
}

void SilentAudioBackend::SetPosition(AudioVoiceId voice, double seconds) {
  if (Voice* v = Find(voice)) {
    // The clip is there whenever Find succeeds: Start refuses a null clip, and a clip is dropped
    // only together with the playing flag.
    const double len = v->clip->length;
    v->position = std::isfinite(seconds) ? std::fmax(0.0, std::fmin(seconds, len)) : 0.0;
  }
}

void SilentAudioBackend::SetListener(float volume, bool paused) {
  listenerVolume_ = volume;
  listenerPaused_ = paused;
}

void SilentAudioBackend::Advance(double seconds) {
  // Written as a negation so that NaN is turned away too, before it can reach the positions.
  if (listenerPaused_ || !(seconds > 0.0)) return;
  for (Voice& v : voices_) {
    if (!v.playing || v.paused) continue;
    const double len = v.clip->length;
    v.position += seconds * v.settings.pitch;
    if (v.position < len) continue;
    if (v.settings.loop && len <= 0.0) {
      v.position = 0.0;  // a looping clip of no length plays on, silently
    } else if (v.settings.loop) {
      // Keeps the overshoot: a 2 s loop at 1.9 s, moved on by 0.3 s at pitch 1, continues from 0.2
      // s.
      v.position = std::fmod(v.position, len);
    } else {
      v.playing = false;  // reached its end
      v.position = 0.0;
      v.clip.reset();
    }
  }
}

int SilentAudioBackend::playingCount() const {
  int n = 0;
  for (const Voice& v : voices_)
    if (v.playing) ++n;
  return n;
}

const AudioVoiceSettings* SilentAudioBackend::SettingsOf(AudioVoiceId voice) const {
  const Voice* v = Find(voice);
  return v != nullptr ? &v->settings : nullptr;
}

const AudioClip* SilentAudioBackend::ClipOf(AudioVoiceId voice) const {
  const Voice* v = Find(voice);
  return v != nullptr ? v->clip.get() : nullptr;
}

bool SilentAudioBackend::IsAudible(AudioVoiceId voice) const {
  const Voice* v = Find(voice);
  return v != nullptr && !v->paused && !listenerPaused_ && !v->settings.mute && v->settings.volume > 0.0f &&
         listenerVolume_ > 0.0f;
}

}  // namespace engine
