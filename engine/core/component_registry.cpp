/*
 * Keeps the component types in one process-wide registry, found by name or by C++ type. Insert
 * stores a type once and points both maps at that copy; Add uses a type's create function and step
 * flags to put a new component on an object.
 */
#include "engine/core/component_registry.h"

#include <cassert>

#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace engine {

const char* CallArgumentKindName(CallArgument::Kind kind) {
  switch (kind) {
    case CallArgument::Kind::None:
      return "none";
    case CallArgument::Kind::Int:
      return "int";
    case CallArgument::Kind::Float:
      return "float";
    case CallArgument::Kind::String:
      return "string";
    case CallArgument::Kind::Bool:
      return "bool";
    case CallArgument::Kind::Object:
      return "object";
  }
  // Reached only by a value outside the enum.
  return "none";
}

ComponentRegistry& ComponentRegistry::Instance() {
  // Built on the first call, so it is ready even for registrations that run before main.
  static ComponentRegistry r;
  return r;
}

ComponentType* ComponentRegistry::Insert(ComponentType type) {
  // Registering a name again changes nothing: the first registration stands (areas may be
  // registered more than once by tests), methods included.
  if (byName_.count(type.name) != 0) return nullptr;
  // Each type is held by its own pointer so that its address stays the same when the vector grows;
  // the maps and the pointers given out by Find and All rely on this.
  types_.push_back(std::make_unique<ComponentType>(std::move(type)));
  ComponentType* t = types_.back().get();
  byName_[t->name] = t;
  // If one C++ type is registered under two names, the later one is found by type, while both are
  // found by name.
  byType_[t->type] = t;
  return t;
}

const ComponentType* ComponentRegistry::Find(std::string_view name) const {
  auto it = byName_.find(std::string(name));
  return it == byName_.end() ? nullptr : it->second;
}

const ComponentType* ComponentRegistry::Find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

Component* ComponentRegistry::Add(GameObject& go, const ComponentType& type) const {
  return go.AddComponent(type.create(), type.steps, &type);
}

std::vector<const ComponentType*> ComponentRegistry::All() const {
  std::vector<const ComponentType*> out;
  for (const auto& t : types_) out.push_back(t.get());
  return out;
}

}  // namespace engine
