/*
 * Connects the pool and resource managers to the framework root. OnInit obtains each manager under
 * the root's transform and binds it to its singleton; OnUpdate then drives it once per call
 * through that singleton.
 */
#include "game/resources/resource_kits.h"

#include "game/framework/framework_main.h"
#include "game/framework/framework_singletons.h"
#include "game/framework/manager_helper.h"
#include "game/resources/pool_manager.h"
#include "game/resources/res_manager.h"

namespace TarnFramework::Core {

void PoolKit::OnInit() {
  // Without a root there is nothing to attach to: the field stays null.
  if (FrameworkMain::instance == nullptr) return;
  poolManager = FrameworkSingletons::Bind(PoolManager::instance, ManagerHelper::AcitveManager<PoolManager>(
                                                                     &FrameworkMain::instance->transform()));
}

void PoolKit::OnUpdate(float deltaTime) {
  // Through the singleton: it is cleared when the manager goes, the kit's field is not.
  if (PoolManager::instance != nullptr) PoolManager::instance->UsingLogic(deltaTime);
}

void ResourceKit::OnInit() {
  if (FrameworkMain::instance == nullptr) return;
  resManager = FrameworkSingletons::Bind(
      ResManager::instance, ManagerHelper::AcitveManager<ResManager>(&FrameworkMain::instance->transform()));
}

// Hand-out is limited by a number of copies per call, so elapsed time plays no part.
void ResourceKit::OnUpdate(float /*deltaTime*/) {
  if (ResManager::instance != nullptr) ResManager::instance->Logic();
}

}  // namespace TarnFramework::Core
