#pragma once
// PoolManager: the framework's object pools, a scene component under the framework root. It owns
// two groups: DestoryPool, refilled by each level load and emptied when the race scene ends, and
// DontDestoryPool, kept for the whole run (the global models and effects of start-up, under the
// manager's own object). Every operation picks DestoryPool when `isDestoryPool` is true.
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/transform.h"
#include "game/resources/pool_group.h"

namespace TarnFramework::Core {

class PoolNode;

class PoolManager : public engine::Component {
 public:
  /// The pools; set by PoolKit, cleared with the framework root.
  static PoolManager* instance;

  /// Emptied when the race scene ends.
  PoolGroup DestoryPool;
  /// Kept for the run.
  PoolGroup DontDestoryPool;

  PoolManager() = default;
  ~PoolManager() override;

  void SetParent(engine::Transform* _p, bool isDestoryPool = true);
  /// Fills the group with `_number` copies of `_path` (over frames, through the resource manager).
  void LoadRes(const std::string& _path, int _number, bool isDestoryPool = true);
  /// An idle node of the path, now in use; null when there is none.
  PoolNode* Get(std::string_view _path, bool isDestoryPool = true);
  /// Returns a node to its pool (deactivated, out of the logic list). Only a DontDestoryPool node
  /// is re-parented (with `isChangeParent`); a DestoryPool node keeps its parent.
  void Recycle(PoolNode* _node, bool isDestoryPool = true, bool isChangeParent = false);
  void JoinLogic(PoolNode* node, bool isDestoryPool = true);
  void ExitLogic(PoolNode* node, bool isDestoryPool = true);
  void Clear(bool isDestory = false, bool isDestoryPool = true);
  /// Per frame, called by PoolKit: DestoryPool first, then DontDestoryPool. Unscaled seconds.
  void UsingLogic(float deltaTime);

  PoolGroup& Group(bool isDestoryPool) { return isDestoryPool ? DestoryPool : DontDestoryPool; }
};

}  // namespace TarnFramework::Core
