/*
 * Turns one position value into volume and pitch for a group of audio sources, and starts, fades
 * and stops them together. SoundMixer::Lerp converts the position to a place for each node, and
 * SoundMixerNode::Lerp applies it to the source, reading volume and pitch back through the mixer
 * reference that Init stores. A change to the mixer's volume or pitch therefore reaches the
 * sources at the next Lerp. Play and Stop first drop a pending delayed stop and the running fades.
 */
#include "game/audio/sound_mixer.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/mathf.h"
#include "engine/scene/fields.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_manager.h"

namespace RaceGame::Audio {

// ---- SoundMixerNode --------------------------------------------------------------------------------

void SoundMixerNode::Fields(engine::Fields& f) {
  f.Field("mixer", mixer);
  f.Field("player", player);
  f.Field("baseVolume", baseVolume);
  f.Field("blend", blend);
  f.Field("curve", curve);
}

void SoundMixerNode::Awake() {
  if (!player) player = GetComponent<engine::AudioSource>();
}

void SoundMixerNode::Lerp(float _percent) {
  // The place is recorded before the checks, so it is kept even when there is no source.
  percent = _percent;
  engine::AudioSource* source = player.Get();
  if (source == nullptr) return;
  const SoundMixer* m = mixer.Get();
  const float mixVolume = m != nullptr ? m->volume : 1.0f;
  // With baseVolume 0.8, blend 0.5, mixer volume 0.5 and a curve value of 1 the source gets 0.2.
  // Without a mixer that factor is 1 and the pitch stays as it was.
  source->SetVolume(baseVolume * blend * mixVolume * curve.Evaluate(_percent));
  if (m != nullptr) source->SetPitch(m->pitch);
}

// ---- SoundMixer ------------------------------------------------------------------------------------

void SoundMixerGroupNode::Fields(engine::Fields& f) {
  f.Field("minInGroup", minInGroup);
  f.Field("maxInGroup", maxInGroup);
  f.Field("curve", curve);
  f.Field("lerp", lerp);
}

void SoundMixer::Fields(engine::Fields& f) {
  f.Field("volume", volume);
  f.Field("pitch", pitch);
  f.Field("curve", curve);
  f.List("groupNode", groupNode);
}

void SoundMixer::Awake() {
  Init();
}

void SoundMixer::Init() {
  // Empty entries must go first, because the loop below dereferences lerp without a check.
  groupNode.erase(std::remove_if(groupNode.begin(), groupNode.end(),
                                 [](const SoundMixerGroupNode& n) { return !n.lerp; }),
                  groupNode.end());
  percent = 0.0f;
  for (SoundMixerGroupNode& n : groupNode) n.lerp->mixer = this;
}

void SoundMixer::Lerp(float _percent) {
  percent = _percent;
  for (const SoundMixerGroupNode& n : groupNode) {
    SoundMixerNode* node = n.lerp.Get();
    if (node == nullptr) continue;
    // For a node spanning 0.2 to 0.6, position 0.3 gives (0.3 - 0.2) / (0.6 - 0.2) = 0.25, which
    // the entry's curve then reshapes.
    node->Lerp(n.curve.Evaluate(engine::Mathf::InverseLerp(n.minInGroup, n.maxInGroup, _percent)));
  }
}

SoundMixerNode* SoundMixer::Node(int index) const {
  if (index < 0 || index >= Length()) return nullptr;
  return groupNode[static_cast<std::size_t>(index)].lerp.Get();
}

bool SoundMixer::Mute() const {
  const SoundMixerNode* first = Node(0);
  const engine::AudioSource* source = first != nullptr ? first->player.Get() : nullptr;
  return source != nullptr && source->mute();
}

void SoundMixer::SetMute(bool mute) {
  for (const SoundMixerGroupNode& n : groupNode)
    if (SoundMixerNode* node = n.lerp.Get())
      if (engine::AudioSource* source = node->player.Get()) source->SetMute(mute);
}

void SoundMixer::Play() {
  // A fading stop from before would otherwise silence the new start.
  if (pendingStop_) StopRoutine(pendingStop_);
  pendingStop_ = {};
  CancelFade();
  for (const SoundMixerGroupNode& n : groupNode)
    if (SoundMixerNode* node = n.lerp.Get())
      if (engine::AudioSource* source = node->player.Get()) source->Play();
}

void SoundMixer::Stop(float _time) {
  if (pendingStop_) StopRoutine(pendingStop_);
  pendingStop_ = {};
  CancelFade();
  // The negated test sends NaN to the immediate stop along with zero and negative times.
  if (!(_time > 0.0f)) {
    StopNow();
    return;
  }
  for (const SoundMixerGroupNode& n : groupNode) {
    SoundMixerNode* node = n.lerp.Get();
    engine::AudioSource* source = node != nullptr ? node->player.Get() : nullptr;
    if (source == nullptr) continue;
    // The source is also the tween's target, the same pointer CancelFade passes to Kill.
    engine::Tween::To(
        source, [source] { return source->volume(); }, [source](float v) { source->SetVolume(v); }, 0.0f,
        _time)
        .SetEase(engine::Ease::Linear);
  }
  // A fade of 0.5 seconds waits (0.5 + 0.35) * 1000 = 850 ms before the sources stop.
  pendingStop_ = StartRoutine(StopAfter((static_cast<double>(_time) + kStopDelay) * 1000.0));
}

engine::Routine SoundMixer::StopAfter(double ms) {
  co_await engine::WaitMs(ms);
  // Cleared once the wait is over, so a later Play or Stop does not take this routine for one
  // still pending.
  pendingStop_ = {};
  StopNow();
}

void SoundMixer::StopNow() {
  for (const SoundMixerGroupNode& n : groupNode)
    if (SoundMixerNode* node = n.lerp.Get())
      if (engine::AudioSource* source = node->player.Get()) source->Stop();
}

void SoundMixer::CancelFade() {
  engine::TweenManager* tweens = engine::TweenManager::Current();
  if (tweens == nullptr) return;
  for (const SoundMixerGroupNode& n : groupNode)
    if (SoundMixerNode* node = n.lerp.Get())
      if (engine::AudioSource* source = node->player.Get()) tweens->Kill(source);
}

}  // namespace RaceGame::Audio
