#pragma once
// ManagerHelper: finds a manager component under a parent, or makes one on a new child object
// named after the manager's type ("UIManager"). The kits use it for the managers that are scene
// components under the framework root.
#include <string>
#include <typeinfo>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/transform.h"

namespace TarnFramework::Core {

class ManagerHelper {
 public:
  /// The first T on an active object at or below `_p` (the parent first, then depth first), or a
  /// new one from CreateManager.
  template <class T>
  static T* AcitveManager(engine::Transform* _p) {
    if (T* found = _p->gameObject().GetComponentInChildren<T>(false)) return found;
    return CreateManager<T>(_p);
  }

  /// A new child object of `_p` named after T's short type name, holding a new T.
  template <class T>
  static T* CreateManager(engine::Transform* _p) {
    engine::GameObject* go = _p->gameObject().runtime().CreateGameObject(ShortTypeName(typeid(T)), _p);
    return go->AddComponent<T>();
  }

  /// The registered component name of the type, or its C++ name without namespaces.
  static std::string ShortTypeName(const std::type_info& type);
};

}  // namespace TarnFramework::Core
