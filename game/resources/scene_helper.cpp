/*
 * Loads and switches scenes by name or by index into a build list kept for the whole process.
 * Index overloads translate the index to a name and then share the path of the name overloads. The
 * asynchronous forms meet in LoadAsync, which decides who delivers the completion callback.
 */
#include "game/resources/scene_helper.h"

#include <utility>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "game/framework/task_logic.h"

namespace TarnFramework::Core {

namespace {
// A function-local static is built on first use, so the list is ready even if another file's
// static initialiser asks for it.
std::vector<std::string>& BuildList() {
  static std::vector<std::string> names;
  return names;
}
}  // namespace

void SceneHelper::SetBuildScenes(std::vector<std::string> names) {
  BuildList() = std::move(names);
}

// Refers to the live list: a later SetBuildScenes changes what the caller sees.
const std::vector<std::string>& SceneHelper::BuildScenes() {
  return BuildList();
}

// With three scenes, indices 0 to 2 are valid; -1 or 3 logs an error and gives an empty name,
// which the callers treat as failure.
std::string SceneHelper::SceneNameAt(int _id) {
  const std::vector<std::string>& names = BuildList();
  if (_id < 0 || _id >= static_cast<int>(names.size())) {
    engine::Log::Error("SceneHelper: no scene at build index " + std::to_string(_id) +
                       " (the build list has " + std::to_string(names.size()) + ")");
    return {};
  }
  return names[static_cast<std::size_t>(_id)];
}

engine::Scene* SceneHelper::LoadScene(std::string_view _name) {
  return engine::SceneManager::LoadScene(_name, engine::LoadSceneMode::Single);
}

engine::Scene* SceneHelper::LoadScene(int _id) {
  const std::string name = SceneNameAt(_id);
  return name.empty() ? nullptr : LoadScene(name);
}

// Additive mode keeps the scenes already loaded, where LoadScene replaces them.
engine::Scene* SceneHelper::AddScene(std::string_view _name) {
  return engine::SceneManager::LoadScene(_name, engine::LoadSceneMode::Additive);
}

engine::Scene* SceneHelper::AddScene(int _id) {
  const std::string name = SceneNameAt(_id);
  return name.empty() ? nullptr : AddScene(name);
}

engine::SceneLoadOperationPtr SceneHelper::LoadAsync(std::string_view name, engine::LoadSceneMode mode,
                                                     LoadCallback callback) {
  engine::SceneLoadOperationPtr op = engine::SceneManager::LoadSceneAsync(name, mode);
  // Without a callback there is nothing to schedule; the caller can still follow the returned
  // operation.
  if (!callback) return op;
  if (TaskLogic::Instance != nullptr)
    TaskLogic::Instance->AddAsyncOperation(op, std::move(callback));
  else
    op->OnCompleted(std::move(callback));  // no framework root (tools): straight from the engine
  return op;
}

engine::SceneLoadOperationPtr SceneHelper::LoadSceneAsync(std::string_view _name, LoadCallback callback) {
  return LoadAsync(_name, engine::LoadSceneMode::Single, std::move(callback));
}

engine::SceneLoadOperationPtr SceneHelper::LoadSceneAsync(int _id, LoadCallback callback) {
  const std::string name = SceneNameAt(_id);
  // A bad index starts no load: the result is null and the callback is never called, so a caller
  // waiting on it must check the result.
  if (name.empty()) return nullptr;
  return LoadSceneAsync(name, std::move(callback));
}

engine::SceneLoadOperationPtr SceneHelper::AddSceneAsync(std::string_view _name, LoadCallback callback) {
  return LoadAsync(_name, engine::LoadSceneMode::Additive, std::move(callback));
}

// Same failure rule as the indexed LoadSceneAsync: null, and no callback.
engine::SceneLoadOperationPtr SceneHelper::AddSceneAsync(int _id, LoadCallback callback) {
  const std::string name = SceneNameAt(_id);
  if (name.empty()) return nullptr;
  return AddSceneAsync(name, std::move(callback));
}

bool SceneHelper::SetActiveScene(std::string_view _name) {
  if (engine::SceneManager::SetActiveScene(_name)) return true;
  engine::Log::Error("SceneHelper.SetActiveScene: no loaded scene named '" + std::string(_name) + "'");
  return false;
}

engine::Scene* SceneHelper::Reload() {
  const engine::Scene* active = engine::SceneManager::GetActiveScene();
  engine::Runtime* rt = engine::Runtime::Current();
  // The persistent scene does not count as reloadable, so having only that one active is reported
  // like having none.
  if (active == nullptr || rt == nullptr || active == rt->PersistentScene()) {
    engine::Log::Error("SceneHelper.Reload: there is no active scene to reload");
    return nullptr;
  }
  // This must be a copy, because a reference into the old scene would dangle once that scene is
  // destroyed.
  const std::string name = active->name();  // the scene goes while the new one loads
  return LoadScene(name);
}

}  // namespace TarnFramework::Core
