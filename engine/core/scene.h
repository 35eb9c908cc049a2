#pragma once
// Scene: a named set of root objects, loaded and unloaded together.
#include <string>
#include <vector>

namespace engine {

class GameObject;
class Runtime;

class Scene {
 public:
  const std::string& name() const { return name_; }
  /// The file the scene came from ("" for scenes built in code).
  const std::string& path() const { return path_; }
  bool isLoaded() const { return loaded_; }
  /// Root objects in sibling order.
  const std::vector<GameObject*>& rootObjects() const { return roots_; }
  int rootCount() const { return static_cast<int>(roots_.size()); }

 private:
  friend class Runtime;
  friend class Transform;
  friend class GameObject;
  Scene(std::string name, std::string path) : name_(std::move(name)), path_(std::move(path)) {}

  std::string name_;
  std::string path_;
  bool loaded_ = true;
  std::vector<GameObject*> roots_;
};

}  // namespace engine
