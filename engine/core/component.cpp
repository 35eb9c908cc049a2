/*
 * Gives a component its names, its enabled switch and its routines, passing switches and routines
 * on to the runtime of its object. Apart from TypeName and the destructor, these methods use
 * gameObject_ unchecked, so the component must already be attached.
 */
#include "engine/core/component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>
#include <unordered_map>

#include "engine/core/component_type.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"

namespace engine {

Component::~Component() = default;

const std::string& Component::name() const {
  return gameObject_->name();
}

const std::string& Component::TypeName() const {
  if (type_ != nullptr) return type_->name;
  // Unregistered types (tests, engine internals): a readable C++ name, cached per type.
  static std::unordered_map<const std::type_info*, std::string> names;
  const std::type_info* ti = &typeid(*this);
  auto it = names.find(ti);
  if (it != names.end()) return it->second;
  int status = 0;
  // The demangler allocates its result with malloc, hence std::free as the deleter. If it fails,
  // the raw type name is used.
  std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(ti->name(), nullptr, nullptr, &status),
                                           std::free);
  std::string n = (status == 0 && d) ? d.get() : ti->name();
  // Keeps what follows the last "::", so engine::AudioSource becomes AudioSource.
  const auto colon = n.rfind("::");
  if (colon != std::string::npos) n = n.substr(colon + 2);
  // The returned reference stays valid as more names are added, since an unordered_map does not
  // move its elements.
  return names.emplace(ti, std::move(n)).first->second;
}

void Component::set_enabled(bool on) {
  if (enabled_ == on) return;
  // Set before the runtime is called, so isActiveAndEnabled already gives the new answer while the
  // switch is handled. On an inactive object, or before Awake, storing the flag is all that
  // happens.
  enabled_ = on;
  Runtime& rt = gameObject_->runtime();
  if (!gameObject_->activeInHierarchy() || !awoken_) return;
  if (on)
    rt.EnableComponent(this);
  else
    rt.DisableComponent(this);
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && gameObject_->activeInHierarchy();
}

RoutineHandle Component::StartRoutine(Routine routine, CancellationToken token) {
  // An inactive object runs no routines (the routine's frame is dropped unstarted).
  if (!gameObject_->activeInHierarchy() || destroyQueued_) return {};
  return gameObject_->runtime().routines().Start(this, std::move(routine), token);
}

void Component::StopRoutine(RoutineHandle handle) {
  gameObject_->runtime().routines().Stop(handle);
}

void Component::StopAllRoutines() {
  gameObject_->runtime().routines().StopOwner(this);
}

}  // namespace engine
