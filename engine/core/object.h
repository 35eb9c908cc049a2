#pragma once
// Object: the base of game objects and components. Every object has a generation-checked id, so a
// Ref<T> to a destroyed object reads as empty instead of dangling.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

/// Identity of a live object; index 0 is "none".
struct ObjectId {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;
  bool operator==(const ObjectId&) const = default;
  explicit operator bool() const { return index != 0; }
};

class Object {
 public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  ObjectId Id() const { return id_; }
  /// Stable integer of this object for the run (unique among live objects).
  std::int64_t GetInstanceID() const { return (static_cast<std::int64_t>(id_.generation) << 32) | id_.index; }

  /// Looks a live object up by id; nullptr once it is destroyed.
  /// Inline: every Ref read is one (hundreds a physics step).
  static Object* Find(ObjectId id);

 protected:
  Object();

 private:
  ObjectId id_;
};

namespace detail {
/// One entry of the id table: the object in it and the generation its id must carry.
struct ObjectSlot {
  Object* object = nullptr;
  std::uint32_t generation = 0;
};
/// Where the id table's entries are (set by the first object, moved as the table grows); empty
/// before any object exists, when no id can be found anyway. Slot 0 ("none") holds no object.
struct ObjectTableView {
  const ObjectSlot* slots = nullptr;
  std::size_t count = 0;
};
extern ObjectTableView gObjectTable;
}  // namespace detail

inline Object* Object::Find(ObjectId id) {
  const detail::ObjectTableView& t = detail::gObjectTable;
  if (id.index >= t.count) return nullptr;
  const detail::ObjectSlot& s = t.slots[id.index];
  return s.generation == id.generation ? s.object : nullptr;
}

/// A reference that reads as empty once its object is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}                                   // NOLINT: null converts implicitly
  Ref(T* p) : id_(p != nullptr ? p->Id() : ObjectId{}) {}  // NOLINT: pointers convert implicitly

  T* Get() const { return static_cast<T*>(Object::Find(id_)); }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  ObjectId Id() const { return id_; }
  void Reset() { id_ = {}; }
  /// The id itself, for loaders that resolve references after building objects.
  ObjectId& RawId() { return id_; }
  bool operator==(const Ref& o) const { return id_ == o.id_; }
  bool operator==(const T* p) const { return Get() == p; }

 private:
  ObjectId id_;
};

}  // namespace engine
