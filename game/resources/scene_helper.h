#pragma once
// SceneHelper: the game's scene loading, by name or by build index. Single loads replace every
// loaded scene (objects under the framework root survive); additive loads add the scene beside the
// loaded ones. Asynchronous loads complete on a later frame and their callback runs through the
// framework's task scheduler.
//
// Build indices count into the build list: the scene names the program ships, in order, given once
// at start-up with SetBuildScenes.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/async_operation.h"
#include "engine/scene/scene_manager.h"

namespace engine {
class Scene;
}

namespace TarnFramework::Core {

class SceneHelper {
 public:
  /// Called with the finished operation (a engine::SceneLoadOperation; its scene() is null when the
  /// load failed).
  using LoadCallback = std::function<void(engine::AsyncOperation&)>;

  /// The build list: index i names scene buildScenes[i].
  static void SetBuildScenes(std::vector<std::string> names);
  static const std::vector<std::string>& BuildScenes();
  /// The scene name at a build index; empty (and logged) when there is none.
  static std::string SceneNameAt(int _id);

  /// Replaces every loaded scene by this one, now. Null (logged) when it cannot be loaded.
  static engine::Scene* LoadScene(std::string_view _name);
  static engine::Scene* LoadScene(int _id);
  /// Loads this scene beside the loaded ones, now.
  static engine::Scene* AddScene(std::string_view _name);
  static engine::Scene* AddScene(int _id);
  /// Replaces every scene on a later frame; `callback` (may be empty) runs when it is done.
  static engine::SceneLoadOperationPtr LoadSceneAsync(std::string_view _name, LoadCallback callback = {});
  static engine::SceneLoadOperationPtr LoadSceneAsync(int _id, LoadCallback callback = {});
  /// Adds the scene on a later frame; `callback` (may be empty) runs when it is done.
  static engine::SceneLoadOperationPtr AddSceneAsync(std::string_view _name, LoadCallback callback = {});
  static engine::SceneLoadOperationPtr AddSceneAsync(int _id, LoadCallback callback = {});
  /// Makes the loaded scene of that name the active one (new objects go there); false (logged)
  /// when no such scene is loaded.
  static bool SetActiveScene(std::string_view _name);
  /// Loads the active scene again by its name, replacing every scene.
  static engine::Scene* Reload();

 private:
  static engine::SceneLoadOperationPtr LoadAsync(std::string_view name, engine::LoadSceneMode mode,
                                                 LoadCallback callback);
};

}  // namespace TarnFramework::Core
