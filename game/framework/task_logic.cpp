#include "game/framework/task_logic.h"

#include <cassert>
#include <stdexcept>
#include <utility>

#include "engine/core/time.h"

namespace TarnFramework::Core {

namespace {
// Frame lengths of 1/60 s do not add up exactly: a wait that is over to the nanosecond is over.
constexpr double kTimeSlack = 1e-9;
}  // namespace

TaskLogic* TaskLogic::Instance = nullptr;

void TaskLogic::AddAction(std::shared_ptr<IAction> _action) {
  if (_action == nullptr) return;
  actionList.push_back(std::move(_action));
}

void TaskLogic::RemoveAction(const IAction* _action) {
  for (auto it = actionList.begin(); it != actionList.end(); ++it) {
    if (it->get() == _action) {
      actionList.erase(it);
      return;
    }
  }
}

void TaskLogic::AddAsyncOperation(engine::AsyncOperationPtr op,
                                  std::function<void(engine::AsyncOperation&)> callback) {
  assert(op != nullptr && "AddAsyncOperation needs an operation");
  if (op == nullptr) return;
  asyncOperationNodes.push_back({std::move(callback), std::move(op)});
}

int TaskLogic::AddTask(std::string _data, float _time, std::function<void(TaskNode&)> callback) {
  auto node = std::make_unique<TaskNode>();
  node->callback = std::move(callback);
  node->_data = std::move(_data);
  node->timestamp = engine::Time::RealtimeSinceStartup();
  node->time = _time;
  // A counter, not the position: removing an earlier task must not make this id name another.
  node->id = nextTaskId_++;
  const int id = node->id;
  runingTask.push_back(std::move(node));
  return id;
}

int TaskLogic::AddTask(float _time, std::function<void(TaskNode&)> callback) {
  return AddTask("", _time, std::move(callback));
}

TaskNode* TaskLogic::FindTask(int id) const {
  for (const auto& node : runingTask)
    if (node->id == id) return node.get();
  return nullptr;
}

void TaskLogic::EraseTask(int id) {
  for (auto it = runingTask.begin(); it != runingTask.end(); ++it) {
    if ((*it)->id == id) {
      runingTask.erase(it);
      return;
    }
  }
}

void TaskLogic::RemoveTask(int id, bool isComplete) {
  TaskNode* node = FindTask(id);
  if (node == nullptr) throw std::out_of_range("RemoveTask: no pending task with id " + std::to_string(id));
  if (isComplete && node->callback) {
    // The callback may add or remove tasks: the node itself stays put (it is held by pointer),
    // but it is looked up again before it goes.
    auto callback = node->callback;
    callback(*node);
    node = FindTask(id);
    if (node == nullptr) return;
  }
  node->callback = nullptr;
  EraseTask(id);
}

void TaskLogic::Update() {
  // 1. Actions, by position; the length is read again at every step, so an action that
  // unregisters during the walk may push the next one to the following frame.
  for (std::size_t i = 0; i < actionList.size(); ++i) {
    const std::shared_ptr<IAction> action = actionList[i];  // alive even if it unregisters itself
    action->Update();
  }

  // 2. Finished asynchronous operations. A callback that fails is offered again next frame.
  for (std::size_t i = 0; i < asyncOperationNodes.size();) {
    if (!asyncOperationNodes[i].op->isDone()) {
      ++i;
      continue;
    }
    // Moved out for the call: the callback may add nodes, which can move the list.
    auto callback = std::move(asyncOperationNodes[i].callback);
    const engine::AsyncOperationPtr op = asyncOperationNodes[i].op;
    try {
      if (callback) callback(*op);
    } catch (...) {
      // Errors of completion callbacks are dropped; the node is kept and offered again.
      asyncOperationNodes[i].callback = std::move(callback);
      ++i;
      continue;
    }
    asyncOperationNodes.erase(asyncOperationNodes.begin() + static_cast<std::ptrdiff_t>(i));
  }

  // 3. Timed tasks, every checkDelay seconds while running.
  if (status != 1) return;
  tick -= engine::Time::UnscaledDeltaTime();
  if (tick <= 0.0f) {
    CheckTasks();
    tick = checkDelay;
  }
}

void TaskLogic::CheckTasks() {
  const double now = engine::Time::RealtimeSinceStartup();
  dueScratch_.clear();
  for (const auto& node : runingTask)
    if (node->time <= now - node->timestamp + kTimeSlack) dueScratch_.push_back(node->id);
  for (std::size_t i = 0; i < dueScratch_.size(); ++i) {
    const int id = dueScratch_[i];
    TaskNode* node = FindTask(id);
    if (node == nullptr) continue;  // removed by an earlier callback of this check
    if (node->callback) {
      // A copy for the call: the callback may remove its own task.
      auto callback = node->callback;
      callback(*node);
      node = FindTask(id);
      if (node == nullptr) continue;
    }
    node->callback = nullptr;
    EraseTask(id);
  }
}

}  // namespace TarnFramework::Core
