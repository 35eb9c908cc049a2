#pragma once
// The kits of the framework's own services: the event bus, the task scheduler and the per-frame
// updater registry.
#include "game/framework/framewor_kit.h"

namespace TarnFramework::Core {

class TaskLogic;
class UpdaterManager;

/// Makes the event bus (and its pool of 100 events).
class EventKit final : public FrameworKit {
 public:
  void OnInit() override;
};

/// Makes the scheduler and ticks it every frame.
class TaskKit final : public FrameworKit {
 public:
  /// The scheduler (also TaskLogic::Instance). Owned by the framework's singleton registry.
  TaskLogic* timerTask = nullptr;

  /// A new TaskLogic whose checkDelay is the root's task_tick.
  void OnInit() override;
  void OnUpdate(float deltaTime) override;
};

/// Makes the updater registry and runs its pass every frame.
class UpdaterKit final : public FrameworKit {
 public:
  /// The registry (also UpdaterManager::I). Owned by the framework's singleton registry.
  UpdaterManager* manager = nullptr;

  void OnInit() override;
  void OnUpdate(float deltaTime) override;
  void OnDestory() override;
};

}  // namespace TarnFramework::Core
