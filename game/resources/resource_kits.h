#pragma once
// The kits of the framework root that own the object pools (kit 4) and the resource loader (kit 7).
// Each finds its manager among the root's active children or makes it on a new child object.
#include "game/framework/framewor_kit.h"

namespace TarnFramework::Core {

class PoolManager;
class ResManager;

/// Owns the object pools and runs their per-frame logic.
class PoolKit final : public FrameworKit {
 public:
  /// The pools (also PoolManager::instance); a component under the root.
  PoolManager* poolManager = nullptr;

  void OnInit() override;
  /// PoolManager::UsingLogic with the unscaled frame time, so pooled lifetimes run in real time.
  void OnUpdate(float deltaTime) override;
};

/// Owns the resource loader and runs its per-frame hand-out.
class ResourceKit final : public FrameworKit {
 public:
  /// The loader (also ResManager::instance); a component under the root.
  ResManager* resManager = nullptr;

  void OnInit() override;
  void OnUpdate(float deltaTime) override;
};

}  // namespace TarnFramework::Core
