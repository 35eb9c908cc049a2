#pragma once
// Animator controllers: the assets an Animator plays. An AnimatorController holds the parameters
// (with defaults), the states (each playing one clip at a speed, optionally moving on to a next
// state when a non-looping clip ends) and trigger transitions. An AnimatorOverrideController plays
// another controller's states with some of its clips replaced by name.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animation_clip.h"
#include "engine/scene/fields.h"

namespace engine {

enum class AnimatorParameterType : int { Float = 0, Int = 1, Bool = 2, Trigger = 3 };

template <>
struct EnumInfo<AnimatorParameterType> {
  static EnumNames Names();
};

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Float;
  float defaultFloat = 0.0f;  ///< Float (and Int, Bool as 0 / 1) start value
};

struct AnimatorState {
  std::string name;
  std::string clip;    ///< name of the clip the state plays ("" for none)
  float speed = 1.0f;  ///< multiplies the animator's speed
  std::string next;    ///< state to enter when a non-looping clip ends ("" to hold)
};

/// Moves from `from` ("" = any state) to `to` when `trigger` is set; consumes the trigger.
struct AnimatorTransition {
  std::string from;
  std::string to;
  std::string trigger;
};

/// What an Animator reads: states, parameters, transitions and clips by name.
class RuntimeAnimatorController {
 public:
  virtual ~RuntimeAnimatorController() = default;
  virtual const std::string& name() const = 0;
  virtual const std::vector<AnimatorParameter>& parameters() const = 0;
  virtual const std::vector<AnimatorState>& states() const = 0;
  virtual const std::vector<AnimatorTransition>& transitions() const = 0;
  /// The state entered first.
  virtual const std::string& defaultState() const = 0;
  /// The clip played under `clipName` (an override's replacement if any); nullptr if none.
  virtual const AnimationClip* FindClip(std::string_view clipName) const = 0;
  /// Moves on whenever the controller (or a controller it reads) changes: what FindState and
  /// FindClip return may be kept until then.
  virtual std::uint64_t revision() const = 0;

  const AnimatorState* FindState(std::string_view stateName) const;
};

class AnimatorController final : public RuntimeAnimatorController {
 public:
  explicit AnimatorController(std::string name = "") : name_(std::move(name)) {}

  AnimatorController& AddParameter(std::string name, AnimatorParameterType type, float defaultValue = 0.0f);
  /// The first state added is the default one unless SetDefaultState says otherwise.
  AnimatorController& AddState(AnimatorState state);
  AnimatorController& AddTransition(AnimatorTransition transition);
  AnimatorController& AddClip(AnimationClipPtr clip);
  AnimatorController& SetDefaultState(std::string stateName);
  /// The controller's own clips, in the order added.
  const std::vector<AnimationClipPtr>& clips() const { return clips_; }

  const std::string& name() const override { return name_; }
  const std::vector<AnimatorParameter>& parameters() const override { return parameters_; }
  const std::vector<AnimatorState>& states() const override { return states_; }
  const std::vector<AnimatorTransition>& transitions() const override { return transitions_; }
  const std::string& defaultState() const override { return defaultState_; }
  const AnimationClip* FindClip(std::string_view clipName) const override;
  std::uint64_t revision() const override { return revision_; }

 private:
  std::string name_;
  std::vector<AnimatorParameter> parameters_;
  std::vector<AnimatorState> states_;
  std::vector<AnimatorTransition> transitions_;
  std::vector<AnimationClipPtr> clips_;
  std::string defaultState_;
  std::uint64_t revision_ = 0;
};

/// Another controller with some clips replaced: everything else is the base's.
class AnimatorOverrideController final : public RuntimeAnimatorController {
 public:
  explicit AnimatorOverrideController(std::shared_ptr<const RuntimeAnimatorController> base);

  /// Plays `clip` wherever the base plays the clip named `originalName` (nullptr: back to the
  /// base's own). Returns false, changing nothing, when the base has no clip of that name.
  bool SetOverride(std::string_view originalName, AnimationClipPtr clip);
  /// The replacement for `originalName`, or nullptr.
  const AnimationClip* GetOverride(std::string_view originalName) const;
  int overridesCount() const { return static_cast<int>(overrides_.size()); }
  const std::shared_ptr<const RuntimeAnimatorController>& runtimeAnimatorController() const { return base_; }

  const std::string& name() const override { return base_->name(); }
  const std::vector<AnimatorParameter>& parameters() const override { return base_->parameters(); }
  const std::vector<AnimatorState>& states() const override { return base_->states(); }
  const std::vector<AnimatorTransition>& transitions() const override { return base_->transitions(); }
  const std::string& defaultState() const override { return base_->defaultState(); }
  const AnimationClip* FindClip(std::string_view clipName) const override;
  // Both only ever grow, so their sum moves on whenever either does.
  std::uint64_t revision() const override { return revision_ + base_->revision(); }

 private:
  struct Override {
    std::string original;
    AnimationClipPtr clip;
  };
  std::shared_ptr<const RuntimeAnimatorController> base_;
  std::vector<Override> overrides_;
  std::uint64_t revision_ = 0;
};

}  // namespace engine
