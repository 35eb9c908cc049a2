#include "game/framework/updater_manager.h"

#include <algorithm>

#include "game/framework/framework_main.h"

namespace TarnFramework::Core {

UpdaterManager* UpdaterManager::I = nullptr;

void UpdaterManager::Init() {
  // A capacity, not a limit: more updaters than this are still taken.
  const int max = FrameworkMain::instance != nullptr ? FrameworkMain::instance->updater_max : 500;
  const int capacity = std::max(max, 0);
  updaters.clear();
  updatersRecyle.clear();
  updaters.reserve(static_cast<std::size_t>(capacity));
  updatersRecyle.reserve(static_cast<std::size_t>(capacity / 2));
}

void UpdaterManager::Add(IUpdater* _updater) {
  if (_updater == nullptr) return;
  updaters.push_back(_updater);
}

void UpdaterManager::Remove(IUpdater* _updater) {
  if (_updater == nullptr) return;
  updatersRecyle.push_back(_updater);
}

void UpdaterManager::Update(float deltaTime) {
  // Walk by index over the entries present when the pass began: an Add during the pass may grow
  // (and move) the list, and the new entry waits for the next pass.
  const std::size_t count = updaters.size();
  for (std::size_t i = 0; i < count && i < updaters.size(); ++i) updaters[i]->UpdateLogic(deltaTime);
  if (updatersRecyle.empty()) return;
  for (IUpdater* gone : updatersRecyle) {
    auto it = std::find(updaters.begin(), updaters.end(), gone);
    if (it != updaters.end()) updaters.erase(it);
  }
  updatersRecyle.clear();
}

void UpdaterManager::Destory() {
  updaters.clear();
  updatersRecyle.clear();
}

}  // namespace TarnFramework::Core
