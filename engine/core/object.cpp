#include "engine/core/object.h"

#include <cassert>

namespace engine {

namespace {
// One table for the process: generations only grow, so an id is never reused by another object,
// even across runtimes created one after another in tests.
using Slot = detail::ObjectSlot;
struct Registry {
  std::vector<Slot> slots{Slot{}};  // slot 0 is "none"
  std::vector<std::uint32_t> free;
};
Registry& Table() {
  static Registry r;
  return r;
}
}  // namespace

detail::ObjectTableView detail::gObjectTable;

Object::Object() {
  Registry& r = Table();
  std::uint32_t index = 0;
  if (!r.free.empty()) {
    index = r.free.back();
    r.free.pop_back();
  } else {
    index = static_cast<std::uint32_t>(r.slots.size());
    r.slots.push_back({});
  }
  // The lookups read the entries directly; growing may have moved them.
  detail::gObjectTable = {r.slots.data(), r.slots.size()};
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

}  // namespace engine
