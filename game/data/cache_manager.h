#pragma once
// CacheManager: the keyed in-memory caches, a scene component under the framework root made by
// CacheKit. It holds named groups (CacheGroup); three standard ones are made at framework start:
// "Default" (hand-over values between screens), "TextureCache" and "MaterialCache".
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "game/data/cache_group.h"

namespace TarnFramework::Core {

class CacheManager : public engine::Component {
 public:
  /// The caches; set by CacheKit, cleared with the framework root.
  static CacheManager* instance;

  std::shared_ptr<CacheGroup> _Default;
  std::shared_ptr<CacheGroup> _Texture;
  std::shared_ptr<CacheGroup> _Material;
  /// Every registered group by name.
  std::map<std::string, std::shared_ptr<CacheGroup>, std::less<>> cacheData;

  /// The standard groups of the caches in use; nullptr while there is none.
  static CacheGroup* Default();
  static CacheGroup* Texture();
  static CacheGroup* Material();

  ~CacheManager() override;

  /// Makes the three standard groups (none of them file-backed).
  void Create();
  /// The group of that name; when there is none and `_isAutoCreate`, a new one (file-backed when
  /// `_isDump`); otherwise nullptr. Valid while the group stays registered.
  CacheGroup* GetGroup(std::string_view _key, bool _isAutoCreate = false, bool _isDump = false);
  /// A new registered group after its Init; nullptr, changing nothing, when the name is taken.
  CacheGroup* CreateGroup(std::string_view _key, bool isDump = true);
  /// Forgets the group (holders of a shared pointer to it keep it).
  void RemoveGroup(std::string_view _key);
};

}  // namespace TarnFramework::Core
