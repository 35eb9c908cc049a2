#pragma once
// The registry of component types that scenes and prefabs may name. Each area of the game
// registers its types once at start-up (explicit calls, so no registration is lost to the linker):
//
//   void RegisterFrameworkComponents(engine::ComponentRegistry& r) {
//     r.Register<NotifyMsgSenderAgent>("NotifyMsgSenderAgent").Method("Post", &NotifyMsgSenderAgent::Post);
//   }
//
// A type with a member `void Fields(engine::Fields&)` has it used as its field visitor.
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/component_type.h"

namespace engine {

class GameObject;

/// The argument a scene callback passes to the method it calls.
struct CallArgument {
  enum class Kind : int { None = 0, Int = 1, Float = 2, String = 3, Bool = 4, Object = 5 };
  Kind kind = Kind::None;
  int intValue = 0;
  float floatValue = 0.0f;
  std::string stringValue;
  bool boolValue = false;
  Ref<GameObject> objectValue;
};

const char* CallArgumentKindName(CallArgument::Kind kind);

template <class T>
class ComponentTypeBuilder;

class ComponentRegistry {
 public:
  static ComponentRegistry& Instance();

  template <class T>
  ComponentTypeBuilder<T> Register(std::string name);

  const ComponentType* Find(std::string_view name) const;
  const ComponentType* Find(std::type_index type) const;
  template <class T>
  const ComponentType* TypeOf() const {
    return Find(std::type_index(typeid(T)));
  }
  /// Adds a component of a registered type to an object.
  Component* Add(GameObject& go, const ComponentType& type) const;
  std::vector<const ComponentType*> All() const;

 private:
  /// nullptr when the name is taken (the first registration stands).
  ComponentType* Insert(ComponentType type);
  std::vector<std::unique_ptr<ComponentType>> types_;
  std::unordered_map<std::string, ComponentType*> byName_;
  std::unordered_map<std::type_index, ComponentType*> byType_;
};

template <class T>
class ComponentTypeBuilder {
 public:
  /// `t` nullptr: the type was registered already; methods named again are ignored.
  explicit ComponentTypeBuilder(ComponentType* t) : type_(t) {}

  ComponentTypeBuilder& Method(std::string name, void (T::*m)()) {
    return Add(std::move(name), CallArgument::Kind::None,
               [m](Component& c, const CallArgument&) { (static_cast<T&>(c).*m)(); });
  }
  ComponentTypeBuilder& Method(std::string name, void (T::*m)(int)) {
    return Add(std::move(name), CallArgument::Kind::Int,
               [m](Component& c, const CallArgument& a) { (static_cast<T&>(c).*m)(a.intValue); });
  }
  ComponentTypeBuilder& Method(std::string name, void (T::*m)(float)) {
    return Add(std::move(name), CallArgument::Kind::Float,
               [m](Component& c, const CallArgument& a) { (static_cast<T&>(c).*m)(a.floatValue); });
  }
  ComponentTypeBuilder& Method(std::string name, void (T::*m)(const std::string&)) {
    return Add(std::move(name), CallArgument::Kind::String,
               [m](Component& c, const CallArgument& a) { (static_cast<T&>(c).*m)(a.stringValue); });
  }
  ComponentTypeBuilder& Method(std::string name, void (T::*m)(std::string)) {
    return Add(std::move(name), CallArgument::Kind::String,
               [m](Component& c, const CallArgument& a) { (static_cast<T&>(c).*m)(a.stringValue); });
  }
  ComponentTypeBuilder& Method(std::string name, void (T::*m)(bool)) {
    return Add(std::move(name), CallArgument::Kind::Bool,
               [m](Component& c, const CallArgument& a) { (static_cast<T&>(c).*m)(a.boolValue); });
  }
  ComponentTypeBuilder& Method(std::string name, void (T::*m)(GameObject*)) {
    return Add(std::move(name), CallArgument::Kind::Object,
               [m](Component& c, const CallArgument& a) { (static_cast<T&>(c).*m)(a.objectValue.Get()); });
  }

 private:
  template <class F>
  ComponentTypeBuilder& Add(std::string name, CallArgument::Kind kind, F f) {
    if (type_ != nullptr) type_->methods.push_back({std::move(name), static_cast<int>(kind), std::move(f)});
    return *this;
  }
  ComponentType* type_;
};

template <class T>
ComponentTypeBuilder<T> ComponentRegistry::Register(std::string name) {
  ComponentType t;
  t.name = std::move(name);
  t.type = std::type_index(typeid(T));
  t.steps = StepsOf<T>();
  t.create = [] { return std::unique_ptr<Component>(new T()); };
  if constexpr (requires(T & x, Fields & f) { x.Fields(f); }) {
    t.fields = [](Component& c, Fields& f) { static_cast<T&>(c).Fields(f); };
  }
  return ComponentTypeBuilder<T>(Insert(std::move(t)));
}

}  // namespace engine
