#include "engine/core/object.h"

#include <cassert>

namespace engine {

namespace {
// One table for the process: generations only grow, so an id is never reused by another object,
// even across runtimes created one after another in tests.
struct Slot {
  Object* object = nullptr;
  std::uint32_t generation = 0;
};
struct Registry {
  std::vector<Slot> slots{Slot{}};  // slot 0 is "none"
  std::vector<std::uint32_t> free;
};
Registry& Table() {
  static Registry r;
  return r;
}
// The table once an object exists: lookups (every Ref read, hundreds a physics step) skip the
// function-local static's guard. Null before the first object, when no id can be found anyway.
const Registry* gRegistry = nullptr;
}  // namespace

Object::Object() {
  Registry& r = Table();
  gRegistry = &r;
  std::uint32_t index = 0;
  if (!r.free.empty()) {
    index = r.free.back();
    r.free.pop_back();
  } else {
    index = static_cast<std::uint32_t>(r.slots.size());
    r.slots.push_back({});
  }
  Slot& s = r.slots[index];
  s.object = this;
  s.generation += 1;
  id_ = {index, s.generation};
}

Object::~Object() {
  Registry& r = Table();
  assert(id_.index < r.slots.size() && r.slots[id_.index].object == this);
  r.slots[id_.index].object = nullptr;
  r.free.push_back(id_.index);
}

Object* Object::Find(ObjectId id) {
  if (id.index == 0 || gRegistry == nullptr) return nullptr;
  const Registry& r = *gRegistry;
  if (id.index >= r.slots.size()) return nullptr;
  const Slot& s = r.slots[id.index];
  return s.generation == id.generation ? s.object : nullptr;
}

}  // namespace engine
