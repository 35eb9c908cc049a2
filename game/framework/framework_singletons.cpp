#include "game/framework/framework_singletons.h"

#include <vector>

namespace TarnFramework::Core {

namespace {
struct Entry {
  void* slot = nullptr;
  void (*clear)(void*) = nullptr;
  void* owned = nullptr;
  void (*destroy)(void*) = nullptr;
};
std::vector<Entry>& Entries() {
  static std::vector<Entry> entries;
  return entries;
}
}  // namespace

void FrameworkSingletons::Put(void* slot, void (*clear)(void*), void* owned, void (*destroy)(void*)) {
  for (Entry& e : Entries()) {
    if (e.slot != slot) continue;
    // A service installed again replaces the old one; the old object goes now.
    void* old = e.owned;
    void (*oldDestroy)(void*) = e.destroy;
    e.clear = clear;
    e.owned = owned;
    e.destroy = destroy;
    if (old != nullptr && oldDestroy != nullptr) oldDestroy(old);
    return;
  }
  Entries().push_back({slot, clear, owned, destroy});
}

void FrameworkSingletons::Reset() {
  // Take the list first: destroying a service may touch the registry (it may clear a slot of its own).
  std::vector<Entry> entries;
  entries.swap(Entries());
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) it->clear(it->slot);
  for (auto it = entries.rbegin(); it != entries.rend(); ++it)
    if (it->owned != nullptr && it->destroy != nullptr) it->destroy(it->owned);
}

std::size_t FrameworkSingletons::Count() {
  return Entries().size();
}

}  // namespace TarnFramework::Core
