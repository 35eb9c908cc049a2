#pragma once
// GameObject: a named node of a scene with a Transform and the components it owns.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/transform.h"

namespace engine {

class Scene;
class Runtime;

class GameObject final : public Object {
 public:
  ~GameObject() override;

  const std::string& name() const { return name_; }
  void set_name(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void set_tag(std::string t) { tag_ = std::move(t); }
  bool CompareTag(std::string_view t) const { return tag_ == t; }
  /// Layer 0..31, for collision matrices and camera culling masks.
  int layer() const { return layer_; }
  void set_layer(int l);

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  Transform& transform() { return *transform_; }
  const Transform& transform() const { return *transform_; }
  Scene* scene() const { return scene_; }
  Runtime& runtime() const { return *runtime_; }
  /// Order of creation within the runtime; steps run in this order.
  std::uint64_t creationOrder() const { return creationOrder_; }
  bool IsDestroyQueued() const { return destroyQueued_; }

  template <class T, class... A>
  T* AddComponent(A&&... args) {
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = c.get();
    Attach(std::move(c), StepsOf<T>(), RegisteredType(typeid(T)));
    return raw;
  }
  /// Adds a component built elsewhere (the registry's factories).
  Component* AddComponent(std::unique_ptr<Component> c, std::uint32_t steps, const ComponentType* type);

  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (T* t = As<T>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  void GetComponents(std::vector<T*>& out) const {
    for (const auto& c : components_)
      if (T* t = As<T>(c.get())) out.push_back(t);
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : transform_->children())
      if (T* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return;
    GetComponents<T>(out);
    for (Transform* child : transform_->children())
      child->gameObject().GetComponentsInChildren<T>(out, includeInactive);
  }
  /// Self first, then each parent up to the root (active objects only, as the game expects).
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const {
    for (const GameObject* g = this; g != nullptr;
         g = g->transform_->parent() ? &g->transform_->parent()->gameObject() : nullptr) {
      if (!includeInactive && !g->activeInHierarchy_) continue;
      if (T* t = g->GetComponent<T>()) return t;
    }
    return nullptr;
  }
  /// Component by registered type name.
  Component* GetComponent(std::string_view typeName) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  // Nothing derives from a final type, so the exact type answers what dynamic_cast would, without
  // its walk of the class hierarchy (look-ups run every step: bodies, renderers). The types are
  // compared as their one pointer each: type_info's own comparison compares names when the
  // pointers differ, the usual case in a walk over an object's components.
  template <class T>
  static T* As(Component* c) {
    if constexpr (std::is_final_v<T>)
      return c->kind_ == KindOf<T>() ? static_cast<T*>(c) : nullptr;
    else
      return dynamic_cast<T*>(c);
  }
  template <class T>
  static const std::type_info* KindOf() {
    static const std::type_info* const kind = Kind(typeid(T));
    return kind;
  }
  /// One type_info per type however many copies the program holds (equal types, equal pointer).
  static const std::type_info* Kind(const std::type_info& type);

  friend class Runtime;
  friend class Transform;
  friend class Component;
  GameObject(Runtime& runtime, std::string name, Scene* scene);
  void Attach(std::unique_ptr<Component> c, std::uint32_t steps, const ComponentType* type);
  void UpdateActiveInHierarchy(bool parentActive);
  static const ComponentType* RegisteredType(const std::type_info& type);

  Runtime* runtime_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroyQueued_ = false;
  Scene* scene_;
  Transform* transform_ = nullptr;
  std::uint64_t creationOrder_ = 0;
  std::uint32_t nextComponentOrder_ = 0;
  std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
  return gameObject_->GetComponentInParent<T>();
}

}  // namespace engine
