#pragma once
// Event<Args...>: listeners are delegates that compare equal when they name the same method of the
// same object, so removing a freshly built delegate removes the one added earlier.
#include <cstddef>
#include <cstring>
#include <functional>
#include <vector>

namespace engine {

template <class... Args>
class Delegate {
 public:
  Delegate() = default;

  /// A member function of an object.
  template <class T, void (T::*Method)(Args...)>
  static Delegate Bind(T* target) {
    Delegate d;
    d.target_ = target;
    d.invoke_ = [](void* t, Args... a) { (static_cast<T*>(t)->*Method)(a...); };
    d.key_ = reinterpret_cast<const void*>(&MethodKey<T, Method>);
    return d;
  }
  /// A free function.
  template <void (*Fn)(Args...)>
  static Delegate Bind() {
    Delegate d;
    d.invoke_ = [](void*, Args... a) { Fn(a...); };
    d.key_ = reinterpret_cast<const void*>(&FnKey<Fn>);
    return d;
  }
  /// Any callable; equal only to copies of itself (compared by the id given).
  static Delegate FromCallable(std::function<void(Args...)> fn, const void* identity) {
    Delegate d;
    d.callable_ = std::move(fn);
    d.target_ = const_cast<void*>(identity);
    d.key_ = &kCallableKey;
    return d;
  }

  explicit operator bool() const { return invoke_ != nullptr || static_cast<bool>(callable_); }
  void operator()(Args... a) const {
    if (invoke_ != nullptr)
      invoke_(target_, a...);
    else if (callable_)
      callable_(a...);
  }
  bool operator==(const Delegate& o) const { return key_ == o.key_ && target_ == o.target_; }
  const void* Target() const { return target_; }

 private:
  template <class T, void (T::*Method)(Args...)>
  static void MethodKey() {}
  template <void (*Fn)(Args...)>
  static void FnKey() {}
  static inline const char kCallableKey = 0;

  void* target_ = nullptr;
  void (*invoke_)(void*, Args...) = nullptr;
  std::function<void(Args...)> callable_;
  const void* key_ = nullptr;
};

template <class... Args>
class Event {
 public:
  using Listener = Delegate<Args...>;
  void Add(const Listener& l) {
    if (l) listeners_.push_back(l);
  }
  /// Removes the last added equal listener.
  void Remove(const Listener& l) {
    for (size_t i = listeners_.size(); i-- > 0;) {
      if (listeners_[i] == l) {
        listeners_.erase(listeners_.begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
    }
  }
  bool HasListeners() const { return !listeners_.empty(); }
  size_t Count() const { return listeners_.size(); }
  void Clear() { listeners_.clear(); }
  /// Calls the listeners registered when the call began, in order.
  void Invoke(Args... a) {
    if (listeners_.empty()) return;
    const std::vector<Listener> snapshot = listeners_;  // re-entrant: nested calls get their own copy
    for (const auto& l : snapshot) l(a...);
  }

 private:
  std::vector<Listener> listeners_;
};

}  // namespace engine
