#pragma once
// PoolNode: the component on every pooled object. It knows the resource path it was loaded from
// (the pool key) and the group it belongs to, and can return itself after a lifetime counted in
// real time (the framework's unscaled frame time), so effects go back to their pool on their own.
// A node is idle (inactive, in its group's free list) or in use (active, in the in-use list and
// usually in the group's logic list) between PoolGroup::Get and Recycle.
//
// Pooled kinds derive from it and add their behaviour in OnActive, ChildLogic and Recycle.
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace engine {
class Fields;
}

namespace TarnFramework::Core {

class PoolGroup;

class PoolNode : public engine::Component {
 public:
  /// Resource path: the key of the node's pool.
  std::string path;
  /// Lifetime in seconds after each activation; 0 or less: no automatic return.
  float live = 3.0f;
  /// Owning group; null for a node that no pool loaded. Cleared if the group goes first.
  PoolGroup* manager = nullptr;
  /// The group's container when the node was loaded: where a re-parenting return puts it.
  engine::Ref<engine::Transform> freeParent;
  /// Return under freeParent when the lifetime ends.
  bool isChangeParent = false;
  /// Lifetime left, seconds.
  float leftTime = 0.0f;
  /// 1 while the lifetime counts down, else 0.
  int p_status = 0;

  PoolNode() = default;
  /// Leaves its group's lists: a pooled object destroyed with its scene leaves nothing behind.
  ~PoolNode() override;

  /// Per frame while in the group's logic list: counts the lifetime down and returns the node when
  /// it is over. `_deltaTime`: unscaled seconds.
  virtual void Logic(float _deltaTime);
  /// Per frame while the lifetime counts down (base: nothing).
  virtual void ChildLogic(float /*_deltaTime*/) {}
  /// After each activation, before the countdown starts (base: nothing).
  virtual void OnActive() {}
  /// Back to the pool: routines stop, the object is deactivated, leaves the logic list and goes to
  /// the end of its pool's free list (under freeParent when `_isChangeParent`).
  virtual void Recycle(bool _isChangeParent = false);

  /// Takes the node into use: activates its object, restarts its lifetime, joins the group's logic
  /// list and calls OnActive.
  void Acitve();
  /// Restarts the lifetime countdown from `live` (no countdown when `live` is 0 or less).
  void BeginLogic();

  void Fields(engine::Fields& f);
};

}  // namespace TarnFramework::Core
