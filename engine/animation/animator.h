#pragma once
// Animator: plays a controller's states on its object. Headless it keeps everything a drawn
// animator would decide: parameter values, the current state and its play position, the clip
// playing there (an override controller's replacement included), and it fires the clip's events.
//
// Each frame, while enabled and with a controller, it advances by the frame time (unscaled with
// AnimatorUpdateMode::UnscaledTime) times `speed`; Advance(dt) does the same by hand, enabled or
// not. An advance first takes the first trigger transition whose trigger is set (consuming it),
// then moves the play position, firing the events passed, then enters the state's `next` state
// when a non-looping clip has ended. Events call the registered scene method of that name on
// every enabled component of the object that has one.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animator_controller.h"
#include "engine/core/component.h"
#include "engine/scene/fields.h"

namespace engine {

enum class AnimatorUpdateMode : int { Normal = 0, UnscaledTime = 1 };

template <>
struct EnumInfo<AnimatorUpdateMode> {
  static EnumNames Names();
};

class Animator final : public Component {
 public:
  using ControllerPtr = std::shared_ptr<const RuntimeAnimatorController>;
  /// Turns a scene's controller path into a controller (the resources layer installs one).
  using ControllerLoader = std::function<ControllerPtr(const std::string& path)>;

  Animator() = default;

  // Serialised values.
  float speed = 1.0f;
  AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
  /// The controller asset a scene names; loaded at Awake through the installed loader.
  ResourcePath controllerPath;

  /// Installs a controller: parameters take their defaults, the default state starts at 0.
  void SetController(ControllerPtr controller);
  const ControllerPtr& runtimeAnimatorController() const { return controller_; }
  static void SetControllerLoader(ControllerLoader loader);

  // Parameters. Names the controller does not declare (or of another type) are refused with a
  // warning, once per name.
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;
  void SetInteger(std::string_view name, int value);
  int GetInteger(std::string_view name) const;
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  /// Sets a trigger: it stays set until a transition consumes it or ResetTrigger.
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  /// Whether the trigger is set now.
  bool GetTrigger(std::string_view name) const;
  bool HasParameter(std::string_view name) const;
  /// A parameter's id for the by-id setters: -1 when the controller declares no parameter of that
  /// name and type. Ids hold until the controller changes (parametersVersion() moves on).
  int ParameterId(std::string_view name, AnimatorParameterType type) const;
  /// Moves on at every SetController: ids taken before are stale.
  std::uint64_t parametersVersion() const { return parametersVersion_; }
  /// SetFloat by an id from ParameterId of a Float; an id that names no Float is ignored.
  void SetFloat(int id, float value);

  /// Enters `stateName` at `normalizedTime` (0..1 of its clip); unknown names are refused with a
  /// warning.
  void Play(std::string_view stateName, float normalizedTime = 0.0f);
  /// Scene-callback forms of Play and SetTrigger.
  void PlayState(const std::string& stateName) { Play(stateName); }
  void SetTriggerByName(const std::string& name) { SetTrigger(name); }
  /// Advances by `deltaTime` seconds (times `speed`) now: the manual update.
  void Advance(float deltaTime);

  // State.
  const std::string& currentStateName() const { return state_; }
  bool IsInState(std::string_view stateName) const { return state_ == stateName; }
  /// The clip the current state plays now (after overrides); nullptr if none.
  const AnimationClip* currentClip() const;
  /// Seconds played in the current state.
  float stateTime() const { return static_cast<float>(stateTime_); }
  /// stateTime over the clip's length (grows past 1; 0 without a clip).
  float normalizedTime() const;
  /// Advances made (frames and manual calls).
  std::int64_t updateCount() const { return updates_; }

  void Fields(engine::Fields& f);

  void Awake() override;
  void Update() override;

 private:
  struct Param {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float value = 0.0f;  // Float; Int and Bool stored as numbers; Trigger 1 when set
  };
  Param* Find(std::string_view name, AnimatorParameterType type, const char* what);
  const Param* Find(std::string_view name, AnimatorParameterType type) const;
  void Warn(std::string_view name, const char* what);
  void Enter(std::string_view stateName, double time);
  void FireEvents(const AnimationClip& clip, double from, double to, bool inclusiveStart);
  void Fire(const AnimationEvent& e, const AnimationClip& clip);

  ControllerPtr controller_;
  std::vector<Param> params_;
  std::vector<std::string> warned_;
  std::string state_;
  double stateTime_ = 0.0;
  bool freshState_ = true;  // nothing played in this state yet: events at time 0 still due
  std::int64_t updates_ = 0;
  std::uint64_t parametersVersion_ = 0;
  std::uint64_t entries_ = 0;  // states entered, so an advance sees a callback's Play
  // The current state and its clip as last looked up: kept while the same controller, unchanged
  // (its revision), plays the same entry of a state.
  struct Lookup {
    const RuntimeAnimatorController* controller = nullptr;
    std::uint64_t revision = 0;
    std::uint64_t entries = 0;
    const AnimatorState* state = nullptr;
    const AnimationClip* clip = nullptr;
  };
  Lookup lookup_;
};

}  // namespace engine
