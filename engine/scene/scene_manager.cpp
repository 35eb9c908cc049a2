/*
 * Loads, unloads and finds scenes by name on top of the current Runtime, which owns the scene
 * list; apart from the two events nothing is stored here. LoadScene reads and parses the file, has
 * SceneLoader build it into a new scene, and replaces the old scenes within the same batch.
 * LoadSceneAsync queues that same call for later. The lookups and changes by name or pointer share
 * IsLoaded as their test.
 */
#include "engine/scene/scene_manager.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/resources/detail/load_queue.h"
#include "engine/resources/resource_path.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_loader.h"

namespace engine {

namespace {

// The persistent scene counts as not loaded, which keeps it out of the lists and lookups and makes
// unloading or activating it fail.
bool IsLoaded(Runtime& rt, const Scene* scene) {
  if (scene == nullptr || scene == rt.PersistentScene() || !scene->isLoaded()) return false;
  for (const auto& s : rt.scenes())
    if (s.get() == scene) return true;
  return false;
}

}  // namespace

// Created on first use and shared by the whole process, so handlers are not tied to one runtime.
Event<Scene*, LoadSceneMode>& SceneManager::sceneLoaded() {
  static Event<Scene*, LoadSceneMode> e;
  return e;
}

Event<std::string>& SceneManager::sceneUnloaded() {
  static Event<std::string> e;
  return e;
}

std::string SceneManager::ScenePath(std::string_view name) {
  return "Scenes/" + std::string(name);
}

Scene* SceneManager::LoadScene(std::string_view name, LoadSceneMode mode) {
  Runtime* rt = Runtime::Current();
  const std::string path = ScenePath(name);
  const std::string file = Resources::DisplayFile(path);
  if (rt == nullptr) {
    Log::Error(file + ": no runtime to load scene '" + std::string(name) + "' into");
    return nullptr;
  }
  if (name.empty() || !IsResourcePath(path)) {
    Log::Error("LoadScene: scene name '" + std::string(name) + "' " +
               (name.empty() ? std::string("is empty") : ResourcePathProblem(path)));
    return nullptr;
  }
  auto text = Resources::ReadFile(Resources::AssetsRoot() / (path + ".json"));
  if (!text) {
    Log::Error(file + ": scene '" + std::string(name) + "' not found");
    return nullptr;
  }
  SceneDocumentPtr doc = SceneDocument::Parse(*text, file, path);
  if (doc == nullptr) return nullptr;

  // One batch around build and replacement: the old scenes go before the new one awakes.
  rt->BeginBatch();
  Scene* scene = rt->CreateScene(std::string(name), file);
  if (!SceneLoader::Build(*doc, scene)) {
    // The loader has logged the error and removed its objects; the empty scene made above still
    // has to go.
    rt->UnloadScene(scene);
    rt->EndBatch();
    return nullptr;
  }
  std::vector<std::string> unloaded;
  if (mode == LoadSceneMode::Single) {
    // Switched first, so no scene is unloaded while it is the active one.
    rt->SetActiveScene(scene);
    // Walks a copy of the list, since unloading changes the runtime's own.
    for (Scene* old : LoadedScenes()) {
      if (old == scene) continue;
      unloaded.push_back(old->name());
      rt->UnloadScene(old);
    }
  }
  rt->EndBatch();
  // Events wait until the batch is closed, so handlers find the new components awake. Unloaded
  // names are reported first.
  for (const std::string& n : unloaded) sceneUnloaded().Invoke(n);
  sceneLoaded().Invoke(scene, mode);
  return scene;
}

SceneLoadOperationPtr SceneManager::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
  auto op = std::make_shared<SceneLoadOperation>(std::string(name), mode);
  // The lambda shares ownership of `op`, so the operation lives until the load has run even if the
  // caller drops it. A failed load still completes, with a null scene.
  const bool queued = detail::LoadQueue::Instance().Queue([op] {
    op->scene_ = LoadScene(op->sceneName(), op->mode());
    op->Complete();
  });
  if (!queued) {
    Log::Error("LoadSceneAsync: no runtime to load scene '" + std::string(name) + "' into");
    op->Complete();
  }
  return op;
}

bool SceneManager::UnloadScene(Scene* scene) {
  Runtime* rt = Runtime::Current();
  if (rt == nullptr || !IsLoaded(*rt, scene)) return false;
  // Copied now because the event needs the name after the scene is gone.
  const std::string name = scene->name();
  rt->UnloadScene(scene);
  sceneUnloaded().Invoke(name);
  return true;
}

bool SceneManager::UnloadScene(std::string_view name) {
  // An unknown name arrives as nullptr, which the pointer version answers with false.
  return UnloadScene(GetSceneByName(name));
}

Scene* SceneManager::GetActiveScene() {
  Runtime* rt = Runtime::Current();
  return rt != nullptr ? rt->ActiveScene() : nullptr;
}

bool SceneManager::SetActiveScene(Scene* scene) {
  Runtime* rt = Runtime::Current();
  if (rt == nullptr || !IsLoaded(*rt, scene)) return false;
  rt->SetActiveScene(scene);
  return true;
}

bool SceneManager::SetActiveScene(std::string_view name) {
  return SetActiveScene(GetSceneByName(name));
}

Scene* SceneManager::GetSceneByName(std::string_view name) {
  Runtime* rt = Runtime::Current();
  if (rt == nullptr) return nullptr;
  for (const auto& s : rt->scenes())
    if (s->name() == name && IsLoaded(*rt, s.get())) return s.get();
  return nullptr;
}

std::vector<Scene*> SceneManager::LoadedScenes() {
  std::vector<Scene*> out;
  Runtime* rt = Runtime::Current();
  if (rt == nullptr) return out;
  for (const auto& s : rt->scenes())
    if (IsLoaded(*rt, s.get())) out.push_back(s.get());
  return out;
}

}  // namespace engine
