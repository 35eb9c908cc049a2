#include "game/resources/res_manager.h"

#include <exception>
#include <utility>

#include "engine/core/object.h"
#include "game/framework/notifacition_manager.h"
#include "game/framework/tarn_debug.h"

namespace TarnFramework::Core {

namespace {

std::string CurrentErrorText() {
  try {
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

}  // namespace

ResManager* ResManager::instance = nullptr;

IResLoadCallback::~IResLoadCallback() {
  // A request must never call back into a listener that is gone.
  if (ResManager::instance != nullptr) ResManager::instance->DropCallback(this);
}

ResManager::~ResManager() {
  if (instance == this) instance = nullptr;
}

void ResManager::LoadRes(std::string_view _path, int _number, IResLoadCallback* _callback,
                         bool _isInstantiate, std::any _data) {
  Queue(_path, _number, _callback, _isInstantiate, std::move(_data), ResLoadKind::Any);
}

void ResManager::Queue(std::string_view path, int count, IResLoadCallback* callback, bool isInstantiate,
                       std::any data, ResLoadKind kind) {
  // Hand-out waits until every queued resource is in again, this one included.
  status = 0;
  auto cell = std::make_shared<ResLoadCell>();
  cell->path.assign(path);
  cell->number = count;
  cell->callback = callback;
  cell->data = std::move(data);
  cell->isInstantiate = isInstantiate;
  cell->kind = kind;
  resLoadCells.push_back(cell);

  engine::ResourceRequestPtr request = engine::Resources::LoadAsync(path);
  std::weak_ptr<ResLoadCell> weak = cell;
  engine::Ref<ResManager> self(this);
  // The manager or the request may be gone by the time the load completes.
  request->OnCompleted([weak, self](engine::AsyncOperation& op) {
    ResManager* manager = self.Get();
    std::shared_ptr<ResLoadCell> loaded = weak.lock();
    if (manager == nullptr || loaded == nullptr) return;
    manager->OnLoaded(loaded, static_cast<engine::ResourceRequest&>(op).resource());
  });
}

void ResManager::OnLoaded(const std::shared_ptr<ResLoadCell>& cell, const engine::ResourceHandle& resource) {
  if (cell->loaded) return;
  cell->loaded = true;
  if (resource != nullptr) {
    if (cell->kind == ResLoadKind::GameObject) {
      // A document that is no prefab is logged by the engine; its copies are handed out as null.
      if (engine::PrefabHandle prefab = resource->AsPrefab())
        cell->preload = std::make_shared<ResAsset>(resource, std::move(prefab));
    } else {
      cell->preload = std::make_shared<ResAsset>(resource, nullptr);
    }
  }
  number += 1;
  if (number >= static_cast<int>(resLoadCells.size())) status = 1;
}

engine::Object* ResManager::MakeCopy(ResLoadCell& cell) const {
  if (cell.preload == nullptr) return nullptr;
  if (cell.isInstantiate && cell.preload->prefab() != nullptr)
    return engine::Resources::Instantiate(cell.preload->prefab());
  // Text is immutable: the resource itself serves as its own instance.
  return cell.preload.get();
}

void ResManager::Logic() {
  if (status != 1) return;
  int budget = frameLoadNum < 1 ? 1 : frameLoadNum;  // a budget of 0 would never hand anything out
  std::size_t i = 0;
  bool stop = false;
  while (!stop && i < resLoadCells.size()) {
    // Held for the walk: a callback may queue requests, which can move the list.
    const std::shared_ptr<ResLoadCell> cell = resLoadCells[i];
    // Reached only while a callback's new request is still loading: it waits, like all after it.
    if (!cell->loaded) break;
    bool finished = false;
    while (true) {
      if (budget <= 0) {
        if (cell->number > 0)
          stop = true;  // continues next frame
        else
          finished = true;
        break;
      }
      if (cell->number <= 0) {
        finished = true;
        break;
      }
      if (status != 1) {  // a callback queued a new request
        stop = true;
        break;
      }
      engine::Object* copy = MakeCopy(*cell);
      cell->number -= 1;
      budget -= 1;
      // The copy counts as handed out whatever its callback does, so it is always announced: a load
      // plan counting this path would otherwise wait for it for ever.
      std::string error;
      bool failed = false;
      if (IResLoadCallback* callback = cell->callback) {
        try {
          callback->OnLoad(cell->path, copy, cell->data);
        } catch (...) {
          failed = true;
          error = CurrentErrorText();
        }
      }
      try {
        NotifacitionManager::Post(NotifyType::Msg_Resouce_Load, std::string_view(cell->path), copy);
      } catch (...) {
        if (!failed) error = CurrentErrorText();
        failed = true;
      }
      if (failed) {
        // The request stays queued and goes on next frame.
        TarnDebug::Error("Res Load Error: " + cell->path + " number:" + std::to_string(cell->number) +
                         " left:" + std::to_string(budget) + "  " + error);
        return;
      }
    }
    if (finished) {
      FinishCell(i);  // callbacks only append, so the cell is still at i; the next one moves up
      if (budget <= 0) stop = true;
    }
  }
  if (resLoadCells.empty()) {
    status = 0;
    NotifacitionManager::Post(NotifyType::Msg_Resouce_Load, std::string_view("All"));
  }
}

void ResManager::FinishCell(std::size_t index) {
  ResLoadCell& cell = *resLoadCells[index];
  number -= 1;
  cell.callback = nullptr;
  cell.data.reset();
  cell.preload.reset();
  resLoadCells.erase(resLoadCells.begin() + static_cast<std::ptrdiff_t>(index));
}

void ResManager::DropCallback(const IResLoadCallback* callback) {
  for (const auto& cell : resLoadCells)
    if (cell->callback == callback) cell->callback = nullptr;
}

}  // namespace TarnFramework::Core
