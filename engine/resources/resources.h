#pragma once
// Resources: content by resource path. A path maps to a file under the assets root:
//   "Data/Level"   -> <assets>/Data/Level.json   (text: .json, else .txt)
//   "UI/UILoading" -> <assets>/UI/UILoading.json (as a prefab)
// The assets root is, in order of precedence: SetAssetsRoot (the command line), the environment
// variable RIDGELINE_ASSETS, the build's assets folder. A path that would leave the root (absolute,
// '..', ...) is refused with a logged error; a path that names no file is simply missing.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/async_operation.h"
#include "engine/core/math_types.h"
#include "engine/resources/prefab.h"

namespace engine {

class GameObject;
class Transform;

/// A text resource as loaded: a .json or .txt file under the assets root.
class Resource {
 public:
  Resource(std::string path, std::string file, std::string text)
      : path_(std::move(path)), file_(std::move(file)), text_(std::move(text)) {}
  const std::string& path() const { return path_; }
  /// As messages name it: "assets/Data/Level.json".
  const std::string& file() const { return file_; }
  const std::string& text() const { return text_; }
  /// The same path as a prefab (parsed once, cached); nullptr, logged, when it is not one.
  PrefabHandle AsPrefab() const;

 private:
  std::string path_;
  std::string file_;
  std::string text_;
};
using ResourceHandle = std::shared_ptr<const Resource>;

/// A resource being loaded; it completes on a later frame of the runtime that asked for it.
class ResourceRequest final : public AsyncOperation {
 public:
  explicit ResourceRequest(std::string path) : path_(std::move(path)) {}
  const std::string& path() const { return path_; }
  /// The loaded resource once done; nullptr while loading, and when the path names no file.
  const ResourceHandle& resource() const { return resource_; }

 private:
  friend class Resources;
  std::string path_;
  ResourceHandle resource_;
};
using ResourceRequestPtr = std::shared_ptr<ResourceRequest>;

class Resources {
 public:
  /// The folder resource paths are relative to.
  static std::filesystem::path AssetsRoot();
  /// Overrides the assets root (the command line); an empty path goes back to the environment or
  /// the build's folder. Clears the prefab cache.
  static void SetAssetsRoot(std::filesystem::path root);

  /// "assets/<path><extension>": how messages name a resource's file.
  static std::string DisplayFile(std::string_view path, std::string_view extension = ".json");
  /// The file a text resource reads from (.json, else .txt); nullopt when missing or refused.
  static std::optional<std::filesystem::path> FindText(std::string_view path);
  static bool Exists(std::string_view path) { return FindText(path).has_value(); }

  /// A text resource's content; nullopt when missing (silently) or refused (logged).
  static std::optional<std::string> LoadText(std::string_view path);
  /// A text resource; nullptr when missing or refused.
  static ResourceHandle Load(std::string_view path);
  /// A prefab (<path>.json), parsed once and cached by file. nullptr when missing (silently), or
  /// when refused or not a prefab document (logged).
  static PrefabHandle LoadPrefab(std::string_view path);
  /// For loaders: as LoadPrefab, but a bad path or document throws DocumentError; missing is nullptr.
  static PrefabHandle LoadPrefabOrThrow(std::string_view path);

  /// Builds a new instance of `prefab` under `parent` (nullptr: a root of the active scene). With
  /// `position` / `rotation` the root is placed there in world space; without them it keeps the
  /// prefab root's local pose relative to its parent. Every component of the instance awakes once
  /// all its fields and references are set. nullptr, logged, on a bad document.
  static GameObject* Instantiate(const PrefabHandle& prefab, Transform* parent = nullptr,
                                 std::optional<Vector3> position = std::nullopt,
                                 std::optional<Quaternion> rotation = std::nullopt);

  /// Loads a text resource on a later frame (see ResourceRequest). A missing or refused path
  /// completes with no resource. Needs a current runtime.
  static ResourceRequestPtr LoadAsync(std::string_view path);

  /// Forgets every cached prefab (their holders keep theirs).
  static void ClearCache();
  static std::size_t CachedPrefabCount();

  /// A whole file, bytes as they are; nullopt when it cannot be read.
  static std::optional<std::string> ReadFile(const std::filesystem::path& file);
};

}  // namespace engine
