#include "game/resources/pool_group.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "game/resources/pool_node.h"

namespace TarnFramework::Core {

namespace {

bool EraseFirst(PoolGroup::NodeList& list, const PoolNode* node) {
  const auto it = std::find(list.begin(), list.end(), node);
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

void DestroyObjects(const PoolGroup::NodeMap& map) {
  for (const auto& [path, list] : map) {
    for (PoolNode* node : list) {
      engine::GameObject& go = node->gameObject();
      if (!go.IsDestroyQueued()) go.runtime().Destroy(&go);
    }
  }
}

}  // namespace

PoolGroup::~PoolGroup() {
  for (PoolNode* node : members_) node->manager = nullptr;
}

void PoolGroup::LoadRes(const std::string& _path, int _number) {
  if (!parent) {
    engine::Log::Error("父容器为空！！！！！ 请设置");
    return;
  }
  if (ResManager::instance == nullptr) {
    engine::Log::Error("PoolGroup.LoadRes: no resource manager to load " + _path);
    return;
  }
  ResManager::instance->LoadRes<engine::GameObject>(_path, _number, this, true);
}

void PoolGroup::OnLoad(const std::string& path, engine::Object* _obj, const std::any& /*_data*/) {
  // The lists exist from the first copy on, even an empty one.
  NodeList& freeList = freeData[path];
  NodeList& usingList = usingData[path];
  auto* go = dynamic_cast<engine::GameObject*>(_obj);
  if (go == nullptr) return;
  PoolNode* node = go->GetComponent<PoolNode>();
  if (node == nullptr) node = go->AddComponent<PoolNode>();
  Adopt(node);
  node->path = path;
  go->transform().SetParent(parent.Get());
  node->freeParent = parent;
  freeList.push_back(node);
  // Room for every node of the path in use at once, and for all of them in the logic list, so
  // taking and returning never allocate.
  usingList.reserve(freeList.size() + usingList.size());
  ++loadedNodes_;
  logicData.reserve(loadedNodes_);
  go->SetActive(false);
}

PoolNode* PoolGroup::Get(std::string_view _path) {
  const auto f = freeData.find(_path);
  if (f == freeData.end() || f->second.empty()) return nullptr;
  const auto u = usingData.find(_path);
  if (u == usingData.end()) return nullptr;
  PoolNode* node = f->second.front();
  u->second.push_back(node);
  f->second.erase(f->second.begin());
  node->Acitve();
  return node;
}

void PoolGroup::Recycle(PoolNode* _node, bool ChangeParent) {
  if (_node == nullptr) return;
  const auto u = usingData.find(_node->path);
  if (u == usingData.end()) return;
  // Only a node in use goes back: returning an idle one twice would hand it out twice.
  if (!EraseFirst(u->second, _node)) return;
  const auto f = freeData.find(_node->path);
  if (f != freeData.end()) f->second.push_back(_node);
  if (ChangeParent) _node->transform().SetParent(_node->freeParent.Get());
}

void PoolGroup::UsingLogic(float deltaTime) {
  // By position: a node that returns itself leaves the list, and the next one moves into its place
  // and still runs this frame.
  std::size_t i = 0;
  while (i < logicData.size()) {
    PoolNode* node = logicData[i];
    node->Logic(deltaTime);
    if (i < logicData.size() && logicData[i] == node) ++i;
  }
}

void PoolGroup::JoinLogic(PoolNode* node) {
  if (node == nullptr) return;
  // Once: a node listed twice would count its lifetime down twice as fast.
  if (std::find(logicData.begin(), logicData.end(), node) != logicData.end()) return;
  logicData.push_back(node);
}

void PoolGroup::ExitLogic(PoolNode* node) {
  EraseFirst(logicData, node);
}

void PoolGroup::Clear(bool isDestory) {
  if (isDestory) {
    DestroyObjects(freeData);
    DestroyObjects(usingData);
  }
  freeData.clear();
  usingData.clear();
  logicData.clear();
  parent.Reset();
  loadedNodes_ = 0;
}

std::size_t PoolGroup::FreeCount(std::string_view _path) const {
  const auto it = freeData.find(_path);
  return it == freeData.end() ? 0 : it->second.size();
}

std::size_t PoolGroup::UsingCount(std::string_view _path) const {
  const auto it = usingData.find(_path);
  return it == usingData.end() ? 0 : it->second.size();
}

void PoolGroup::Adopt(PoolNode* node) {
  if (node->manager == this) return;
  if (node->manager != nullptr) node->manager->Forget(node);
  node->manager = this;
  members_.push_back(node);
}

void PoolGroup::Forget(PoolNode* node) {
  for (auto& [path, list] : freeData) EraseFirst(list, node);
  for (auto& [path, list] : usingData) EraseFirst(list, node);
  EraseFirst(logicData, node);
  EraseFirst(members_, node);
  if (node->manager == this) node->manager = nullptr;
}

}  // namespace TarnFramework::Core
