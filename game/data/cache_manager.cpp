/*
 * Owns the named cache groups and gives static access to three standard ones. Create registers
 * those and keeps extra shared pointers to them, which the static getters return through the
 * current instance. Until Create has run on that instance, they return null.
 */
#include "game/data/cache_manager.h"

namespace TarnFramework::Core {

CacheManager* CacheManager::instance = nullptr;

CacheManager::~CacheManager() {
  // Destroying an older manager must not clear the pointer to a newer one.
  if (instance == this) instance = nullptr;
}

CacheGroup* CacheManager::Default() {
  return instance != nullptr ? instance->_Default.get() : nullptr;
}

CacheGroup* CacheManager::Texture() {
  return instance != nullptr ? instance->_Texture.get() : nullptr;
}

CacheGroup* CacheManager::Material() {
  return instance != nullptr ? instance->_Material.get() : nullptr;
}

void CacheManager::Create() {
  CreateGroup("Default", false);
  CreateGroup("TextureCache", false);
  CreateGroup("MaterialCache", false);
  // Looked up rather than taken from CreateGroup, which returns nullptr for a taken name, so a
  // repeated Create still finds the existing groups.
  _Default = cacheData.count("Default") != 0 ? cacheData.find("Default")->second : nullptr;
  _Texture = cacheData.count("TextureCache") != 0 ? cacheData.find("TextureCache")->second : nullptr;
  _Material = cacheData.count("MaterialCache") != 0 ? cacheData.find("MaterialCache")->second : nullptr;
}

CacheGroup* CacheManager::GetGroup(std::string_view _key, bool _isAutoCreate, bool _isDump) {
  // An existing group is returned as it is; _isDump counts only when one is created.
  if (const auto it = cacheData.find(_key); it != cacheData.end()) return it->second.get();
  if (_isAutoCreate) return CreateGroup(_key, _isDump);
  return nullptr;
}

CacheGroup* CacheManager::CreateGroup(std::string_view _key, bool isDump) {
  if (cacheData.find(_key) != cacheData.end()) return nullptr;
  auto group = std::make_shared<CacheGroup>();
  group->name = std::string(_key);
  group->isDump = isDump;
  group->Init();
  CacheGroup* raw = group.get();
  cacheData.emplace(std::string(_key), std::move(group));
  return raw;
}

void CacheManager::RemoveGroup(std::string_view _key) {
  if (const auto it = cacheData.find(_key); it != cacheData.end()) cacheData.erase(it);
}

}  // namespace TarnFramework::Core
