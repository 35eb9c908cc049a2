/*
 * Builds the name-keyed data an Animator plays and answers its lookups. Lookups scan in the order
 * added and return the first match, so a later state or clip of the same name stays hidden. A
 * state pointer points into a vector that AddState can reallocate; the builder calls raise the
 * revision so that a holder knows to look again. An override controller stores just its
 * replacements and passes other questions to its base.
 */
#include "engine/animation/animator_controller.h"

#include <algorithm>
#include <array>

namespace engine {

EnumNames EnumInfo<AnimatorParameterType>::Names() {
  static constexpr std::array<const char*, 4> names = {"Float", "Int", "Bool", "Trigger"};
  static constexpr std::array<int, 4> values = {0, 1, 2, 3};
  return {names.data(), values.data(), 4};
}

const AnimatorState* RuntimeAnimatorController::FindState(std::string_view stateName) const {
  for (const AnimatorState& s : states())
    if (s.name == stateName) return &s;
  return nullptr;
}

AnimatorController& AnimatorController::AddParameter(std::string name, AnimatorParameterType type,
                                                     float defaultValue) {
  parameters_.push_back({std::move(name), type, defaultValue});
  ++revision_;
  return *this;
}

AnimatorController& AnimatorController::AddState(AnimatorState state) {
  // Both checks are needed: a default chosen through SetDefaultState before the first state is
  // kept. The name is read before the move below, which may leave it empty.
  if (states_.empty() && defaultState_.empty()) defaultState_ = state.name;
  states_.push_back(std::move(state));
  ++revision_;
  return *this;
}

AnimatorController& AnimatorController::AddTransition(AnimatorTransition transition) {
  transitions_.push_back(std::move(transition));
  ++revision_;
  return *this;
}

AnimatorController& AnimatorController::AddClip(AnimationClipPtr clip) {
  // Null clips are dropped here, so FindClip can read each entry's name without a check.
  if (clip) clips_.push_back(std::move(clip));
  ++revision_;
  return *this;
}

AnimatorController& AnimatorController::SetDefaultState(std::string stateName) {
  defaultState_ = std::move(stateName);
  ++revision_;
  return *this;
}

const AnimationClip* AnimatorController::FindClip(std::string_view clipName) const {
  for (const AnimationClipPtr& c : clips_)
    if (c->name == clipName) return c.get();
  return nullptr;
}

AnimatorOverrideController::AnimatorOverrideController(std::shared_ptr<const RuntimeAnimatorController> base)
    : base_(std::move(base)) {
  // An empty controller stands in for a null base, so the forwarding calls need no check.
  if (!base_) base_ = std::make_shared<AnimatorController>();
}

bool AnimatorOverrideController::SetOverride(std::string_view originalName, AnimationClipPtr clip) {
  if (base_->FindClip(originalName) == nullptr) return false;
  ++revision_;
  for (auto it = overrides_.begin(); it != overrides_.end(); ++it) {
    if (it->original == originalName) {
      if (clip)
        it->clip = std::move(clip);
      else
        overrides_.erase(it);
      return true;
    }
  }
  // Reached when no replacement was stored, so there is at most one per name and none is null;
  // nullptr from GetOverride then means not replaced.
  if (clip) overrides_.push_back({std::string(originalName), std::move(clip)});
  return true;
}

const AnimationClip* AnimatorOverrideController::GetOverride(std::string_view originalName) const {
  for (const Override& o : overrides_)
    if (o.original == originalName) return o.clip.get();
  return nullptr;
}

const AnimationClip* AnimatorOverrideController::FindClip(std::string_view clipName) const {
  if (const AnimationClip* c = GetOverride(clipName)) return c;
  return base_->FindClip(clipName);
}

}  // namespace engine
