/*
 * Runs a list of load steps strictly one after another. Begin subscribes to the bus and starts the
 * first step; StartStep queues that step's copies with the resource or pool manager and returns.
 * From there OnMsg drives the flow: it counts matching announcements, and the last one advances id
 * and starts the next step. When id passes the end of the list, End unsubscribes and reports
 * completion.
 */
#include "game/resources/res_flow_loader.h"

#include <cassert>
#include <utility>

#include "engine/core/game_object.h"
#include "game/framework/notifacition_manager.h"
#include "game/framework/tarn_debug.h"
#include "game/resources/pool_manager.h"
#include "game/resources/res_manager.h"

namespace TarnFramework::Core {

ResFlowLoader::~ResFlowLoader() {
  Listen(false);
}

ResFlowNode& ResFlowLoader::Add(const std::string& _path, int count, int frameLoad, bool _isInPool,
                                engine::Transform* _parent, bool _isDestoryPool, bool _isInstantiate) {
  ResFlowNode& node = resFlowNodes.emplace_back();
  node.path = _path;
  node.count = count;
  node.frameLoad = frameLoad;
  node.isPoolNode = _isInPool;
  node.poolParent = _parent;
  node.isDestoryPool = _isDestoryPool;
  node.isInstantiate = _isInstantiate;
  return node;
}

// Not instantiating makes the step hand out the loaded resource itself, so no scene object is
// created.
ResFlowNode& ResFlowLoader::AddTexture(const std::string& _path) {
  return Add(_path, 1, 1, false, nullptr, false, false);
}

ResFlowNode& ResFlowLoader::AddMaterial(const std::string& _path) {
  return Add(_path, 1, 1, false, nullptr, false, false);
}

// Copies each step, data included. StartStep rereads the list size, so steps appended by a
// progress callback during the run are still reached.
void ResFlowLoader::Add(const std::vector<ResFlowNode>& nodes) {
  for (const ResFlowNode& n : nodes) resFlowNodes.push_back(n);
}

void ResFlowLoader::Listen(bool on) {
  // Keeps subscribing and unsubscribing paired: the destructor after a normal End does nothing.
  if (on == listening_) return;
  listening_ = on;
  const auto handler = EventListenerDelegate::Bind<ResFlowLoader, &ResFlowLoader::OnMsg>(this);
  if (on)
    NotifacitionManager::AddObserver(NotifyType::Msg_Resouce_Load, handler);
  else
    NotifacitionManager::RemoveObserver(NotifyType::Msg_Resouce_Load, handler);
}

void ResFlowLoader::Begin(std::function<void()> action) {
  callback = std::move(action);
  // Must come before StartStep: a plan that is empty or has only zero-count steps reaches End
  // inside that call, and subscribing afterwards would leave a finished flow listening.
  Listen(true);
  id = 0;
  StartStep();
}

void ResFlowLoader::StartStep() {
  // Loops only past steps with a count below 1; a step that loads something leaves the function
  // and is resumed from OnMsg.
  while (id >= 0 && id < static_cast<int>(resFlowNodes.size())) {
    const ResFlowNode& step = resFlowNodes[static_cast<std::size_t>(id)];
    currentPath = step.path;
    currentCount = step.count;
    currentParent = step.poolParent;
    isPool = step.isPoolNode;
    if (ResManager::instance != nullptr) ResManager::instance->frameLoadNum = step.frameLoad;
    if (currentCount >= 1) {
      if (!isPool) {
        assert(ResManager::instance != nullptr && "a load plan needs the framework's resource kit");
        if (ResManager::instance == nullptr) {
          TarnDebug::Error("ResFlowLoader: no resource manager to load " + currentPath);
          return;
        }
        ResManager::instance->LoadRes(currentPath, currentCount, nullptr, step.isInstantiate, step.data);
      } else {
        assert(PoolManager::instance != nullptr && "a pool step needs the framework's pool kit");
        if (PoolManager::instance == nullptr) {
          TarnDebug::Error("ResFlowLoader: no pool manager to fill with " + currentPath);
          return;
        }
        // The container and pool choice are set before the request that fills the pool.
        PoolManager::instance->SetParent(step.poolParent.Get(), step.isDestoryPool);
        PoolManager::instance->LoadRes(currentPath, currentCount, step.isDestoryPool);
      }
      return;  // the step goes on as its copies are announced
    }
    // Nothing to wait for: no copy would ever be announced, so the step is complete now.
    const std::string path = currentPath;
    if (flowLoaderCallback != nullptr) flowLoaderCallback->OnStepComplete(path);
    ++id;
  }
  End();
}

void ResFlowLoader::OnMsg(NotifyEvent* notify) {
  // Matching is by path alone, so the queue's closing "All" message and other paths are ignored.
  // After End, id equals the list size, so the listening check also keeps the index below in
  // range.
  if (notify == nullptr || !listening_ || notify->Cmd != currentPath) return;
  const ResFlowNode& step = resFlowNodes[static_cast<std::size_t>(id)];
  // With a count of 2, the first copy reports 1 left and the second 0, which completes the step.
  // Null copies of a missing path count too, so such a step still finishes.
  currentCount -= 1;
  // Pooled copies keep the parent their pool gave them. A resource handed out as itself, or a null
  // copy, fails the cast and is not moved.
  if (!isPool) {
    if (auto* go = dynamic_cast<engine::GameObject*>(notify->GameObj))
      go->transform().SetParent(currentParent.Get());
  }
  if (flowLoaderCallback != nullptr)
    flowLoaderCallback->OnObjectLoad(notify->GameObj, currentPath, currentCount, step.data);
  if (currentCount == 0) {
    if (flowLoaderCallback != nullptr) flowLoaderCallback->OnStepComplete(currentPath);
    ++id;
    StartStep();
  }
}

void ResFlowLoader::End() {
  // Unsubscribing first means IsRunning is already false when the listener and the end action run.
  Listen(false);
  // Taken out first: the end action may let the flow go.
  IResFlowLoaderCallback* listener = flowLoaderCallback;
  std::function<void()> action = std::move(callback);
  // A moved-from std::function has an unspecified value, so it is cleared explicitly.
  callback = nullptr;
  if (listener != nullptr) listener->OnAllComplete();
  if (action) action();
}

}  // namespace TarnFramework::Core
