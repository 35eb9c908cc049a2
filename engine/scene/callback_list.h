#pragma once
// CallbackList: scene data that says "call this method of that component with this argument",
// plus listeners added in code. Entries are invoked by name through the component registry.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/component_registry.h"
#include "engine/core/object.h"

namespace engine {

class GameObject;

/// One stored call: the target object, the registered component type on it (or "GameObject" for
/// the object itself: SetActive(bool)), the method and its argument.
struct CallbackEntry {
  Ref<GameObject> target;
  std::string component;
  std::string method;
  CallArgument argument;
};

class CallbackList {
 public:
  std::vector<CallbackEntry> entries;

  /// Adds a listener from code; it runs after the stored entries.
  void AddListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
  void RemoveAllListeners() { listeners_.clear(); }
  /// Something to call: a stored entry or a listener ("the callback is set").
  bool HasAny() const { return !entries.empty() || !listeners_.empty(); }
  std::size_t ListenerCount() const { return listeners_.size(); }
  /// Calls every entry in order, then the listeners. A missing target, component or method is
  /// logged and skipped; the rest still run.
  void Invoke() const;

 private:
  std::vector<std::function<void()>> listeners_;
};

}  // namespace engine
