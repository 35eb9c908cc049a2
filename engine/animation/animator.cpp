/*
 * Plays a controller's states on a clock and turns the passing of time into event calls on the
 * object's components. Awake or a caller installs the controller, which resets the parameters and
 * the current state. Each Update then runs Advance: it takes at most one trigger transition, moves
 * the clock, fires the events passed and follows the state's next link. Every state entry and
 * controller change raises entries_, which both refreshes the cached state lookup and tells
 * Advance that a callback has moved the animator on.
 */
#include "engine/animation/animator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>

#include "engine/core/component_type.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {

namespace {

// One loader serves all animators. As a function-local static it is built on first use, so it can
// be installed whatever the order of static initialisation.
Animator::ControllerLoader& Loader() {
  static Animator::ControllerLoader loader;
  return loader;
}

// A long manual advance of a looping clip fires at most this many passes of its events.
constexpr int kMaxEventPasses = 64;

bool Accepts(int methodKind, CallArgument::Kind given) {
  return methodKind == static_cast<int>(given);
}

}  // namespace

// Names and values pair up by index. Both arrays are static because the result only points at
// them.
EnumNames EnumInfo<AnimatorUpdateMode>::Names() {
  static constexpr std::array<const char*, 2> names = {"Normal", "UnscaledTime"};
  static constexpr std::array<int, 2> values = {0, 1};
  return {names.data(), values.data(), 2};
}

void Animator::SetControllerLoader(ControllerLoader loader) {
  Loader() = std::move(loader);
}

// A controller already set from code wins over the path. Without a path or a loader this returns
// silently; a path that yields nothing is logged and leaves the animator idle.
void Animator::Awake() {
  if (controller_ || controllerPath.empty() || !Loader()) return;
  ControllerPtr c = Loader()(controllerPath.path);
  if (!c) {
    Log::Error("Animator on " + gameObject().name() + ": field controller: no animator controller at \"" +
               controllerPath.path + "\"");
    return;
  }
  SetController(std::move(c));
}

// Null is accepted and leaves the animator without parameters or state. Parameter ids are indices
// into the list rebuilt here, so ids from before this call must be looked up again.
void Animator::SetController(ControllerPtr controller) {
  controller_ = std::move(controller);
  ++parametersVersion_;
  params_.clear();
  warned_.clear();
  state_.clear();
  stateTime_ = 0.0;
  freshState_ = true;
  ++entries_;
  if (!controller_) return;
  // Values of every type are kept as floats. A trigger starts unset whatever its default says.
  for (const AnimatorParameter& p : controller_->parameters())
    params_.push_back({p.name, p.type, p.type == AnimatorParameterType::Trigger ? 0.0f : p.defaultFloat});
  state_ = controller_->defaultState();
}

// Warns once per name until the controller changes, so a setter called each frame does not flood
// the log. The name alone is the key: after a failed SetFloat, a failed SetBool on the same name
// is silent.
void Animator::Warn(std::string_view name, const char* what) {
  for (const std::string& w : warned_)
    if (w == name) return;
  warned_.emplace_back(name);
  Log::Warning("Animator on " + gameObject().name() + ": " + what + ": no parameter \"" + std::string(name) +
               "\" of that type");
}

Animator::Param* Animator::Find(std::string_view name, AnimatorParameterType type, const char* what) {
  for (Param& p : params_)
    if (p.name == name && p.type == type) return &p;
  Warn(name, what);
  return nullptr;
}

// Used by the getters, which fall back to zero or false without a warning.
const Animator::Param* Animator::Find(std::string_view name, AnimatorParameterType type) const {
  for (const Param& p : params_)
    if (p.name == name && p.type == type) return &p;
  return nullptr;
}

bool Animator::HasParameter(std::string_view name) const {
  for (const Param& p : params_)
    if (p.name == name) return true;
  return false;
}

int Animator::ParameterId(std::string_view name, AnimatorParameterType type) const {
  for (std::size_t i = 0; i < params_.size(); ++i)
    if (params_[i].name == name && params_[i].type == type) return static_cast<int>(i);
  return -1;
}

// Ignores an id out of range, including the -1 ParameterId gives for a miss, and one whose
// parameter is not a float.
void Animator::SetFloat(int id, float value) {
  if (id < 0 || static_cast<std::size_t>(id) >= params_.size()) return;
  Param& p = params_[static_cast<std::size_t>(id)];
  if (p.type == AnimatorParameterType::Float) p.value = value;
}

void Animator::SetFloat(std::string_view name, float value) {
  if (Param* p = Find(name, AnimatorParameterType::Float, "SetFloat")) p->value = value;
}

float Animator::GetFloat(std::string_view name) const {
  const Param* p = Find(name, AnimatorParameterType::Float);
  return p != nullptr ? p->value : 0.0f;
}

