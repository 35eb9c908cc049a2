#include "game/resources/pool_node.h"

#include "engine/core/game_object.h"
#include "engine/scene/fields.h"
#include "game/resources/pool_group.h"

namespace TarnFramework::Core {

PoolNode::~PoolNode() {
  if (manager != nullptr) manager->Forget(this);
}

void PoolNode::Logic(float _deltaTime) {
  if (p_status != 1) return;
  leftTime -= _deltaTime;
  ChildLogic(_deltaTime);
  if (leftTime <= 0.0f) {
    p_status = 0;
    Recycle(isChangeParent);
  }
}

void PoolNode::Recycle(bool _isChangeParent) {
  StopAllRoutines();
  gameObject().SetActive(false);
  if (manager == nullptr) return;  // not from a pool: nothing to return to
  manager->ExitLogic(this);
  manager->Recycle(this, _isChangeParent);
}

void PoolNode::Acitve() {
  gameObject().SetActive(true);
  leftTime = live;
  if (manager != nullptr) manager->JoinLogic(this);
  OnActive();
  // Set either way: a node returned early keeps the flag of its unfinished countdown.
  p_status = leftTime > 0.0f ? 1 : 0;
}

void PoolNode::BeginLogic() {
  leftTime = live;
  p_status = leftTime > 0.0f ? 1 : 0;
}

void PoolNode::Fields(engine::Fields& f) {
  f.Field("path", path);
  f.Field("live", live);
  f.Field("isChangeParent", isChangeParent);
}

}  // namespace TarnFramework::Core
