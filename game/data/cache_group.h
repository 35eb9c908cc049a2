#pragma once
// CacheGroup: one named group of the keyed in-memory caches: ints, bools, floats, strings and shared
// objects (tables, textures, materials, the boss progress) under string keys. Nothing here survives a
// restart unless the group is file-backed and dumped: a file-backed group keeps its four value maps
// as JSON files in a folder named after the group inside the game's data folder.
#include <any>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace engine {
class DataFolder;
}

namespace TarnFramework::Core {

class CacheGroup {
 public:
  template <class V>
  using Map = std::map<std::string, V, std::less<>>;

  Map<int> intData;
  Map<bool> boolData;
  Map<float> floatData;
  Map<std::string> stringData;
  /// Objects are held as std::shared_ptr<T> inside the std::any (see GetObject<T>).
  Map<std::any> objData;
  std::string name;
  /// Folder of the group's files ("<data folder>/<name>/"); empty when not file-backed.
  std::string path;
  /// The group is backed by files.
  bool isDump = false;

  /// The data folder file-backed groups live in (not owned; the game binds it at start-up, tests bind a
  /// fresh one). With none bound a file-backed group behaves as a plain one.
  static void BindDataFolder(const engine::DataFolder* folder);
  static const engine::DataFolder* BoundDataFolder();

  /// A file-backed group reads its files when its folder exists, or makes the folder; then (and for
  /// every other group) the value maps start empty unless they were read.
  void Init();

  void SetInt(std::string_view key, int v);
  /// Adds `v` to the stored int, or stores `v` for a new key.
  void AddInt(std::string_view key, int v);
  int GetInt(std::string_view key, int _default = 0) const;
  void SetBool(std::string_view key, bool v);
  bool GetBool(std::string_view key, bool _default = false) const;
  void SetFloat(std::string_view key, float v);
  float GetFloat(std::string_view key, float _default = 0.0f) const;
  void SetString(std::string_view key, std::string_view v);
  std::string GetString(std::string_view key, std::string_view _default = {}) const;
  /// Stores any value; objects should be stored as std::shared_ptr<T> so GetObject<T> finds them.
  void SetObject(std::string_view key, std::any v);
  template <class T>
  void SetObject(std::string_view key, std::shared_ptr<T> v) {
    SetObject(key, std::any(std::move(v)));
  }
  /// The stored value, or `_default`.
  std::any GetObject(std::string_view key, std::any _default = {}) const;
  /// The object stored as std::shared_ptr<T>; `_default` when the key is absent. Throws
  /// std::runtime_error when the key holds something else.
  template <class T>
  std::shared_ptr<T> GetObject(std::string_view key, std::shared_ptr<T> _default = nullptr) const {
    const auto it = objData.find(key);
    if (it == objData.end()) return _default;
    if (const auto* p = std::any_cast<std::shared_ptr<T>>(&it->second)) return *p;
    throw std::runtime_error("CacheGroup \"" + name + "\": \"" + std::string(key) + "\" holds a " +
                             it->second.type().name() + ", not the object asked for");
  }

  /// Longest key a kept entry (ReserveRoom) takes without touching the heap.
  static constexpr std::size_t kRoomKeyLength = 31;
  /// Keeps room for at least `entries` new int, bool and float entries each, made now: a Set or Add
  /// of a key the group lacks then takes a kept entry instead of the heap (a race's ending stores
  /// its result this way). The maps do not change, so readers see nothing new; the room outlasts
  /// Clear and CreateData.
  void ReserveRoom(std::size_t entries);
  /// Kept entries left for new int keys (and as many for bools and for floats).
  std::size_t RoomLeft() const { return spareInts_.size(); }

  /// Deletes `key` from the int, bool, string and object maps (floats stay).
  void Remove(std::string_view key);
  /// Empties the int, bool, string and object maps (floats stay).
  void Clear();
  /// File-backed groups: writes the four value maps to their files as indented JSON.
  void Dump() const;
  /// File-backed groups: reads the four value maps back; a missing or unreadable file, or one that
  /// is not a JSON object, gives an empty map.
  void Read();
  /// Empties the int, bool, string and float maps.
  void CreateData();

 private:
  std::string RelativeFolder() const;

  std::vector<Map<int>::node_type> spareInts_;
  std::vector<Map<bool>::node_type> spareBools_;
  std::vector<Map<float>::node_type> spareFloats_;
};

}  // namespace TarnFramework::Core
