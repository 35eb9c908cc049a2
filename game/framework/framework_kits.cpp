/*
 * Brings up the event bus, task scheduler and updater registry, and passes the frame tick to the
 * last two. FrameworkSingletons owns those two, so the kits' pointers are borrowed and hold only
 * until its Reset.
 */
#include "game/framework/framework_kits.h"

#include <memory>

#include "game/framework/framework_main.h"
#include "game/framework/framework_singletons.h"
#include "game/framework/notifacition_manager.h"
#include "game/framework/task_logic.h"
#include "game/framework/updater_manager.h"

namespace TarnFramework::Core {

void EventKit::OnInit() {
  NotifacitionManager::getInstance();
}

void TaskKit::OnInit() {
  timerTask = FrameworkSingletons::Install(TaskLogic::Instance, std::make_unique<TaskLogic>());
  // Without a root, checkDelay keeps the value TaskLogic gave it.
  if (FrameworkMain::instance != nullptr) timerTask->checkDelay = FrameworkMain::instance->task_tick;
}

void TaskKit::OnUpdate(float /*deltaTime*/) {
  // The scheduler reads the frame's unscaled time itself.
  if (timerTask != nullptr) timerTask->Update();
}

void UpdaterKit::OnInit() {
  manager = FrameworkSingletons::Install(UpdaterManager::I, std::make_unique<UpdaterManager>());
  manager->Init();
}

void UpdaterKit::OnUpdate(float deltaTime) {
  if (manager != nullptr) manager->Update(deltaTime);
}

void UpdaterKit::OnDestory() {
  if (manager != nullptr) manager->Destory();
}

}  // namespace TarnFramework::Core
