#pragma once
// AudioSystem: the sound of one runtime. Owns the backend (silent unless given another), the
// clips known by resource path, and the listener (overall volume and pause). At the start of each
// frame it moves the backend on by the frame's unscaled time: sound is not slowed by the time
// scale. Make one per runtime, after the runtime and destroyed before it:
//   engine::AudioSystem audio(runtime);
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/core/runtime.h"

namespace engine {

class AudioSystem final : public RuntimeSystem {
 public:
  /// `backend` nullptr: a SilentAudioBackend.
  explicit AudioSystem(Runtime& runtime, std::unique_ptr<AudioBackend> backend = nullptr);
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  /// The system of the current runtime (the newest live one when none matches); nullptr if none.
  static AudioSystem* Current();
  /// The system of `runtime` (compared, never read), or nullptr.
  static AudioSystem* For(const Runtime* runtime);

  AudioBackend& backend() { return *backend_; }

  /// Makes a clip known under its path (a later one with the same path replaces it).
  void RegisterClip(AudioClipPtr clip);
  /// The clip registered under `path`, or nullptr.
  AudioClipPtr FindClip(std::string_view path) const;

  float listenerVolume() const { return listenerVolume_; }
  /// 0..1.
  void SetListenerVolume(float volume);
  bool listenerPaused() const { return listenerPaused_; }
  void SetListenerPaused(bool paused);

  void BeginFrame() override;

 private:
  Runtime* runtime_;
  std::unique_ptr<AudioBackend> backend_;
  std::vector<AudioClipPtr> clips_;
  float listenerVolume_ = 1.0f;
  bool listenerPaused_ = false;
};

}  // namespace engine