// Stored as a float, so whole numbers are exact only up to 16777216 in size.
void Animator::SetInteger(std::string_view name, int value) {
  if (Param* p = Find(name, AnimatorParameterType::Int, "SetInteger")) p->value = static_cast<float>(value);
}

int Animator::GetInteger(std::string_view name) const {
  const Param* p = Find(name, AnimatorParameterType::Int);
  return p != nullptr ? static_cast<int>(p->value) : 0;
}

void Animator::SetBool(std::string_view name, bool value) {
  if (Param* p = Find(name, AnimatorParameterType::Bool, "SetBool")) p->value = value ? 1.0f : 0.0f;
}

bool Animator::GetBool(std::string_view name) const {
  const Param* p = Find(name, AnimatorParameterType::Bool);
  return p != nullptr && p->value != 0.0f;
}

// Only raises a flag. It stays up until Advance spends it on a transition or ResetTrigger clears
// it.
void Animator::SetTrigger(std::string_view name) {
  if (Param* p = Find(name, AnimatorParameterType::Trigger, "SetTrigger")) p->value = 1.0f;
}

void Animator::ResetTrigger(std::string_view name) {
  if (Param* p = Find(name, AnimatorParameterType::Trigger, "ResetTrigger")) p->value = 0.0f;
}

bool Animator::GetTrigger(std::string_view name) const {
  const Param* p = Find(name, AnimatorParameterType::Trigger);
  return p != nullptr && p->value != 0.0f;
}

const AnimationClip* Animator::currentClip() const {
  if (!controller_) return nullptr;
  const AnimatorState* s = controller_->FindState(state_);
  return s != nullptr ? controller_->FindClip(s->clip) : nullptr;
}

// The clock is never wrapped, so this counts passes too: 2.5 s into a 1 s clip gives 2.5, looping
// or not.
float Animator::normalizedTime() const {
  const AnimationClip* c = currentClip();
  return c != nullptr && c->length > 0.0f ? static_cast<float>(stateTime_ / c->length) : 0.0f;
}

// Starting at 0.5 in a 2 s clip sets the clock to 1 s. Events before that point are skipped, while
// one exactly on it fires in the next Advance. A negative start counts as 0.
void Animator::Play(std::string_view stateName, float normalizedTime) {
  if (!controller_ || controller_->FindState(stateName) == nullptr) {
    Log::Warning("Animator on " + gameObject().name() + ": Play: no state \"" + std::string(stateName) +
                 "\"");
    return;
  }
  const AnimatorState* s = controller_->FindState(stateName);
  const AnimationClip* c = controller_->FindClip(s->clip);
  const double len = c != nullptr ? c->length : 0.0;
  Enter(stateName, std::max(0.0, static_cast<double>(normalizedTime)) * len);
}

// Entering the current state again is a restart and still raises entries_, so Advance notices it.
void Animator::Enter(std::string_view stateName, double time) {
  if (state_ != stateName) state_.assign(stateName.data(), stateName.size());
  ++entries_;
  stateTime_ = time;
  freshState_ = true;
}

void Animator::Update() {
  if (!controller_) return;
  Advance(updateMode == AnimatorUpdateMode::UnscaledTime ? Time::UnscaledDeltaTime() : Time::DeltaTime());
}

// A NaN or infinite step is refused because it would stay in the clock for good. A negative one
// still allows transitions but moves no time.
void Animator::Advance(float deltaTime) {
  if (!controller_ || !std::isfinite(deltaTime)) return;
  ++updates_;
  // Held for the whole advance: an event callback may install another controller.
  const ControllerPtr keep = controller_;
  // Trigger transitions, first match only.
  for (const AnimatorTransition& t : controller_->transitions()) {
    // An empty source state matches any state.
    if (!t.from.empty() && t.from != state_) continue;
    Param* p = nullptr;
    for (Param& q : params_)
      if (q.name == t.trigger && q.type == AnimatorParameterType::Trigger) p = &q;
    if (p == nullptr || p->value == 0.0f) continue;
    // Spent before the target is looked up, so a transition to an unknown state uses up the
    // trigger and still ends the search.
    p->value = 0.0f;
    if (controller_->FindState(t.to) != nullptr) Enter(t.to, 0.0);
    break;
  }
  // The revision belongs to the cache key so that a controller reporting a new one is searched
  // again, even with no state entered.
  const std::uint64_t revision = controller_->revision();
  if (lookup_.controller != controller_.get() || lookup_.revision != revision ||
      lookup_.entries != entries_) {
    // By name, through every state and clip: once per state entered.
    lookup_.controller = controller_.get();
    lookup_.revision = revision;
    lookup_.entries = entries_;
    lookup_.state = controller_->FindState(state_);
    lookup_.clip = lookup_.state != nullptr ? controller_->FindClip(lookup_.state->clip) : nullptr;
  }
  const AnimatorState* s = lookup_.state;
  if (s == nullptr) return;
  // With a step of 0.02 s, speed 2 and state speed 0.5, the clock moves 0.02 s. A negative product
  // is held at 0 below, so clips never run backwards.
  const double step = static_cast<double>(std::max(0.0f, deltaTime)) * speed * s->speed;
  const double from = stateTime_;
  stateTime_ += std::max(0.0, step);
  // The first step in a state includes its start, or an event at time 0 would never fire. The flag
  // is cleared before the events, so that a callback entering a state can set it again.
  const bool inclusive = freshState_;
  freshState_ = false;
  const AnimationClip* clip = lookup_.clip;
  if (clip == nullptr) return;
  const std::uint64_t entered = entries_;
  FireEvents(*clip, from, stateTime_, inclusive);
  if (entries_ != entered || controller_ != keep) return;  // a callback moved the animator on
  // The overshoot is dropped: a 1 s clip reaching 1.02 s starts the next state at 0. That state's
  // events wait for the next Advance.
  if (!clip->loop && !s->next.empty() && stateTime_ >= clip->length &&
      controller_->FindState(s->next) != nullptr)
    Enter(s->next, 0.0);
}

