#pragma once
// TaskLogic: the framework's scheduler, ticked once per frame. It runs per-frame actions (chiefly
// SequenceAction chains), completion callbacks of the engine's asynchronous operations, and
// one-shot timed tasks looked at every checkDelay seconds while the scheduler is running.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/async_operation.h"

namespace TarnFramework::Core {

/// A per-frame action registered with the scheduler.
class IAction {
 public:
  virtual ~IAction() = default;
  virtual void Update() = 0;
  virtual void Init() = 0;
  virtual void Destory() = 0;
};

/// A pending timed task.
struct TaskNode {
  /// Called with the node itself once the task is due (or when it is removed as complete).
  std::function<void(TaskNode&)> callback;
  /// Free text of the caller.
  std::string _data;
  /// Real time (seconds since start-up) when the task was added.
  double timestamp = 0.0;
  /// Delay in seconds.
  float time = 0.0f;
  /// The id AddTask returned; stays the same whatever happens to other tasks.
  int id = 0;
};

/// A pending asynchronous operation and what to call once it is done.
struct AsyncOperationNode {
  std::function<void(engine::AsyncOperation&)> callback;
  engine::AsyncOperationPtr op;
};

class TaskLogic {
 public:
  /// The scheduler, set by TaskKit; cleared with the framework root.
  static TaskLogic* Instance;

  /// Seconds between two checks of the timed tasks.
  float checkDelay = 0.15f;
  /// Seconds left until the next check.
  float tick = 0.0f;
  /// Pending timed tasks, in order of adding.
  std::vector<std::unique_ptr<TaskNode>> runingTask;
  /// Registered per-frame actions, in order of registration. The scheduler keeps each alive while
  /// it is registered.
  std::vector<std::shared_ptr<IAction>> actionList;
  /// Pending asynchronous operations, in order of adding.
  std::vector<AsyncOperationNode> asyncOperationNodes;
  /// 0 = timed tasks paused (the initial state), 1 = running.
  int status = 0;

  void AddAction(std::shared_ptr<IAction> _action);
  /// Removes the first registration of the action, if any.
  void RemoveAction(const IAction* _action);
  /// Calls `callback` with the operation on the first frame that finds it done.
  void AddAsyncOperation(engine::AsyncOperationPtr op, std::function<void(engine::AsyncOperation&)> callback);
  /// Adds a timed task due `_time` seconds of real time from now; returns its id.
  int AddTask(std::string _data, float _time, std::function<void(TaskNode&)> callback);
  int AddTask(float _time, std::function<void(TaskNode&)> callback);
  /// Removes the task with this id, calling its callback first when `isComplete`. An id that names
  /// no pending task throws std::out_of_range.
  void RemoveTask(int id, bool isComplete);
  void Pause() { status = 0; }
  void Resume() { status = 1; }

  /// The per-frame entry: actions, then finished asynchronous operations, then (while running)
  /// the timed-task check when its interval is over.
  void Update();

 private:
  void CheckTasks();
  TaskNode* FindTask(int id) const;
  void EraseTask(int id);

  int nextTaskId_ = 0;
  std::vector<int> dueScratch_;
};

}  // namespace TarnFramework::Core
