#pragma once
// PoolGroup: pools of scene objects keyed by resource path. Filling goes through the resource
// manager (copies arrive over frames under its budget); taking and returning only move list
// entries and toggle activation, so a warm pool never loads, instantiates or allocates. Pools never
// grow on demand: an exhausted pool hands out null. Returned nodes go to the end of the free list,
// so nodes are reused round-robin.
#include <any>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "game/resources/res_manager.h"

namespace TarnFramework::Core {

class PoolNode;

class PoolGroup final : public IResLoadCallback {
 public:
  using NodeList = std::vector<PoolNode*>;
  using NodeMap = std::map<std::string, NodeList, std::less<>>;

  /// Container of loaded copies; must be set before loading.
  engine::Ref<engine::Transform> parent;
  /// Idle copies per path, oldest first.
  NodeMap freeData;
  /// Copies handed out per path.
  NodeMap usingData;
  /// Copies that get Logic every frame, in order of activation.
  NodeList logicData;

  PoolGroup() = default;
  /// Nodes that still name this group forget it.
  ~PoolGroup() override;
  PoolGroup(const PoolGroup&) = delete;
  PoolGroup& operator=(const PoolGroup&) = delete;

  void SetParent(engine::Transform* _p) { parent = _p; }
  /// Queues `_number` copies of `_path` with the resource manager; they join the pool as they
  /// arrive. Without a parent nothing is loaded (an error is logged).
  void LoadRes(const std::string& _path, int _number);
  /// A copy arrived: it becomes an idle node of the path's pool, under the group's container.
  void OnLoad(const std::string& path, engine::Object* _obj, const std::any& _data) override;
  /// The oldest idle node of the path, now in use and active; null for an unknown path or an
  /// exhausted pool.
  PoolNode* Get(std::string_view _path);
  /// Moves an in-use node to the end of its free list (under its freeParent when `ChangeParent`).
  /// A node the group does not hold in use (unknown path, already idle) changes no list.
  void Recycle(PoolNode* _node, bool ChangeParent = false);
  /// Logic of every node in the logic list, in order. `deltaTime`: unscaled seconds.
  void UsingLogic(float deltaTime);
  /// Adds the node to the logic list (once).
  void JoinLogic(PoolNode* node);
  void ExitLogic(PoolNode* node);
  /// Empties every list, forgets every path and the parent; with `isDestory` the objects of all
  /// idle and in-use nodes are destroyed too (at the end of the frame).
  void Clear(bool isDestory = false);

  /// Idle nodes of a path (0 when unknown).
  std::size_t FreeCount(std::string_view _path) const;
  /// In-use nodes of a path (0 when unknown).
  std::size_t UsingCount(std::string_view _path) const;

 private:
  friend class PoolNode;
  /// Makes `node` name this group (taking it from another group if needed).
  void Adopt(PoolNode* node);
  /// Drops every trace of `node` (it is going away).
  void Forget(PoolNode* node);

  /// Every node whose manager is this group, also those forgotten by Clear.
  NodeList members_;
  /// Nodes this group made from loaded copies; the logic list is kept this large.
  std::size_t loadedNodes_ = 0;
};

}  // namespace TarnFramework::Core