// Fires what lies after from and up to and including to, so adjoining steps neither repeat nor
// miss an event. A callback that changes state does not stop the remaining events of this step.
void Animator::FireEvents(const AnimationClip& clip, double from, double to, bool inclusiveStart) {
  if (clip.events.empty() || to < from) return;
  const double len = clip.length;
  // An event at t fires once the play position moves past t (at it, for the first step in a state).
  const auto due = [&](double t, double a, double b, bool inclusive) {
    return (inclusive ? t >= a : t > a) && t <= b;
  };
  if (!clip.loop || len <= 0.0) {
    // An event placed past the end fires at the end: one at 1.5 s in a 1 s clip is due at 1 s.
    for (const AnimationEvent& e : clip.events)
      if (due(std::min<double>(e.time, len), from, to, inclusiveStart)) Fire(e, clip);
    return;
  }
  // For a 1 s clip stepped from 0.9 to 2.1, passes 0 to 2 are visited; an event at 0.5 falls at
  // 0.5, 1.5 and 2.5, and only 1.5 is due.
  const double firstPass = std::floor(from / len);
  const double lastPass = std::floor(to / len);
  // The latest passes are kept: from 0 to 100 in a 1 s clip starts at pass 37, which leaves 64.
  const double startPass = std::max(firstPass, lastPass - (kMaxEventPasses - 1));
  for (double pass = startPass; pass <= lastPass; pass += 1.0) {
    const double base = pass * len;
    for (const AnimationEvent& e : clip.events) {
      const double t = base + std::clamp<double>(e.time, 0.0, len);
      if (due(t, from, to, inclusiveStart)) Fire(e, clip);
    }
  }
}

void Animator::Fire(const AnimationEvent& e, const AnimationClip& clip) {
  GameObject& go = gameObject();
  bool received = false;
  // Goes by index and reads the size again each turn, since a callback may add components and move
  // the list's storage.
  for (std::size_t i = 0; i < go.components().size(); ++i) {
    Component* c = go.components()[i].get();
    const ComponentType* type = c->Type();
    if (type == nullptr || !c->enabled()) continue;
    const ComponentMethod* m = type->FindMethod(e.functionName);
    if (m == nullptr) continue;
    // Set before the argument check, so a mismatch logs its own warning and not the one for a
    // missing receiver.
    received = true;
    // A method without a parameter is called whatever the event carries; otherwise the kinds must
    // match exactly.
    if (!Accepts(m->argumentKind, e.argument.kind) &&
        m->argumentKind != static_cast<int>(CallArgument::Kind::None)) {
      Log::Warning("Animator on " + go.name() + ": clip " + clip.name + ": event " + e.functionName +
                   " wants a " + CallArgumentKindName(static_cast<CallArgument::Kind>(m->argumentKind)) +
                   " argument");
      continue;
    }
    // Caught per component, so one failing callback does not keep the others from being called.
    try {
      m->invoke(*c, e.argument);
    } catch (const std::exception& ex) {
      Log::Error("Exception in " + go.name() + "/" + c->TypeName() + "." + e.functionName + ": " + ex.what());
    } catch (...) {
      Log::Error("Exception in " + go.name() + "/" + c->TypeName() + "." + e.functionName);
    }
  }
  if (!received)
    Log::Warning("Animator on " + go.name() + ": clip " + clip.name + ": event " + e.functionName +
                 " has no receiver");
}

// The controller field holds just the path, which Awake resolves through the loader.
void Animator::Fields(engine::Fields& f) {
  f.Field("speed", speed);
  f.Enum("updateMode", updateMode);
  f.Field("controller", controllerPath);
}

}  // namespace engine
