/*
 * Each AudioSystem enters itself in one process-wide list while it lives, and the static look-ups
 * search that list by runtime. The constructor also joins the runtime's own systems, and
 * BeginFrame moves the backend on. Listener volume and pause are kept here and handed to the
 * backend together whenever either is set.
 */
#include "engine/audio/audio_system.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/silent_audio_backend.h"

namespace engine {

namespace {
std::vector<AudioSystem*>& Systems() {
  static std::vector<AudioSystem*> systems;
  return systems;
}
}  // namespace

AudioSystem::AudioSystem(Runtime& runtime, std::unique_ptr<AudioBackend> backend)
    : runtime_(&runtime), backend_(std::move(backend)) {
  if (!backend_) backend_ = std::make_unique<SilentAudioBackend>();
  runtime.AddSystem(this);
  Systems().push_back(this);
}

AudioSystem::~AudioSystem() {
  runtime_->RemoveSystem(this);
  auto& s = Systems();
  s.erase(std::remove(s.begin(), s.end(), this), s.end());
}

AudioSystem* AudioSystem::Current() {
  auto& s = Systems();
  if (s.empty()) return nullptr;
  if (AudioSystem* a = For(Runtime::Current())) return a;
  return s.back();
}

AudioSystem* AudioSystem::For(const Runtime* runtime) {
  auto& s = Systems();
  // Searched from the newest, so of two systems on one runtime the later one is found.
  for (auto it = s.rbegin(); it != s.rend(); ++it)
    if ((*it)->runtime_ == runtime) return *it;
  return nullptr;
}

void AudioSystem::RegisterClip(AudioClipPtr clip) {
  if (!clip) return;
  for (AudioClipPtr& c : clips_) {
    // The new clip takes the old one's place in the list, so a path occurs at most once and
    // FindClip can stop at its first match.
    if (c->path == clip->path) {
      c = std::move(clip);
      return;
    }
  }
  clips_.push_back(std::move(clip));
}

AudioClipPtr AudioSystem::FindClip(std::string_view path) const {
  for (const AudioClipPtr& c : clips_)
    if (c->path == path) return c;
  return nullptr;
}

void AudioSystem::SetListenerVolume(float volume) {
  // NaN and the infinities keep the volume as it was; 1.5 becomes 1.
  listenerVolume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : listenerVolume_;
  backend_->SetListener(listenerVolume_, listenerPaused_);
}

void AudioSystem::SetListenerPaused(bool paused) {
  listenerPaused_ = paused;
  backend_->SetListener(listenerVolume_, listenerPaused_);
}

void AudioSystem::BeginFrame() {
  backend_->Advance(runtime_->time().unscaledDeltaTime);
}

}  // namespace engine
