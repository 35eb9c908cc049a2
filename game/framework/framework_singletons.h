#pragma once
// FrameworkSingletons: the one registry of the framework's static services (the root, the bus, the
// scheduler, the updater registry, the log, and the managers of later areas). Whoever sets a static
// service pointer does it through here, so a new framework root (one per run, one per test) can start
// every service fresh, and a root that goes away leaves no pointer dangling.
#include <cstddef>
#include <memory>
#include <utility>

namespace TarnFramework::Core {

class FrameworkSingletons {
 public:
  /// Points `slot` at `value` and keeps `value` alive until the next Reset (or until the slot is
  /// installed again, which destroys the previous object). Returns the object.
  template <class T, class U>
  static U* Install(T*& slot, std::unique_ptr<U> value) {
    U* raw = value.get();
    Put(static_cast<void*>(&slot), &ClearSlot<T>, value.release(), &DeleteObject<U>);
    slot = raw;
    return raw;
  }
  /// Points `slot` at an object owned elsewhere (a manager component under the root); only the
  /// pointer is cleared at Reset.
  template <class T>
  static T* Bind(T*& slot, T* value) {
    Put(static_cast<void*>(&slot), &ClearSlot<T>, nullptr, nullptr);
    slot = value;
    return value;
  }
  /// Clears every registered slot and destroys the installed objects, newest first.
  static void Reset();
  /// Registered slots (for checks).
  static std::size_t Count();

 private:
  template <class T>
  static void ClearSlot(void* slot) {
    *static_cast<T**>(slot) = nullptr;
  }
  template <class U>
  static void DeleteObject(void* object) {
    delete static_cast<U*>(object);
  }
  static void Put(void* slot, void (*clear)(void*), void* owned, void (*destroy)(void*));
};

}  // namespace TarnFramework::Core
