#include "engine/store/prefs.h"

namespace engine {

KeyValueStore* Prefs::bound_ = nullptr;

void Prefs::Bind(KeyValueStore* store) {
  bound_ = store;
}

KeyValueStore& Prefs::Current() {
  if (bound_ != nullptr) return *bound_;
  // Built on first use and never destroyed, so calls during static teardown still find it.
  static KeyValueStore* const fallback = new KeyValueStore();
  return *fallback;
}

}  // namespace engine
