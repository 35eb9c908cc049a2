#pragma once
// CacheKit: the framework kit of the keyed caches (slot 2 of the kit order). It finds or makes the
// CacheManager under the framework root and makes its standard groups. The player's state belongs
// to the run the root starts, so the kit also has a fresh root put GameDefine back to its initial
// values.
#include "game/framework/framewor_kit.h"

namespace TarnFramework::Core {

class CacheManager;

class CacheKit final : public FrameworKit {
 public:
  /// The caches (also CacheManager::instance); a component under the root.
  CacheManager* dataManager = nullptr;

  void OnInit() override;
};

}  // namespace TarnFramework::Core
