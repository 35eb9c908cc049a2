#include "game/resources/pool_manager.h"

#include "game/resources/pool_node.h"

namespace TarnFramework::Core {

PoolManager* PoolManager::instance = nullptr;

PoolManager::~PoolManager() {
  if (instance == this) instance = nullptr;
}

void PoolManager::SetParent(engine::Transform* _p, bool isDestoryPool) {
  Group(isDestoryPool).SetParent(_p);
}

void PoolManager::LoadRes(const std::string& _path, int _number, bool isDestoryPool) {
  Group(isDestoryPool).LoadRes(_path, _number);
}

PoolNode* PoolManager::Get(std::string_view _path, bool isDestoryPool) {
  return Group(isDestoryPool).Get(_path);
}

void PoolManager::Recycle(PoolNode* _node, bool isDestoryPool, bool isChangeParent) {
  if (_node == nullptr) return;
  // The node's own return: it also deactivates and leaves the logic list, so it cannot run out its
  // lifetime later and return a second time.
  _node->Recycle(!isDestoryPool && isChangeParent);
}

void PoolManager::JoinLogic(PoolNode* node, bool isDestoryPool) {
  Group(isDestoryPool).JoinLogic(node);
}

void PoolManager::ExitLogic(PoolNode* node, bool isDestoryPool) {
  Group(isDestoryPool).ExitLogic(node);
}

void PoolManager::Clear(bool isDestory, bool isDestoryPool) {
  Group(isDestoryPool).Clear(isDestory);
}

void PoolManager::UsingLogic(float deltaTime) {
  DestoryPool.UsingLogic(deltaTime);
  DontDestoryPool.UsingLogic(deltaTime);
}

}  // namespace TarnFramework::Core
