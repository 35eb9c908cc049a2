/*
 * Keeps keyed values in one map per type and, for file-backed groups, carries four of those maps
 * to and from JSON files. Init either loads an existing folder through Read or starts with empty
 * value maps; after that the setters change memory only, until Dump writes the files. All groups
 * share one bound data folder. ReserveRoom prepares detached map entries, which the int, bool and
 * float setters use up through Store and Insert when a key is new.
 */
#include "game/data/cache_group.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/store/data_folder.h"

namespace TarnFramework::Core {

namespace {

// Not owned, and looked up afresh by each Init, Read and Dump, so binding another folder redirects
// groups that already exist. It must stay alive while bound.
const engine::DataFolder* g_folder = nullptr;

// A file's JSON object, or nothing when it is missing or not an object.
std::optional<nlohmann::json> ReadObject(const engine::DataFolder& folder, const std::string& file) {
  const std::optional<std::string> text = folder.ReadText(file);
  if (!text) return std::nullopt;
  // With exceptions turned off, malformed text comes back as a discarded value, which the next
  // line treats like a missing file.
  nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
  return doc;
}

bool FitsInt(const nlohmann::json& v) {
  if (v.is_number_integer()) {
    const auto i = v.get<std::int64_t>();
    return i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max();
  }
  if (v.is_number_unsigned())
    return v.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max());
  return false;
}

// A value such as 1e39 is a valid double but exceeds the float range of about 3.4e38, and
// converting it would be undefined, so it is refused here before Read casts it.
bool FitsFloat(const nlohmann::json& v) {
  if (!v.is_number()) return false;
  const double d = v.get<double>();
  return std::isfinite(d) && std::fabs(d) <= std::numeric_limits<float>::max();
}

// Detached entries for a map, keys with room for kRoomKeyLength characters, topped up to `entries`.
template <class V>
void TopUp(std::vector<typename CacheGroup::Map<V>::node_type>& spare, std::size_t entries) {
  if (spare.size() >= entries) return;
  spare.reserve(entries);
  CacheGroup::Map<V> scratch;
  while (spare.size() < entries) {
    scratch.emplace(std::string(), V{});
    // Extracting the entry empties the scratch map again, so the same empty key can be used on
    // every pass. The key can be changed only while the entry is outside a map, which is why its
    // capacity is reserved here.
    auto node = scratch.extract(scratch.begin());
    node.key().reserve(CacheGroup::kRoomKeyLength);
    spare.push_back(std::move(node));
  }
}

// Stores `v` under `key`, which the map lacks: in a kept entry when one is left and the key fits it.
template <class V>
typename CacheGroup::Map<V>::iterator Insert(CacheGroup::Map<V>& map,
                                             std::vector<typename CacheGroup::Map<V>::node_type>& spare,
                                             std::string_view key, V v) {
  // A key too long for the reserved capacity takes the ordinary allocating path and leaves the
  // kept entry for a later key.
  if (spare.empty() || key.size() > spare.back().key().capacity())
    return map.emplace(std::string(key), v).first;
  auto node = std::move(spare.back());
  spare.pop_back();
  node.key().assign(key);
  node.mapped() = v;
  // Linking a detached entry into the map allocates nothing. The key must be absent, as the
  // callers have checked: otherwise the old value would stay and this entry would be lost.
  return map.insert(std::move(node)).position;
}

// Sets the value of `key`, making the entry when it is new; an existing key costs no string.
template <class V>
void Store(CacheGroup::Map<V>& map, std::vector<typename CacheGroup::Map<V>::node_type>& spare,
           std::string_view key, V v) {
  // The map's transparent comparator lets find take the string_view directly, without building a
  // std::string.
  if (const auto it = map.find(key); it != map.end())
    it->second = v;
  else
    Insert(map, spare, key, v);
}

}  // namespace

void CacheGroup::BindDataFolder(const engine::DataFolder* folder) {
  g_folder = folder;
}

const engine::DataFolder* CacheGroup::BoundDataFolder() {
  return g_folder;
}

// The group's name doubles as its folder name, so it has to be set before Init runs.
std::string CacheGroup::RelativeFolder() const {
  return name;
}

// An unusable or unbound folder leaves path empty and the group in memory only. Stored objects are
// left alone on every route.
void CacheGroup::Init() {
  if (isDump && g_folder != nullptr && g_folder->IsUsable()) {
    path = g_folder->Root().string() + "/" + name + "/";
    if (g_folder->Exists(RelativeFolder())) {
      Read();
      // Read has already emptied the value maps before filling them, so CreateData must not run
      // after it.
      return;
    }
    g_folder->CreateFolder(RelativeFolder());
  }
  CreateData();
}

void CacheGroup::ReserveRoom(std::size_t entries) {
  TopUp<int>(spareInts_, entries);
  TopUp<bool>(spareBools_, entries);
  TopUp<float>(spareFloats_, entries);
}

void CacheGroup::SetInt(std::string_view key, int v) {
  Store(intData, spareInts_, key, v);
}

