#pragma once
// NotifySender: who posted an event, or a small value posted in its place (the hand guide posts a
// position). Holds an engine object (component or game object), a 3-D position, or a pointer to a
// plain object of a known type. Never owns what it points at; valid for the event's dispatch.
#include <string>
#include <type_traits>
#include <typeinfo>

#include "engine/core/math_types.h"
#include "engine/core/object.h"

namespace TarnFramework::Core {

class NotifySender {
 public:
  enum class Kind { None, Object, Position, Plain };

  NotifySender() = default;
  NotifySender(std::nullptr_t) {}  // NOLINT: null converts implicitly, as "no sender"
  /// A component or game object.
  NotifySender(engine::Object* object)  // NOLINT: objects convert implicitly
      : kind_(object != nullptr ? Kind::Object : Kind::None), object_(object) {}
  /// A position posted as the sender.
  NotifySender(const engine::Vector3& position)  // NOLINT: a boxed value, as posted
      : kind_(Kind::Position), position_(position) {}
  /// Any other object, remembered with its type so As<T>() can check it.
  template <class T>
  static NotifySender Of(T* plain) {
    NotifySender s;
    if (plain != nullptr) {
      s.kind_ = Kind::Plain;
      s.plain_ = plain;
      s.plainType_ = &typeid(T);
      s.text_ = &PlainText<T>;
    }
    return s;
  }

  Kind kind() const { return kind_; }
  bool IsNull() const { return kind_ == Kind::None; }
  /// The engine object, or nullptr.
  engine::Object* AsObject() const { return object_; }
  /// The posted position, or nullptr.
  const engine::Vector3* AsPosition() const { return kind_ == Kind::Position ? &position_ : nullptr; }
  /// The sender as T (an engine object of that type, or a plain object posted as T), or nullptr.
  template <class T>
  T* As() const {
    if constexpr (std::is_base_of_v<engine::Object, T>) {
      if (kind_ == Kind::Object) return dynamic_cast<T*>(object_);
    }
    if (kind_ == Kind::Plain && *plainType_ == typeid(T)) return static_cast<T*>(plain_);
    return nullptr;
  }
  /// "null", an object's name ("Name" or "Name (Type)"), "(x, y, z)", or a plain object's text.
  std::string ToString() const;

  bool operator==(const NotifySender& o) const;

 private:
  static std::string PlainTypeName(const std::type_info& type);
  template <class T>
  static std::string PlainText(const void* p) {
    if constexpr (requires(const T& t) { t.ToString(); }) {
      return static_cast<const T*>(p)->ToString();
    } else {
      return PlainTypeName(typeid(T));
    }
  }

  Kind kind_ = Kind::None;
  engine::Object* object_ = nullptr;
  engine::Vector3 position_{0.0f};
  void* plain_ = nullptr;
  const std::type_info* plainType_ = nullptr;
  std::string (*text_)(const void*) = nullptr;
};

}  // namespace TarnFramework::Core
