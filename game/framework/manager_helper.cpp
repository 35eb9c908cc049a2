/*
 * Gives a type a short readable name, preferring its registered component name and otherwise
 * trimming the demangled C++ one.
 */
#include "game/framework/manager_helper.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeindex>

#include "engine/core/component_registry.h"

namespace TarnFramework::Core {

std::string ManagerHelper::ShortTypeName(const std::type_info& type) {
  if (const engine::ComponentType* registered =
          engine::ComponentRegistry::Instance().Find(std::type_index(type)))
    return registered->name;
  int status = 0;
  // The demangler returns a malloc'd buffer, hence std::free as the deleter.
  std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                           std::free);
  std::string name = status == 0 && d ? std::string(d.get()) : std::string(type.name());
  // Drop namespaces (and an outer class) but not those inside template arguments.
  const std::size_t angle = name.find('<');
  // Searching backwards from the first '<' turns A::Box<B::C> into Box<B::C>.
  const std::size_t colon = name.rfind("::", angle == std::string::npos ? std::string::npos : angle);
  if (colon != std::string::npos) name = name.substr(colon + 2);
  return name;
}

}  // namespace TarnFramework::Core