void CacheGroup::AddInt(std::string_view key, int v) {
  const auto it = intData.find(key);
  if (it == intData.end()) {
    Insert(intData, spareInts_, key, v);
    return;
  }
  // Counters never wrap round to a negative number.
  const long long sum = static_cast<long long>(it->second) + v;
  // With 2147483600 stored and 100 added, the sum 2147483700 fits a long long and is cut to
  // 2147483647.
  it->second = static_cast<int>(
      std::clamp<long long>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int CacheGroup::GetInt(std::string_view key, int _default) const {
  const auto it = intData.find(key);
  return it == intData.end() ? _default : it->second;
}

void CacheGroup::SetBool(std::string_view key, bool v) {
  Store(boolData, spareBools_, key, v);
}

bool CacheGroup::GetBool(std::string_view key, bool _default) const {
  const auto it = boolData.find(key);
  return it == boolData.end() ? _default : it->second;
}

void CacheGroup::SetFloat(std::string_view key, float v) {
  Store(floatData, spareFloats_, key, v);
}

float CacheGroup::GetFloat(std::string_view key, float _default) const {
  const auto it = floatData.find(key);
  return it == floatData.end() ? _default : it->second;
}

void CacheGroup::SetString(std::string_view key, std::string_view v) {
  stringData.insert_or_assign(std::string(key), std::string(v));
}

std::string CacheGroup::GetString(std::string_view key, std::string_view _default) const {
  const auto it = stringData.find(key);
  return it == stringData.end() ? std::string(_default) : it->second;
}

void CacheGroup::SetObject(std::string_view key, std::any v) {
  objData.insert_or_assign(std::string(key), std::move(v));
}

std::any CacheGroup::GetObject(std::string_view key, std::any _default) const {
  const auto it = objData.find(key);
  // The std::any is copied, so a stored shared_ptr yields another owner of the same object.
  return it == objData.end() ? _default : it->second;
}

void CacheGroup::Remove(std::string_view key) {
  // The maps are independent, so one key may exist in several of them at once and each is checked.
  if (auto it = intData.find(key); it != intData.end()) intData.erase(it);
  if (auto it = boolData.find(key); it != boolData.end()) boolData.erase(it);
  if (auto it = stringData.find(key); it != stringData.end()) stringData.erase(it);
  if (auto it = objData.find(key); it != objData.end()) objData.erase(it);
}

void CacheGroup::Clear() {
  intData.clear();
  boolData.clear();
  stringData.clear();
  objData.clear();
}

void CacheGroup::Dump() const {
  if (!isDump || g_folder == nullptr || !g_folder->IsUsable()) return;
  if (!g_folder->Exists(RelativeFolder())) g_folder->CreateFolder(RelativeFolder());
  nlohmann::json ints = nlohmann::json::object();
  for (const auto& [k, v] : intData) ints[k] = v;
  nlohmann::json bools = nlohmann::json::object();
  for (const auto& [k, v] : boolData) bools[k] = v;
  nlohmann::json strings = nlohmann::json::object();
  for (const auto& [k, v] : stringData) strings[k] = v;
  nlohmann::json floats = nlohmann::json::object();
  // A NaN or infinite float is written as JSON null, which Read then skips as not being a number.
  for (const auto& [k, v] : floatData) floats[k] = v;
  // Strings the game did not write itself may hold broken UTF-8: replace it rather than throw.
  const auto text = [](const nlohmann::json& j) {
    // Indents by 2 and leaves non-ASCII characters as UTF-8 instead of escaping them.
    return j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
  };
  g_folder->WriteText(RelativeFolder() + "/intData", text(ints));
  g_folder->WriteText(RelativeFolder() + "/boolData", text(bools));
  g_folder->WriteText(RelativeFolder() + "/stringData", text(strings));
  g_folder->WriteText(RelativeFolder() + "/floatData", text(floats));
}

void CacheGroup::Read() {
  // Emptied before the checks, so values not found in the files do not linger from earlier use.
  CreateData();
  if (!isDump || g_folder == nullptr || !g_folder->IsUsable()) return;
  // Entries of the wrong kind are skipped: a damaged file costs its bad entries, never the group.
  if (auto doc = ReadObject(*g_folder, RelativeFolder() + "/intData"))
    for (const auto& [k, v] : doc->items())
      if (FitsInt(v)) intData.insert_or_assign(k, v.get<int>());
  if (auto doc = ReadObject(*g_folder, RelativeFolder() + "/boolData"))
    for (const auto& [k, v] : doc->items())
      if (v.is_boolean()) boolData.insert_or_assign(k, v.get<bool>());
  if (auto doc = ReadObject(*g_folder, RelativeFolder() + "/stringData"))
    for (const auto& [k, v] : doc->items())
      if (v.is_string()) stringData.insert_or_assign(k, v.get<std::string>());
  // Whole numbers such as 1 are accepted too, since any JSON number counts.
  if (auto doc = ReadObject(*g_folder, RelativeFolder() + "/floatData"))
    for (const auto& [k, v] : doc->items())
      if (FitsFloat(v)) floatData.insert_or_assign(k, static_cast<float>(v.get<double>()));
}

void CacheGroup::CreateData() {
  intData.clear();
  boolData.clear();
  stringData.clear();
  floatData.clear();
}

}  // namespace TarnFramework::Core
