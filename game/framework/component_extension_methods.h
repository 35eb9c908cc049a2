#pragma once
// Delayed calls on scene components. On an active object the wait is a routine of the component
// (it ends, without the call, if the object is deactivated or destroyed first); on an inactive
// object it falls back to a SequenceAction on real time, independent of the object.
#include <functional>

#include "engine/core/component.h"

namespace TarnFramework::Core {

class ComponentExtensionMethods {
 public:
  /// Calls `_action` once after `_delay` seconds: game time when `isTimeScale` (stops while the
  /// time scale is 0), real time otherwise. On an inactive object: real time whatever `isTimeScale`.
  static void DelayToDo(engine::Component* _script, float _delay, std::function<void()> _action,
                        bool isTimeScale = true);
  /// Calls `_action` at the end of the current frame if the component's object is active;
  /// otherwise does nothing.
  static void WaitForEndFrame(engine::Component* _script, std::function<void()> _action);
};

}  // namespace TarnFramework::Core
