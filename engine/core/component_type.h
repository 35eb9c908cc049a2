#pragma once
// What the engine knows about a registered component type: its name, how to make one, which steps
// it uses, how to visit its serialised fields and which methods scene callbacks may call.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace engine {

class Component;
class Fields;
struct CallArgument;

/// A method that scene callback lists may invoke by name.
struct ComponentMethod {
  std::string name;
  /// Argument kind the method takes (see CallArgument::Kind as an int).
  int argumentKind = 0;
  std::function<void(Component&, const CallArgument&)> invoke;
};

struct ComponentType {
  std::string name;
  std::type_index type{typeid(void)};
  std::uint32_t steps = 0;
  std::function<std::unique_ptr<Component>()> create;
  /// Visits the serialised fields of an instance; nullptr when the type has none.
  std::function<void(Component&, Fields&)> fields;
  std::vector<ComponentMethod> methods;
  const ComponentMethod* FindMethod(const std::string& methodName) const {
    for (const auto& m : methods)
      if (m.name == methodName) return &m;
    return nullptr;
  }
};

}  // namespace engine
