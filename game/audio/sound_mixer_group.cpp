/*
 * Shares loudness between two mixer nodes, and switches between whole mixers by muting. SetBlend
 * only stores the shares in the nodes; they become audible when the nodes' own Lerp next runs.
 * UpdateData moves the selected mixer alone, so a newly selected one keeps its earlier volumes
 * until the next update.
 */
#include "game/audio/sound_mixer_group.h"

#include "engine/scene/fields.h"

namespace RaceGame::Audio {

void SoundMixerBlend::Fields(engine::Fields& f) {
  f.Field("left", left);
  f.Field("right", right);
  f.Field("_blend", _blend);
}

void SoundMixerBlend::SetBlend(float v) {
  _blend = v;
  // A blend of 0.25 gives the left node 0.75 and the right node 0.25.
  if (SoundMixerNode* l = left.Get()) l->blend = 1.0f - v;
  if (SoundMixerNode* r = right.Get()) r->blend = v;
}

void SoundMixerGroup::Fields(engine::Fields& f) {
  f.Field("SelectId", SelectId);
  f.List("mixers", mixers);
}

SoundMixer* SoundMixerGroup::At(int index) const {
  if (index < 0 || index >= static_cast<int>(mixers.size())) return nullptr;
  return mixers[static_cast<std::size_t>(index)].Get();
}

void SoundMixerGroup::Start() {
  SetMute(true);
  Select(0);
}

void SoundMixerGroup::Select(int _id) {
  SoundMixer* next = At(_id);
  if (next == nullptr) return;
  // Muting comes before unmuting, so selecting the current mixer again leaves it audible.
  if (SoundMixer* current = At(SelectId)) current->SetMute(true);
  SelectId = _id;
  next->SetMute(false);
}

void SoundMixerGroup::UpdateData(float _p) {
  if (SoundMixer* m = At(SelectId)) m->Lerp(_p);
}

bool SoundMixerGroup::Mute() const {
  const SoundMixer* first = At(0);
  return first != nullptr && first->Mute();
}

void SoundMixerGroup::SetMute(bool mute) {
  for (const engine::Ref<SoundMixer>& m : mixers)
    if (m) m->SetMute(mute);
}

void SoundMixerGroup::Play() {
  for (const engine::Ref<SoundMixer>& m : mixers)
    if (m) m->Play();
}

void SoundMixerGroup::Stop(float _time) {
  for (const engine::Ref<SoundMixer>& m : mixers)
    if (m) m->Stop(_time);
}

}  // namespace RaceGame::Audio
