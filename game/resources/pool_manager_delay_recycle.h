#pragma once
// PoolManagerDelayRecycle: spreads pool returns over frames. Nodes posted on Msg_PoolRecyleQueue
// (GameObj = the node, or an object carrying one) wait in a queue; each frame returns at most
// recyleNumOneFrame of them from its head, stopping early once the time spent reaches twice the
// frame time. Time is the engine clock's, which stands still within a frame (so headless runs
// repeat exactly); with the game stopped (frame time 0) that makes one return a frame. The
// component drives itself: its late update runs LateLogic once per frame.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/resources/simple_pool.h"

namespace engine {
class Fields;
}

namespace TarnFramework::Core {

class NotifyEvent;
class PoolNode;

class PoolManagerDelayRecycle : public engine::Component {
 public:
  /// Most returns per call.
  int recyleNumOneFrame = 50;
  /// Milliseconds per frame at the target frame rate (integer division; 0 without a target).
  float FrameTime = 0.0f;
  /// Nodes waiting to be returned, oldest first. A node destroyed while waiting is skipped.
  SimpleQueue<engine::Ref<PoolNode>> recyleQueue;
  /// 1 while the queue has work.
  int status = 0;

  /// Listens on Msg_PoolRecyleQueue and reads the frame time.
  void Awake() override;
  void OnDestroy() override;
  void LateUpdate() override { LateLogic(); }

  /// The bus handler: queues the pool node the message carries (a message without one is ignored).
  void OnMsg(NotifyEvent* notify);
  /// Returns queued nodes from the head (see above).
  void RecycleLogic();
  /// RecycleLogic while there is work; once per frame.
  void LateLogic();

  void Fields(engine::Fields& f);
};

}  // namespace TarnFramework::Core
