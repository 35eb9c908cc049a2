#pragma once
// Component: behaviour attached to a GameObject, called by the runtime at the lifecycle steps it
// overrides. A step the type does not override costs it nothing: the runtime only lists a
// component in the steps its type declares (see StepsOf).
#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {

class GameObject;
class Transform;
class Collider;
class Rigidbody;
struct Collision;
struct ComponentType;

/// Lifecycle steps a component type takes part in.
enum Step : std::uint32_t {
  kStepFixedUpdate = 1u << 0,
  kStepUpdate = 1u << 1,
  kStepLateUpdate = 1u << 2,
  kStepPhysicsEvents = 1u << 3,  ///< collision and trigger callbacks
  kStepVisibility = 1u << 4,     ///< became visible / invisible
  kStepApplication = 1u << 5,    ///< application pause / focus
};

class Component : public Object {
 public:
  ~Component() override;

  GameObject& gameObject() const { return *gameObject_; }
  /// Inline: read everywhere, every step (the object's Transform never changes).
  Transform& transform() const { return *transform_; }
  const std::string& name() const;
  /// Registered type name, or a readable C++ name for unregistered types.
  const std::string& TypeName() const;
  const ComponentType* Type() const { return type_; }
  /// Creation order key: steps run components in this order.
  std::uint64_t order() const { return order_; }
  /// Step flags of the type (Step): systems skip components that do not take a callback.
  std::uint32_t steps() const { return steps_; }

  bool enabled() const { return enabled_; }
  void set_enabled(bool on);
  /// Enabled and its object active in the hierarchy.
  bool isActiveAndEnabled() const;

  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;

  /// Starts a routine owned by this component; it resumes at once up to its first wait. Ends when
  /// the object is deactivated or destroyed, or when `token` is cancelled.
  RoutineHandle StartRoutine(Routine routine, CancellationToken token = {});
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();

  // Lifecycle, overridden by game components. Public so the step detection can name them.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDestroy() {}
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnCollisionStay(const Collision&) {}
  virtual void OnCollisionExit(const Collision&) {}
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerStay(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}
  virtual void OnBecameVisible() {}
  virtual void OnBecameInvisible() {}
  virtual void OnApplicationPause(bool) {}
  virtual void OnApplicationFocus(bool) {}

 protected:
  Component() = default;

 private:
  friend class GameObject;
  friend class Runtime;

  GameObject* gameObject_ = nullptr;
  Transform* transform_ = nullptr;  // the object's, set with gameObject_
  const ComponentType* type_ = nullptr;
  // The dynamic type, as one pointer per type (see GameObject::KindOf): type look-ups compare it
  // instead of type names.
  const std::type_info* kind_ = nullptr;
  std::uint64_t order_ = 0;  // creation order key: steps run in this order
  std::uint32_t steps_ = 0;  // Step flags of the type
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool enabledCalled_ = false;  // OnEnable ran without a matching OnDisable
  bool destroyQueued_ = false;
};

/// Step flags of type T, from which lifecycle methods it overrides.
template <class T>
constexpr std::uint32_t StepsOf() {
  std::uint32_t f = 0;
  if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), decltype(&Component::FixedUpdate)>)
    f |= kStepFixedUpdate;
  if constexpr (!std::is_same_v<decltype(&T::Update), decltype(&Component::Update)>) f |= kStepUpdate;
  if constexpr (!std::is_same_v<decltype(&T::LateUpdate), decltype(&Component::LateUpdate)>)
    f |= kStepLateUpdate;
  if constexpr (!std::is_same_v<decltype(&T::OnCollisionEnter), decltype(&Component::OnCollisionEnter)> ||
                !std::is_same_v<decltype(&T::OnCollisionStay), decltype(&Component::OnCollisionStay)> ||
                !std::is_same_v<decltype(&T::OnCollisionExit), decltype(&Component::OnCollisionExit)> ||
                !std::is_same_v<decltype(&T::OnTriggerEnter), decltype(&Component::OnTriggerEnter)> ||
                !std::is_same_v<decltype(&T::OnTriggerStay), decltype(&Component::OnTriggerStay)> ||
                !std::is_same_v<decltype(&T::OnTriggerExit), decltype(&Component::OnTriggerExit)>)
    f |= kStepPhysicsEvents;
  if constexpr (!std::is_same_v<decltype(&T::OnBecameVisible), decltype(&Component::OnBecameVisible)> ||
                !std::is_same_v<decltype(&T::OnBecameInvisible), decltype(&Component::OnBecameInvisible)>)
    f |= kStepVisibility;
  if constexpr (!std::is_same_v<decltype(&T::OnApplicationPause), decltype(&Component::OnApplicationPause)> ||
                !std::is_same_v<decltype(&T::OnApplicationFocus), decltype(&Component::OnApplicationFocus)>)
    f |= kStepApplication;
  return f;
}

}  // namespace engine
