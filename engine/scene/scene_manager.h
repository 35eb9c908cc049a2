#pragma once
// SceneManager: scenes by name over the current runtime. Scene "X" is the file assets/Scenes/X.json
// ("Tests/AllKinds" -> assets/Scenes/Tests/AllKinds.json).
//
// Single mode replaces every loaded scene except the persistent one (objects moved there with
// Runtime::DontDestroyOnLoad survive); additive mode adds the scene beside the loaded ones. The new
// scene is built first: one that fails to load leaves the loaded scenes exactly as they were.
// In single mode the old scenes are unloaded before the new scene's components awake.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/async_operation.h"
#include "engine/core/event.h"

namespace engine {

class Scene;

enum class LoadSceneMode { Single, Additive };

/// A scene load in progress; completes on a later frame of the runtime that asked for it.
class SceneLoadOperation final : public AsyncOperation {
 public:
  SceneLoadOperation(std::string name, LoadSceneMode mode) : name_(std::move(name)), mode_(mode) {}
  const std::string& sceneName() const { return name_; }
  LoadSceneMode mode() const { return mode_; }
  /// The loaded scene once done; nullptr when it failed to load.
  Scene* scene() const { return scene_; }

 private:
  friend class SceneManager;
  std::string name_;
  LoadSceneMode mode_;
  Scene* scene_ = nullptr;
};
using SceneLoadOperationPtr = std::shared_ptr<SceneLoadOperation>;

class SceneManager {
 public:
  /// The resource path of scene `name` ("Scenes/<name>").
  static std::string ScenePath(std::string_view name);

  /// Loads scene `name` now; nullptr (logged) when it is missing or bad.
  static Scene* LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
  /// Loads scene `name` at the start of the next frame. Never done in the frame that asked.
  static SceneLoadOperationPtr LoadSceneAsync(std::string_view name,
                                              LoadSceneMode mode = LoadSceneMode::Single);
  /// Destroys a loaded scene's objects and forgets it; false when there is no such loaded scene.
  /// The persistent scene cannot be unloaded.
  static bool UnloadScene(std::string_view name);
  static bool UnloadScene(Scene* scene);

  /// The scene new objects are created in.
  static Scene* GetActiveScene();
  /// Makes a loaded scene the active one; false for an unloaded or the persistent scene.
  static bool SetActiveScene(Scene* scene);
  static bool SetActiveScene(std::string_view name);
  /// The first loaded scene of that name (the persistent one excluded), or nullptr.
  static Scene* GetSceneByName(std::string_view name);
  /// Loaded scenes in load order, the persistent one excluded.
  static std::vector<Scene*> LoadedScenes();
  static int sceneCount() { return static_cast<int>(LoadedScenes().size()); }

  /// Raised after a scene loaded (its components have awoken; none has started).
  static Event<Scene*, LoadSceneMode>& sceneLoaded();
  /// Raised after a scene was unloaded, with its name (the scene itself is gone).
  static Event<std::string>& sceneUnloaded();
};

}  // namespace engine
