/*
 * Takes pool nodes from bus messages and returns them during late updates, so a burst of returns
 * is spread out. OnMsg only queues the node and raises status; LateLogic calls RecycleLogic while
 * status is 1, and RecycleLogic lowers it once the queue is empty.
 */
#include "game/resources/pool_manager_delay_recycle.h"

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/scene/fields.h"
#include "game/framework/notifacition_manager.h"
#include "game/resources/pool_node.h"

namespace TarnFramework::Core {

namespace {
constexpr std::size_t kQueueStart = 64;  // returns queued at once in a busy frame, roughly
}  // namespace

void PoolManagerDelayRecycle::Awake() {
  recyleQueue.reserve(kQueueStart);
  NotifacitionManager::AddObserver(
      NotifyType::Msg_PoolRecyleQueue,
      EventListenerDelegate::Bind<PoolManagerDelayRecycle, &PoolManagerDelayRecycle::OnMsg>(this));
  const int fps = engine::Time::TargetFrameRate();
  // A target of 60 gives 16, not 16.67; the test also avoids dividing by zero.
  FrameTime = fps > 0 ? static_cast<float>(1000 / fps) : 0.0f;
}

void PoolManagerDelayRecycle::OnDestroy() {
  NotifacitionManager::RemoveObserver(
      NotifyType::Msg_PoolRecyleQueue,
      EventListenerDelegate::Bind<PoolManagerDelayRecycle, &PoolManagerDelayRecycle::OnMsg>(this));
}

void PoolManagerDelayRecycle::OnMsg(NotifyEvent* notify) {
  if (notify == nullptr) return;
  PoolNode* node = dynamic_cast<PoolNode*>(notify->GameObj);
  if (node == nullptr)
    if (auto* go = dynamic_cast<engine::GameObject*>(notify->GameObj)) node = go->GetComponent<PoolNode>();
  if (node == nullptr) return;
  status = 1;
  recyleQueue.push(node);
}

void PoolManagerDelayRecycle::RecycleLogic() {
  const double start = gameObject().runtime().clock().Now();
  const double limit = 2.0 * engine::Time::DeltaTime();
  // The count is taken before the loop, so nodes queued during a return wait for a later call.
  // With 120 waiting and a cap of 50, at least three calls are needed.
  std::size_t n = recyleQueue.size();
  if (n > static_cast<std::size_t>(recyleNumOneFrame < 0 ? 0 : recyleNumOneFrame))
    n = static_cast<std::size_t>(recyleNumOneFrame < 0 ? 0 : recyleNumOneFrame);
  for (std::size_t i = 0; i < n; ++i) {
    const engine::Ref<PoolNode> ref = recyleQueue.pop();
    // A node destroyed while waiting reads as null here, yet its entry still uses up one turn of
    // the loop.
    if (PoolNode* node = ref.Get()) node->Recycle(false);
    // Tested after the return, so a call with n above 0 makes progress even when the limit is 0.
    if (gameObject().runtime().clock().Now() - start >= limit) break;
  }
  status = recyleQueue.empty() ? 0 : 1;
}

void PoolManagerDelayRecycle::LateLogic() {
  if (status == 1) RecycleLogic();
}

void PoolManagerDelayRecycle::Fields(engine::Fields& f) {
  f.Field("recyleNumOneFrame", recyleNumOneFrame);
}

}  // namespace TarnFramework::Core
