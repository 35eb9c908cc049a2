#pragma once
// The static preferences the game code calls, bound to the running game's store. With no store
// bound, calls go to a process-wide in-memory store, so early or late calls never crash (and
// never save).
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "engine/store/key_value_store.h"

namespace engine {

class Prefs {
 public:
  /// Points the facade at `store` (not owned; a store unbinds itself when destroyed).
  /// nullptr goes back to the in-memory store.
  static void Bind(KeyValueStore* store);
  /// The bound store, or nullptr when the in-memory fallback is in use.
  static KeyValueStore* Bound() { return bound_; }
  /// The store calls go to: the bound one or the in-memory fallback.
  static KeyValueStore& Current();

  static std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) {
    return Current().GetInt(key, defaultValue);
  }
  static float GetFloat(std::string_view key, float defaultValue = 0.0f) {
    return Current().GetFloat(key, defaultValue);
  }
  static std::string GetString(std::string_view key, std::string_view defaultValue = {}) {
    return Current().GetString(key, defaultValue);
  }
  /// Each write is committed before it returns (true) unless it sits inside a Transaction.
  static bool SetInt(std::string_view key, std::int32_t value) { return Current().SetInt(key, value); }
  static bool SetFloat(std::string_view key, float value) { return Current().SetFloat(key, value); }
  static bool SetString(std::string_view key, std::string_view value) {
    return Current().SetString(key, value);
  }
  static bool HasKey(std::string_view key) { return Current().HasKey(key); }
  static bool DeleteKey(std::string_view key) { return Current().DeleteKey(key); }
  static bool DeleteAll() { return Current().DeleteAll(); }
  /// Runs `body` as one transaction on the current store (see KeyValueStore::Transaction).
  template <typename F>
  static bool Transaction(F&& body) {
    return Current().Transaction(std::forward<F>(body));
  }

 private:
  static KeyValueStore* bound_;
};

}  // namespace engine
