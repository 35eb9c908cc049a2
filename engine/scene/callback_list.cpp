/*
 * Runs the stored calls by looking up object, component and method by name at call time, logging
 * and skipping an entry that does not resolve or whose method throws a std::exception, and then
 * runs the listeners added in code.
 */
#include "engine/scene/callback_list.h"

#include <exception>

#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace engine {

void CallbackList::Invoke() const {
  for (const CallbackEntry& e : entries) {
    GameObject* go = e.target.Get();
    if (go == nullptr) {
      Log::Error("Callback " + e.component + "." + e.method + ": its target object is gone");
      continue;
    }
    if (e.component == "GameObject") {
      if (e.method == "SetActive" && e.argument.kind == CallArgument::Kind::Bool) {
        go->SetActive(e.argument.boolValue);
      } else {
        Log::Error("Callback on " + go->name() + ": GameObject has no method " + e.method);
      }
      continue;
    }
    Component* c = go->GetComponent(e.component);
    if (c == nullptr || c->Type() == nullptr) {
      Log::Error("Callback on " + go->name() + ": no component " + e.component);
      continue;
    }
    const ComponentMethod* m = c->Type()->FindMethod(e.method);
    if (m == nullptr) {
      Log::Error("Callback on " + go->name() + ": " + e.component + " has no method " + e.method);
      continue;
    }
    try {
      m->invoke(*c, e.argument);
    } catch (const std::exception& ex) {
      Log::Error("Exception in callback " + go->name() + "/" + e.component + "." + e.method + ": " +
                 ex.what());
    }
  }
  // A listener may add listeners; the ones present when the call began run.
  const std::size_t n = listeners_.size();
  // The size is tested again on each turn because a listener may call RemoveAllListeners.
  for (std::size_t i = 0; i < n && i < listeners_.size(); ++i) {
    // A copy, since a listener that adds or removes listeners can reallocate or clear the vector
    // that holds the function being run.
    const auto listener = listeners_[i];
    listener();
  }
}

}  // namespace engine
